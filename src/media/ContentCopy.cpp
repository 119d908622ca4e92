#include "media/ContentCopy.h"

#include "media/FileContent.h"
#include "base/FileNameCodec.h"
#include "platform/InterruptCleanup.h"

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
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, so that a late write error (full disk, network file system) is seen; 0 or errno.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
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
// The kernel's copy is tried first, for count bytes or, to the end, for the size the source had when it
// was opened (asked for more, it would refuse under a file size limit the copy itself stays within);
// when it cannot be used here, or reports the end, plain reads take over, which also catches files whose
// size is not known beforehand (they report 0) and files that grew. A source that ends before count
// bytes (a browser shortened the entry meanwhile) is an input/output error: the copy would not be what
// was sent.
int CopyBytes(int in, int out, qint64 offset, qint64 count, qint64 sourceSize) {
    const bool toTheEnd = count == kToTheEnd;
    off_t from = off_t(offset);
    qint64 left = toTheEnd ? std::numeric_limits<qint64>::max() : count;
    qint64 kernelLeft = toTheEnd ? sourceSize - offset : count;
    while (kernelLeft > 0) {
        const ssize_t n =
            ::copy_file_range(in, &from, out, nullptr, size_t(std::min<qint64>(kernelLeft, 1 << 30)), 0);
        if (Interrupted(n)) continue;
        if (n > 0) {
            left -= n;
            kernelLeft -= n;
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

QByteArray HiddenName(const QByteArray& folder) {
    return folder + ".tg-copy-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// Tests only: the named temporary is used even where unnamed files could be made.
bool UnnamedTemporaryAllowed() {
    static const bool allowed = qEnvironmentVariableIsEmpty("TROVEGLEANER_TEST_NAMED_TEMPORARY");
    return allowed;
}

// The copy being written: an unnamed file of the target's folder where the file system makes them, so that
// nothing is left behind whatever ends the process; otherwise a hidden named file, removed on failure and
// on an interrupt.
class Temporary final {
public:
    // 0 or errno.
    int create(const QByteArray& folder) {
        if (UnnamedTemporaryAllowed()) {
            const int fd =
                ::open(folder.isEmpty() ? "." : folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            if (fd >= 0) {
                fd_.reset(fd);
                return 0;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto named = std::make_unique<NamedTemporary>(HiddenName(folder));
            const int fd = ::open(named->path().constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                fd_.reset(fd);
                named_ = std::move(named);
                return 0;
            }
            const int error = errno;
            named->keep(); // not made: someone else's file, or none
            if (error != EEXIST) return error;
        }
        return EEXIST;
    }
    int fd() const { return fd_.get(); }

    // Gives the complete copy its name; EEXIST in Keep mode when the name is taken, also when it was
    // taken meanwhile. 0 or errno.
    int publish(const QByteArray& destination, ExistingTarget mode) {
        if (named_) {
            if (const int error = fd_.close()) return error;
            const int error =
                mode == ExistingTarget::Keep
                    ? RenameWithoutReplacing(named_->path(), destination)
                    : (::rename(named_->path().constData(), destination.constData()) == 0 ? 0 : errno);
            if (error == 0) named_->keep();
            return error;
        }
        if (mode == ExistingTarget::Keep) {
            if (const int error = linkAs(destination)) return error;
            const int error = fd_.close();
            if (error != 0) ::unlink(destination.constData());
            return error;
        }
        // Replacing: the copy gets a hidden name beside the target first, then takes the target's place.
        const qsizetype slash = destination.lastIndexOf('/');
        NamedTemporary linked(HiddenName(destination.left(slash + 1)));
        if (const int error = linkAs(linked.path())) {
            linked.keep();
            return error;
        }
        if (const int error = fd_.close()) return error;
        if (::rename(linked.path().constData(), destination.constData()) != 0) return errno;
        linked.keep();
        return 0;
    }

private:
    // Links the unnamed file under a name that must be free; 0 or errno.
    int linkAs(const QByteArray& name) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_.get());
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != ENOENT) return errno;
        // Without /proc, the descriptor itself (needs the privilege to do so).
        if (::linkat(fd_.get(), "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) return 0;
        return errno;
    }

    // Renames a complete named copy to a name that must still be free; EEXIST when it was taken
    // meanwhile. File systems without the kernel's no-replace rename get a hard link, which refuses a
    // taken name as well.
    static int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        if (::link(from.constData(), to.constData()) != 0) return errno;
        ::unlink(from.constData());
        return 0;
    }

    FileHandle fd_;
    std::unique_ptr<NamedTemporary> named_;
};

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
                                  const std::function<bool()>& mayReplace, const CopyFinisher& finish,
                                  MediumPart part) {
    using Problem = ContentCopyResult::Problem;
    InterruptCleanup::Install();
    const QByteArray from = FileNameCodec::encode(source);
    const QByteArray to = FileNameCodec::encode(target);
    // A name with a NUL would be cut there by the system: another file than the one named.
    if (from.contains('\0') || to.contains('\0')) return SystemFailure(EINVAL);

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
    Temporary temporary;
    if (const int error = temporary.create(slash < 0 ? QByteArray() : destination.left(slash + 1)))
        return SystemFailure(error);

    // A browser's cache entry gives the medium the server sent, without the browser's records.
    const ContentReader medium(source);
    const bool plain = !medium.entry().isEntry() && medium.medium().pieces.size() <= 1 && medium.isWhole();
    if (!plain && !medium.problem().isEmpty()) return Failure(Problem::Undecodable);
    if (!plain && (part == MediumPart::Whole || medium.medium().endUnknown) && !medium.isWhole())
        return Failure(Problem::NotWhole);
    int error = plain ? CopyBytes(in.get(), temporary.fd(), 0, kToTheEnd, qint64(sourceStat.st_size)) : 0;
    if (!plain) {
        for (const ContentReader::Stretch& s : medium.stretches()) {
            const int fd = medium.stretchFd(s);
            if ((error = fd < 0 ? EIO : CopyBytes(fd, temporary.fd(), s.fileOffset, s.length, s.length)) != 0)
                break;
        }
    }
    if (error != 0) return SystemFailure(error);
    // What is added to the copy (a tag) is added before it has a name that anyone else can open.
    if (finish) {
        if (const int finishError = finish(temporary.fd())) return Failure(Problem::Unfinished, finishError);
    }
    // The copy keeps the time the cached file was last written, like a copy in a file manager.
    const timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
    ::futimens(temporary.fd(), times);
    struct stat copyStat {};
    if (::fstat(temporary.fd(), &copyStat) != 0) return SystemFailure(errno);
    error = temporary.publish(destination, mode);
    if (error == EEXIST && mode == ExistingTarget::Keep) return {ContentCopyResult::Status::TargetExists};
    if (error != 0) return SystemFailure(error);
    ContentCopyResult copied;
    copied.size = qint64(copyStat.st_size);
    return copied;
}
