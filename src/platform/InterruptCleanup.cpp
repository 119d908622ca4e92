#include "platform/InterruptCleanup.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace {

// The handler may only touch what is safe in a signal handler: a fixed table of pointers to paths.
constexpr int kSlots = 16;
std::atomic<const char*> g_paths[kSlots];

void RemoveAndEnd(int signalNumber) {
    for (std::atomic<const char*>& slot : g_paths) {
        if (const char* path = slot.load()) ::unlink(path);
    }
    // Ends the process the way the signal would have, so that the caller sees the signal.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void HandleUnlessIgnored(int signalNumber) {
    struct sigaction previous {};
    if (::sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int other : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, other);
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

void InterruptCleanup::Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::signal(SIGXFSZ, SIG_IGN);
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
            HandleUnlessIgnored(signalNumber);
    });
}

NamedTemporary::NamedTemporary(QByteArray path) : path_(std::move(path)) {
    InterruptCleanup::Install();
    for (int i = 0; i < kSlots; ++i) {
        const char* expected = nullptr;
        if (g_paths[i].compare_exchange_strong(expected, path_.constData())) {
            slot_ = i;
            break;
        }
    }
}

NamedTemporary::~NamedTemporary() {
    if (!path_.isEmpty()) ::unlink(path_.constData());
    if (slot_ >= 0) g_paths[slot_].store(nullptr);
}

void NamedTemporary::keep() {
    if (slot_ >= 0) g_paths[slot_].store(nullptr);
    slot_ = -1;
    path_.clear();
}
