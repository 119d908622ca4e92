/*
 * Reads the first bytes of a file and names its type from them. ReadFileHead opens the file
 * read-only and non-blocking and reads until it has count bytes or reaches the end. On failure it
 * throws FileReadError with the system's reason. RecogniseType tries the classic table on the
 * first three bytes and falls back to the modern signatures on the first 64.
 */
#include "media/FileHead.h"

#include "base/FileNameCodec.h"
#include "media/MediaSignatures.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The translated message is built twice: once as the std::runtime_error text, and once kept as a
// QString for message().
FileReadError::FileReadError(const QString& path, const QString& reason)
    : std::runtime_error(QCoreApplication::translate("FileReadError", "Не удалось прочитать файл %1: %2")
                             .arg(path, reason)
                             .toStdString()),
      message_(
          QCoreApplication::translate("FileReadError", "Не удалось прочитать файл %1: %2").arg(path, reason)),
      reason_(reason) {}

QByteArray ReadFileHead(const QString& path, int count) {
    const QByteArray name = FileNameCodec::encode(path);
    struct stat st;
    // Only a missing path or a missing folder in it counts as no file; any other stat failure goes
    // on to open, which reports its reason.
    if (::stat(name.constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return {};
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw FileReadError(path, QString::fromLocal8Bit(std::strerror(errno)));
    QByteArray head(count, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, head.data() + got, size_t(count - got));
        // An interrupted read is retried, and a zero read means end of file, so a short file gives
        // a shorter head.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw FileReadError(path, QString::fromLocal8Bit(std::strerror(error)));
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    head.truncate(got);
    return head;
}

QString RecogniseType(const QByteArray& head) {
    const QString classic = RecogniseClassicType(head.left(kClassicHeadSize));
    return classic.isEmpty() ? RecogniseModernType(head.left(kModernHeadSize)) : classic;
}

QString RecogniseClassicType(const QByteArray& head) {
    // Only ASCII letters are folded; the other bytes stand as they are.
    QByteArray h = head;
    for (char& c : h) {
        // Adding 32 turns 'A'..'Z' into 'a'..'z', so "FLV" and "flv" match alike.
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    const QByteArray two = h.left(2);
    struct Signature {
        bool wholeHead;
        QByteArray value;
        const char* type;
    };
    static const Signature kSignatures[] = {
        {true, QByteArray("flv"), "FLV"},          {true, QByteArray("id3"), "MP3"},
        {false, QByteArray("\xff\xfb", 2), "MP3"}, {false, QByteArray("\xff\xfa", 2), "MP3"},
        {true, QByteArray("cws"), "SWF"},          {true, QByteArray("fws"), "SWF"},
        {false, QByteArray("mz"), "EXE"},          {false, QByteArray("0&"), "WMV"},
    };
    for (const Signature& s : kSignatures) {
        // A whole-head signature matches only a head of exactly those bytes; the others need only
        // the first two. A head "MZ\x90" folds to "mz\x90", and its first two bytes give EXE.
        if ((s.wholeHead ? h : two) == s.value) return QString::fromLatin1(s.type);
    }
    return {};
}
