#include "platform/InterruptCleanup.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The handler may only touch what is safe in a signal handler: a fixed table of pointers to paths. Each
// reading thread may hold a folder of a few files at once, besides the copies being written.
constexpr int kSlots = 64;
std::atomic<const char*> g_paths[kSlots];

std::atomic<const char*> g_folders[kSlots];
std::atomic<int> g_wakeFd{-1};
std::atomic<bool> g_woken{false};

// Empties a folder of files and removes it with what is safe in a signal handler (getdents64 instead of
// readdir, which may allocate).
void RemoveFolder(const char* path) {
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            const long got = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
            if (got <= 0) break;
            for (long at = 0; at < got;) {
                // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
                unsigned short length = 0;
                std::memcpy(&length, buffer + at + 16, sizeof length);
                const char* name = buffer + at + 19;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(folder, name, 0);
                if (length == 0) break;
                at += length;
            }
        }
        ::close(folder);
    }
    ::rmdir(path);
}

void RemoveAndEnd(int signalNumber) {
    const int wake = g_wakeFd.load();
    if (wake >= 0 && !g_woken.exchange(true)) {
        const int saved = errno;
        const char byte = char(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(wake, &byte, 1);
        errno = saved;
        return;
    }
    // Files first, then the folders they were in (unlink fails on a folder, rmdir on a file).
    for (std::atomic<const char*>& slot : g_paths) {
        if (const char* path = slot.load()) ::unlink(path);
    }
    for (std::atomic<const char*>& slot : g_paths) {
        if (const char* path = slot.load()) ::rmdir(path);
    }
    for (std::atomic<const char*>& slot : g_folders) {
        if (const char* path = slot.load()) RemoveFolder(path);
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

void InterruptCleanup::WakeInsteadOfEnding(int fd) {
    g_woken.store(false);
    g_wakeFd.store(fd);
}

RegisteredFolder::RegisteredFolder(QByteArray path) : path_(std::move(path)) {
    InterruptCleanup::Install();
    for (int i = 0; i < kSlots; ++i) {
        const char* expected = nullptr;
        if (g_folders[i].compare_exchange_strong(expected, path_.constData())) {
            slot_ = i;
            break;
        }
    }
}

RegisteredFolder::~RegisteredFolder() {
    if (slot_ >= 0) g_folders[slot_].store(nullptr);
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
