#include "base/FileContent.h"

#include "base/ByteSource.h"
#include "base/FileHead.h"
#include "base/FileNameCodec.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool ReadExactly(int fd, qint64 offset, qint64 count, char* out) {
    qint64 got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, out + got, size_t(count - got), off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

// What is not a regular file (a pipe, a device, a folder) is read from its start as it comes, as ever.
QByteArray ReadStream(int fd, const QString& path, int count) {
    QByteArray head(count, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, head.data() + got, size_t(count - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileReadError(path, Reason(errno));
        if (n == 0) break;
        got += n;
    }
    head.truncate(got);
    return head;
}

class Descriptor final {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

CacheEntry CacheEntryOf(int fd, qint64 size) {
    FileSource source(fd, size);
    return ParseCacheEntry(source);
}

ContentHead ReadContentHead(const QString& path, int count) {
    const QByteArray name = FileNameCodec::encode(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return {};
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) throw FileReadError(path, Reason(errno));
    if (::fstat(fd.get(), &st) != 0) throw FileReadError(path, Reason(errno));
    ContentHead result;
    if (!S_ISREG(st.st_mode)) {
        result.head = ReadStream(fd.get(), path, count);
        return result;
    }
    FileSource source(fd.get(), qint64(st.st_size));
    result.entry = ParseCacheEntry(source);
    if (result.entry.isEntry()) {
        const qint64 wanted = std::min<qint64>(count, result.entry.bodySize);
        result.head.resize(wanted);
        if (source.readAt(result.entry.bodyOffset, wanted, result.head.data())) return result;
        // The file shrank under the reader: it is read as what it is now.
        result = ContentHead();
    }
    // An ordinary file: the head comes from what the parser has read already. Files that report no size
    // (in /proc, for one) and files that fail are read from the start as they come.
    const qint64 wanted = std::min<qint64>(count, qint64(st.st_size));
    if (wanted > 0) {
        result.head.resize(wanted);
        if (source.readAt(0, wanted, result.head.data())) return result;
    }
    result.head = ReadStream(fd.get(), path, count);
    return result;
}

ContentReader::ContentReader(const QString& path) {
    const QByteArray name = FileNameCodec::encode(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    fileSize_ = qint64(st.st_size);
    entry_ = CacheEntryOf(fd_, fileSize_);
}

ContentReader::~ContentReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool ContentReader::readAt(qint64 offset, qint64 count, char* out) const {
    if (fd_ < 0 || offset < 0 || count < 0 || offset > size() || count > size() - offset) return false;
    const qint64 start = entry_.isEntry() ? entry_.bodyOffset : 0;
    return ReadExactly(fd_, start + offset, count, out);
}
