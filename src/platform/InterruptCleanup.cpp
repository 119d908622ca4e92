#include "platform/InterruptCleanup.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The handler may only touch what is safe in a signal handler: a fixed table of pointers to paths. Each
// reading thread may hold a folder of a few files at once, besides the copies being written.
constexpr int kSlots = 64;
std::atomic<const char*> g_paths[kSlots];

void RemoveAndEnd(int signalNumber) {
    // Files first, then the folders they were in (unlink fails on a folder, rmdir on a file).
    for (std::atomic<const char*>& slot : g_paths) {
        if (const char* path = slot.load()) ::unlink(path);
    }
    for (std::atomic<const char*>& slot : g_paths) {
        if (const char* path = slot.load()) ::rmdir(path);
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
    if (!path_.isEmpty() && ::unlink(path_.constData()) != 0 && errno == EISDIR) ::rmdir(path_.constData());
    if (slot_ >= 0) g_paths[slot_].store(nullptr);
}

void NamedTemporary::keep() {
    if (slot_ >= 0) g_paths[slot_].store(nullptr);
    slot_ = -1;
    path_.clear();
}

TemporaryFolder::TemporaryFolder(const QStringList& fileNames) {
    const QString base = QDir::tempPath() + QStringLiteral("/trovegleaner-");
    for (int attempt = 0; attempt < 16 && path_.isEmpty(); ++attempt) {
        const QString candidate =
            base + QString::number(QRandomGenerator::system()->generate64() & 0xffffffffffffULL, 36);
        auto folder = std::make_unique<NamedTemporary>(QFile::encodeName(candidate));
        if (::mkdir(folder->path().constData(), 0700) == 0) {
            path_ = candidate;
            folder_ = std::move(folder);
        } else {
            const bool taken = errno == EEXIST;
            folder->keep(); // not made by us: never removed
            if (!taken) break;
        }
    }
    if (path_.isEmpty()) return;
    for (const QString& name : fileNames)
        files_.push_back(std::make_unique<NamedTemporary>(QFile::encodeName(filePath(name))));
}

TemporaryFolder::~TemporaryFolder() {
    files_.clear();
    // Anything else a library left in it goes too; the folder's own NamedTemporary then removes it.
    if (!path_.isEmpty()) QDir(path_).removeRecursively();
}
