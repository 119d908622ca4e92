/*
 * Looks up a Firefox Cache Storage body file in its folder's caches.sqlite to learn the body's
 * address and stored size. FirefoxCacheStorageLookup resolves a descriptor path, checks the morgue
 * layout, and consults a process-wide map of folder indexes under one mutex; an index is rebuilt
 * when the stamp of the database or its -wal file changes. A rebuild copies both files into a
 * temporary folder with CopyRegular and reads the entries table there through its own QSqlDatabase
 * connection. A failure at any step yields an empty index, so the body gets an empty address and
 * size -1.
 */
#include "cache/FirefoxCacheStorage.h"

#include "base/FileNameCodec.h"

#include <QAtomicInteger>
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Databases larger than this are no cache index worth copying; their bodies go without an address.
constexpr qint64 kDatabaseLimit = qint64(256) << 20;
// Addresses kept from one database at most, and folders remembered at most.
constexpr int kAddressLimit = 1000000;
constexpr int kFolderLimit = 64;

struct FolderIndex {
    QByteArray stamp; // the size, time and inode of the database and its "-wal" file when read
    QHash<QString, FirefoxStoredBody> bodies; // by body name ("{uuid}")
};

QByteArray Stamp(const QString& path) {
    struct stat st;
    // A missing file stamps as "-;", so a -wal file appearing or vanishing changes the combined
    // stamp just as a size or time change does.
    if (::stat(FileNameCodec::encode(path).constData(), &st) != 0) return QByteArrayLiteral("-;");
    // E.g. a 4096-byte file gives "4096,<sec>,<nsec>,<inode>;"; the inode catches a file replaced
    // by another of the same size and time.
    return QByteArray::number(qint64(st.st_size)) + ',' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + ',' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ',' + QByteArray::number(quint64(st.st_ino)) + ';';
}

// Copies a regular file of at most kDatabaseLimit bytes; never waits on a pipe or a device.
bool CopyRegular(const QString& from, const QString& to) {
    // O_NONBLOCK keeps open from blocking on a FIFO; the fstat check after it refuses anything but
    // a regular file within the limit.
    const int fd = ::open(FileNameCodec::encode(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kDatabaseLimit;
    QFile out(to);
    ok = ok && out.open(QIODevice::WriteOnly);
    char block[1 << 16];
    // The limit is checked again on the bytes read, so a file that grows during the copy still
    // fails.
    for (qint64 total = 0; ok;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // End of file means success, a read error means failure; EINTR is retried.
            ok = n == 0;
            break;
        }
        total += n;
        ok = total <= kDatabaseLimit && out.write(block, n) == n;
    }
    ::close(fd);
    return ok;
}

QHash<QString, FirefoxStoredBody> ReadBodies(const QString& database) {
    QHash<QString, FirefoxStoredBody> bodies;
    static QAtomicInteger<quint64> connections;
    // Each call takes a fresh number, so a connection name is never reused while another with it
    // is still registered.
    const QString name = QStringLiteral("trovegleaner-cache-storage-%1").arg(connections.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        // A zero busy timeout makes a locked database fail at once instead of waiting.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (query.exec(QStringLiteral("SELECT response_body_id, request_url_no_query, request_url_query, "
                                          "response_body_disk_size FROM entries WHERE response_body_id IS NOT NULL"))) {
                // At most kAddressLimit rows are kept; a repeated body id keeps the last row read,
                // and a null disk size becomes -1.
                while (query.next() && bodies.size() < kAddressLimit) {
                    const QVariant size = query.value(3);
                    bodies.insert(query.value(0).toString(),
                                  {query.value(1).toString() + query.value(2).toString(),
                                   size.isNull() ? -1 : size.toLongLong()});
                }
            }
            query.finish();
            db.close();
        }
    }
    // The database and query objects were destroyed with the inner block, so removeDatabase finds
    // no handle still using the connection.
    QSqlDatabase::removeDatabase(name);
    return bodies;
}

