#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

// An anonymous file in memory, reached through its /proc path like any other file.
class MemoryFile final {
public:
    MemoryFile() : fd_(::memfd_create("fuzz", 0)) {}
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    bool fill(QByteArrayView bytes) {
        return fd_ >= 0 && ::ftruncate(fd_, 0) == 0 &&
               (bytes.isEmpty() || ::pwrite(fd_, bytes.data(), size_t(bytes.size()), 0) == bytes.size());
    }
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

private:
    int fd_;
};
