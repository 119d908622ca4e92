/*
 * Writes bytes to a hidden temporary file beside the target, gives it the target's old permission
 * bits, flushes it and renames it over the target, unlinking the temporary file on any failure. A
 * symbolic link at the path is resolved first, so the rename replaces the file it leads to.
 */
#include "base/AtomicFile.h"

#include "base/FileNameCodec.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Loops until every byte is written, since write may take fewer bytes than asked; an interrupted
// call is retried.
bool writeAll(int fd, const QByteArray& bytes, int* error) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // Replace what the link leads to; a dangling link gets its target created.
        target = info.symLinkTarget();
    }
    const QByteArray targetBytes = FileNameCodec::encode(target);
    const qsizetype slash = targetBytes.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? targetBytes.left(slash + 1) : QByteArray();
    const QByteArray name = slash >= 0 ? targetBytes.mid(slash + 1) : targetBytes;
    // The temporary name sits in the target's folder so the rename stays on one file system:
    // "/d/a.ini" gives "/d/.a.ini.XXXXXX".
    QByteArray temp = folder + '.' + name + ".XXXXXX";

    mode_t mode = 0644;
    struct stat old {};
    if (::stat(targetBytes.constData(), &old) == 0) mode = old.st_mode & 07777;

    // mkostemp fills in the Xs and creates the file for its owner only, hence the fchmod below.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = systemReason(errno);
        return false;
    }
    int failure = 0;
    bool ok = writeAll(fd, bytes, &failure);
    if (ok && ::fchmod(fd, mode) != 0) ok = false, failure = errno;
    if (ok && ::fsync(fd) != 0) ok = false, failure = errno;
    // The descriptor is closed even after a failure; a close error counts only when nothing failed
    // before.
    if (::close(fd) != 0 && ok) ok = false, failure = errno;
    if (ok && ::rename(temp.constData(), targetBytes.constData()) != 0) ok = false, failure = errno;
    if (!ok) {
        ::unlink(temp.constData());
        if (error) *error = systemReason(failure);
    }
    return ok;
}