// Reads a private copy: SQLite then writes its "-shm" and checkpoints only there.
QHash<QString, FirefoxStoredBody> ReadFolder(const QString& folder) {
    const QString database = folder + QStringLiteral("/caches.sqlite");
    // The temporary folder and both copies are deleted when copy goes out of scope, after
    // ReadBodies has returned.
    QTemporaryDir copy;
    if (!copy.isValid()) return {};
    const QString copied = copy.filePath(QStringLiteral("caches.sqlite"));
    if (!CopyRegular(database, copied)) return {};
    const QString wal = database + QStringLiteral("-wal");
    struct stat st;
    // A -wal file is copied only when one exists; one that exists but cannot be copied fails the
    // folder rather than leaving its rows out.
    if (::stat(FileNameCodec::encode(wal).constData(), &st) == 0 && !CopyRegular(wal, copied + QStringLiteral("-wal")))
        return {};
    return ReadBodies(copied);
}

} // namespace

namespace {
// Whether the path is a file in "morgue/<digits>/" named "{...}" and the ending.
bool IsMorgueFile(const QString& path, const QString& ending) {
    const QStringList parts = path.split(u'/');
    // E.g. ".../cache/morgue/12/{abc}.final" has "morgue" third from last and "12" second from
    // last; fewer than four parts never match.
    if (parts.size() < 4 || parts.at(parts.size() - 3) != QStringLiteral("morgue")) return false;
    const QString& number = parts.at(parts.size() - 2);
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    const QString& name = parts.last();
    return name.startsWith(u'{') && name.endsWith(u'}' + ending);
}
} // namespace

bool IsFirefoxCacheStorageBody(const QString& path) {
    return IsMorgueFile(path, QStringLiteral(".final"));
}

namespace {

// A file opened through its folder's descriptor ("/proc/self/fd/<n>/name") gets its folder's real path.
QString NamedPath(const QString& path) {
    static const QString descriptors = QStringLiteral("/proc/self/fd/");
    // Only the folder part goes through realpath and the file name is kept as given; a failed
    // resolve returns an empty path, which matches no morgue layout.
    if (!path.startsWith(descriptors)) return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    char real[PATH_MAX];
    if (!::realpath(FileNameCodec::encode(path.left(slash)).constData(), real)) return {};
    return FileNameCodec::decode(QByteArray(real)) + path.mid(slash);
}

} // namespace

FirefoxStoredBody FirefoxCacheStorageLookup(const QString& openPath) {
    const QString path = NamedPath(openPath);
    if (!IsFirefoxCacheStorageBody(path)) {
        FirefoxStoredBody body;
        // A ".tmp" file in the same layout is only marked unfinished; no database is read for it.
        body.unfinished = IsMorgueFile(path, QStringLiteral(".tmp"));
        return body;
    }
    const QStringList parts = path.split(u'/');
    // Drops the last three parts, "morgue", the number and the name; e.g.
    // ".../cache/morgue/12/{abc}.final" gives ".../cache".
    const QString folder = parts.mid(0, parts.size() - 3).join(u'/');
    // Removing ".final" leaves "{abc}", the form in which response_body_id values are stored as
    // keys.
    const QString body = parts.last().chopped(int(sizeof(".final") - 1));
    const QString database = folder + QStringLiteral("/caches.sqlite");
    const QByteArray stamp = Stamp(database) + Stamp(database + QStringLiteral("-wal"));

    static QMutex mutex;
    static QHash<QString, FolderIndex> folders;
    QMutexLocker lock(&mutex);
    auto known = folders.constFind(folder);
    // The read happens under the lock, so concurrent lookups of one folder wait for it instead of
    // reading twice.
    if (known == folders.constEnd() || known->stamp != stamp) {
        // Past kFolderLimit folders the whole map is dropped rather than one entry evicted.
        if (folders.size() >= kFolderLimit) folders.clear();
        known = folders.insert(folder, {stamp, ReadFolder(folder)});
    }
    // An unnamed body gives the default: empty address, diskSize -1, unfinished false.
    return known->bodies.value(body);
}
