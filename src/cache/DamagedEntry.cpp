/*
 * Reads up to the last 16 KiB of a file under a cache2 folder and looks there for a Firefox
 * entry's key marker and element names, without parsing the entry.
 */
#include "cache/DamagedEntry.h"

#include "base/FileNameCodec.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kTailSize = 16 * 1024;

QByteArray Tail(const QString& openPath) {
    // O_NONBLOCK keeps open from waiting on a FIFO; fstat then refuses anything but a regular
    // file, whose tail is read with pread from size minus length.
    const int fd = ::open(FileNameCodec::encode(openPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    QByteArray tail;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const qint64 length = std::min<qint64>(kTailSize, st.st_size);
        tail.resize(length);
        qint64 got = 0;
        while (got < length) {
            const ssize_t n =
                ::pread(fd, tail.data() + got, size_t(length - got), off_t(st.st_size - length + got));
            if (n < 0 && errno == EINTR) continue;
            // A read error or an early end stops the loop; truncate keeps only the bytes read.
            if (n <= 0) break;
            got += n;
        }
        tail.truncate(got);
    }
    ::close(fd);
    return tail;
}

} // namespace

bool LooksLikeDamagedFirefoxEntry(const QString& path, const QString& openPath) {
    if (!path.contains(QStringLiteral("/cache2/"))) return false;
    const QByteArray tail = Tail(openPath);
    // The element names include their terminating zero byte, so they match only where the name
    // ends.
    return tail.contains(":http") && (tail.contains(QByteArray("request-method\0", 15)) ||
                                      tail.contains(QByteArray("response-head\0", 14)));
}
