#include "fileops/ShellFileOps.h"

#include "base/FileContent.h"
#include "base/FileNameCodec.h"
#include "core/MessageBox.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

QString Reason(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

void CopyFailed(QWidget* parent, const QString& source, const QString& target, const QString& reason) {
    MessageBox::showError(parent, QStringLiteral("Не удалось скопировать файл \"") + source +
                                      QStringLiteral("\" в \"") + target + QStringLiteral("\": ") + reason);
}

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

// Copies everything from the current offset of in to out; 0 or errno. The kernel's copy is tried first;
// when it cannot be used here, or reports the end, plain reads take over, which also catches files
// whose size is not known beforehand (they report 0).
int CopyContents(int in, int out) {
    bool kernelCopy = true;
    while (kernelCopy) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n > 0 || Interrupted(n)) continue;
        if (n == 0) break;
        switch (errno) {
        case EXDEV:
        case EINVAL:
        case ENOSYS:
        case EOPNOTSUPP:
        case EPERM:
        case ETXTBSY: kernelCopy = false; break;
        default: return errno;
        }
    }
    // Left uninitialised: after a complete kernel copy the one read below touches none of it.
    constexpr size_t kBufferSize = size_t(1) << 20;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), kBufferSize);
        if (Interrupted(got)) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.get() + done, size_t(got - done));
            if (Interrupted(put)) continue;
            if (put < 0) return errno;
            done += put;
        }
    }
}

// Copies exactly count bytes from offset of in to out; 0 or errno. A source that ends early (a browser
// shortened the entry meanwhile) is an input/output error: the copy would not be what was sent.
int CopyRange(int in, int out, qint64 offset, qint64 count) {
    off_t from = off_t(offset);
    qint64 left = count;
    while (left > 0) {
        const ssize_t n =
            ::copy_file_range(in, &from, out, nullptr, size_t(std::min<qint64>(left, 1 << 30)), 0);
        if (Interrupted(n)) continue;
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n == 0) return EIO;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EPERM &&
            errno != ETXTBSY)
            return errno;
        break;
    }
    constexpr qint64 kBufferSize = qint64(1) << 20;
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(kBufferSize));
    while (left > 0) {
        const ssize_t got = ::pread(in, buffer.get(), size_t(std::min(left, kBufferSize)), from);
        if (Interrupted(got)) continue;
        if (got < 0) return errno;
        if (got == 0) return EIO;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.get() + done, size_t(got - done));
            if (Interrupted(put)) continue;
            if (put < 0) return errno;
            done += put;
        }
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

} // namespace

bool ShellCopyFile(QWidget* parent, const QString& source, const QString& target, bool askOnCollision) {
    const QByteArray from = FileNameCodec::encode(source);
    const QByteArray to = FileNameCodec::encode(target);

    // Non-blocking, so that a pipe or device listed among the files cannot hang the copy before it is
    // refused.
    FileHandle in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) {
        CopyFailed(parent, source, target, Reason(errno));
        return false;
    }
    struct stat sourceStat {};
    if (::fstat(in.get(), &sourceStat) != 0) {
        CopyFailed(parent, source, target, Reason(errno));
        return false;
    }
    if (!S_ISREG(sourceStat.st_mode)) {
        CopyFailed(parent, source, target, QStringLiteral("это не файл"));
        return false;
    }

    // Whatever stands under the target name counts as existing, a link that leads nowhere included.
    QByteArray destination = to;
    struct stat targetStat {};
    if (::lstat(to.constData(), &targetStat) == 0) {
        struct stat linked {};
        const bool linkResolves = S_ISLNK(targetStat.st_mode) && ::stat(to.constData(), &linked) == 0;
        if (linkResolves) targetStat = linked;
        if (S_ISDIR(targetStat.st_mode)) {
            CopyFailed(parent, source, target, QStringLiteral("под этим именем уже есть папка"));
            return false;
        }
        if (targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino) {
            CopyFailed(parent, source, target, QStringLiteral("файл не может быть скопирован сам в себя"));
            return false;
        }
        if (askOnCollision && MessageBox::show(parent,
                                               QStringLiteral("Файл \"") + target +
                                                   QStringLiteral("\" уже существует. Заменить его?"),
                                               QStringLiteral("Подтверждение замены файла"),
                                               MessageBox::Buttons::OkCancel) != MessageBox::Answer::Ok) {
            return false;
        }
        // A link to a file stays a link: the file it leads to is replaced, so the new bytes are written
        // beside that file and renamed over it. Any other link is replaced itself.
        if (linkResolves && S_ISREG(targetStat.st_mode)) {
            const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(to.constData(), nullptr),
                                                                    &::free);
            if (!resolved) {
                CopyFailed(parent, source, target, Reason(errno));
                return false;
            }
            destination = resolved.get();
        }
    }

    const qsizetype slash = destination.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : destination.left(slash + 1);
    QByteArray temporaryPath;
    int error = 0;
    FileHandle out = CreateTemporary(folder, temporaryPath, error);
    if (out.get() < 0) {
        CopyFailed(parent, source, target, Reason(error));
        return false;
    }
    TemporaryFile temporary(temporaryPath);

    // A browser's cache entry gives the body the server sent, without the browser's records.
    const CacheEntry entry = CacheEntryOf(in.get(), qint64(sourceStat.st_size));
    error = entry.isEntry() ? CopyRange(in.get(), out.get(), entry.bodyOffset, entry.bodySize)
                            : CopyContents(in.get(), out.get());
    if (error == 0) {
        // The copy keeps the time the cached file was last written, like a copy in a file manager.
        const timespec times[2] = {{0, UTIME_OMIT}, sourceStat.st_mtim};
        ::futimens(out.get(), times);
        error = out.close();
    }
    if (error == 0 && ::rename(temporary.path().constData(), destination.constData()) != 0) error = errno;
    if (error != 0) {
        CopyFailed(parent, source, target, Reason(error));
        return false;
    }
    temporary.keep();
    return true;
}

bool ShellDeleteFile(QWidget* parent, const QString& path) {
    const QByteArray bytes = FileNameCodec::encode(path);
    if (::unlink(bytes.constData()) == 0) return true;
    MessageBox::showError(parent, QStringLiteral("Не удалось удалить файл \"") + path +
                                      QStringLiteral("\": ") + Reason(errno));
    return false;
}

bool EnsureFolder(QWidget* parent, const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray bytes = FileNameCodec::encode(path);
    struct stat st {};
    if (::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    if (MessageBox::show(parent, QStringLiteral("Создать папку?"), QStringLiteral("Вопрос"),
                         MessageBox::Buttons::OkCancel) != MessageBox::Answer::Ok) {
        return false;
    }
    if (::mkdir(bytes.constData(), 0777) != 0) {
        MessageBox::show(parent, QStringLiteral("Не могу создать папку!"), QStringLiteral("Ошибка!"));
        return false;
    }
    return true;
}

QString PreviewCopyName(const QString& dataDir, const QString& ext) {
    return dataDir + QStringLiteral("TG_temp.") + ext.toLower();
}
