#include "platform/ContentCopy.h"

#include "base/FileContent.h"
#include "base/FileNameCodec.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

class FileHandle final {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a late write error (full disk, network file system) is seen; 0 or errno.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// The half-written copy goes away unless it was renamed to its target.
class TemporaryFile final {
public:
    explicit TemporaryFile(QByteArray path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.isEmpty()) ::unlink(path_.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const QByteArray& path() const { return path_; }
    void keep() { path_.clear(); }

private:
    QByteArray path_;
};

bool Interrupted(ssize_t result) {
    return result < 0 && errno == EINTR;
}

// Whether the kernel's copy cannot be used between these two files (other file systems, special files).
bool KernelCopyUnavailable(int error) {
    switch (error) {
    case EXDEV:
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
    case EPERM:
    case ETXTBSY: return true;
    default: return false;
    }
}

// Writes all of data; 0 or errno.
int WriteAll(int out, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::write(out, data + done, size - done);
        if (Interrupted(put)) continue;
        if (put < 0) return errno;
        done += size_t(put);
    }
    return 0;
}

constexpr qint64 kToTheEnd = -1;

// Copies count bytes from offset of in to out, or everything from offset on with kToTheEnd; 0 or errno.
// The kernel's copy is tried first; when it cannot be used here, or reports the end, plain reads take
// over, which also catches files whose size is not known beforehand (they report 0). A source that ends
// before count bytes (a browser shortened the entry meanwhile) is an input/output error: the copy would
// not be what was sent.
int CopyBytes(int in, int out, qint64 offset, qint64 count) {
    const bool toTheEnd = count == kToTheEnd;
    off_t from = off_t(offset);
    qint64 left = toTheEnd ? std::numeric_limits<qint64>::max() : count;
    while (left > 0) {
        const ssize_t n =
            ::copy_file_range(in, &from, out, nullptr, size_t(std::min<qint64>(left, 1 << 30)), 0);
        if (Interrupted(n)) continue;
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n < 0 && !KernelCopyUnavailable(errno)) return errno;
        break;
    }
    if (left == 0) return 0;
    // Left uninitialised: after a complete kernel copy the one read below touches none of it.
    constexpr qint64 kBufferSize = qint64(1) << 20;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(kBufferSize));
    while (left > 0) {
        const ssize_t got = ::pread(in, buffer.get(), size_t(std::min(left, kBufferSize)), from);
        if (Interrupted(got)) continue;
        if (got < 0) return errno;
        if (got == 0) return toTheEnd ? 0 : EIO;
        if (const int error = WriteAll(out, buffer.get(), size_t(got))) return error;
        from += got;
        left -= got;
    }
    return 0;
}

// A new hidden file beside the target, readable like any new file of the user.
FileHandle CreateTemporary(const QByteArray& folder, QByteArray& path, int& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + ".tg-copy-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return FileHandle(fd);
        if (errno != EEXIST) break;
    }
    error = errno;
    path.clear();
    return FileHandle();
}

// Renames the complete copy to a name that must still be free; EEXIST when it was taken meanwhile. File
// systems without the kernel's no-replace rename get a hard link, which refuses a taken name as well.
int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

ContentCopyResult Failure(ContentCopyResult::Problem problem, int errorNumber = 0) {
    return {ContentCopyResult::Status::Failed, problem, errorNumber};
}

ContentCopyResult SystemFailure(int errorNumber) {
    return Failure(ContentCopyResult::Problem::System, errorNumber);
}

} // namespace

QString SystemReason(int errorNumber) {
    return QString::fromStdString(std::generic_category().message(errorNumber));
}

ContentCopyResult CopyContentFile(const QString& source, const QString& target, ExistingTarget mode,
                                  const std::function<bool()>& mayReplace, MediumPart part) {
    using Problem = ContentCopyResult::Problem;
    const QByteArray from = FileNameCodec::encode(source);
    const QByteArray to = FileNameCodec::encode(target);

    // Non-blocking, so that a pipe or device listed among the files cannot hang the copy before it is
    // refused.
    FileHandle in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) return SystemFailure(errno);
    struct stat sourceStat {};
    if (::fstat(in.get(), &sourceStat) != 0) return SystemFailure(errno);
    if (!S_ISREG(sourceStat.st_mode)) return Failure(Problem::NotAFile);

    // Whatever stands under the target name counts as existing, a link that leads nowhere included.
    QByteArray destination = to;
    struct stat targetStat {};
    if (::lstat(to.constData(), &targetStat) == 0) {
        if (mode == ExistingTarget::Keep) return {ContentCopyResult::Status::TargetExists};
        struct stat linked {};
        const bool linkResolves = S_ISLNK(targetStat.st_mode) && ::stat(to.constData(), &linked) == 0;
        if (linkResolves) targetStat = linked;
        if (S_ISDIR(targetStat.st_mode)) return Failure(Problem::FolderInTheWay);
        if (targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino)
            return Failure(Problem::SameFile);
        if (mayReplace && !mayReplace()) return {ContentCopyResult::Status::Declined};
        // A link to a file stays a link: the file it leads to is replaced, so the new bytes are written
        // beside that file and renamed over it. Any other link is replaced itself.
        if (linkResolves && S_ISREG(targetStat.st_mode)) {
            const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(to.constData(), nullptr),
                                                                    &::free);
            if (!resolved) return SystemFailure(errno);
            destination = resolved.get();
        }
    }

    const qsizetype slash = destination.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : destination.left(slash + 1);
    QByteArray temporaryPath;
    int error = 0;
    FileHandle out = CreateTemporary(folder, temporaryPath, error);
    if (out.get() < 0) return SystemFailure(error);
    TemporaryFile temporary(temporaryPath);

    // A browser's cache entry gives the medium the server sent, without the browser's records.
    const ContentReader medium(source);
    const bool plain = !medium.entry().isEntry() && medium.medium().pieces.size() <= 1 && medium.isWhole();
    if (!plain && !medium.problem().isEmpty()) return Failure(Problem::Undecodable);
    if (!plain && (part == MediumPart::Whole || medium.medium().endUnknown) && !medium.isWhole())
        return Failure(Problem::NotWhole);
    error = plain ? CopyBytes(in.get(), out.get(), 0, kToTheEnd) : 0;
    if (!plain) {
        for (const ContentReader::Stretch& s : medium.stretches()) {
            if ((error = CopyBytes(s.fd, out.get(), s.fileOffset, s.length)) != 0) break;
        }
    }
    if (error == 0) {
        // The copy keeps the time the cached file was last written, like a copy in a file manager.
        const timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
        ::futimens(out.get(), times);
        error = out.close();
    }
    if (error == 0) {
        if (mode == ExistingTarget::Keep) {
            error = RenameWithoutReplacing(temporary.path(), destination);
            if (error == EEXIST) return {ContentCopyResult::Status::TargetExists};
        } else if (::rename(temporary.path().constData(), destination.constData()) != 0) {
            error = errno;
        }
    }
    if (error != 0) return SystemFailure(error);
    temporary.keep();
    return {};
}
