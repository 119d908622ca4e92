/*
 * Reads a Cache Storage SQLite database by first copying it and its write-ahead log into a
 * temporary folder, then querying only the copy. One Watch carries the deadline and the stop check
 * through the copy loop, and through every query as SQLite's progress handler. It also records
 * which of the two ended the work first. ReadCopy opens a connection of its own, caps value
 * lengths and makes the connection read-only with an untrusted schema; it reads rows only after
 * PlainEntriesTable accepts the "entries" table. When the result is Stopped, every row read is
 * discarded.
 */
#include "cache/CacheStorageDatabase.h"

#include "base/FileNameCodec.h"
#include "base/KeepGoing.h"
#include "platform/InterruptCleanup.h"

#include <QAtomicInteger>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Result = CacheStorageAddresses::Result;

// Why a read ended early, as the progress handler saw it.
struct Watch {
    Clock::time_point deadline;
    Result ended = Result::Read;
    bool expired() {
        // ended is sticky: once it is set, later calls return true without checking again. The
        // deadline is checked before the stop, so a run past its deadline reports TimedOut.
        if (ended == Result::Read && Clock::now() >= deadline) ended = Result::TimedOut;
        if (ended == Result::Read && !KeepGoingScope::KeepGoing()) ended = Result::Stopped;
        return ended != Result::Read;
    }
};

// Copies a regular file of at most kDatabaseLimit bytes; never waits on a pipe or a device.
bool CopyRegular(const QString& from, const QString& to, Watch& watch) {
    // O_NONBLOCK keeps open from waiting on a FIFO; fstat then rejects anything that is not a
    // regular file.
    const int fd = ::open(FileNameCodec::encode(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool ok =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= CacheStorageDatabase::kDatabaseLimit;
    QFile out(to);
    ok = ok && out.open(QIODevice::WriteOnly);
    char block[1 << 16];
    // The watch is checked before each 64 KiB block. The running total is checked again because
    // the file can grow after fstat.
    for (qint64 total = 0; ok;) {
        if (watch.expired()) {
            ok = false;
            break;
        }
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 is the end of the file and counts as success; a negative value other than
        // EINTR fails the copy.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        total += n;
        ok = total <= CacheStorageDatabase::kDatabaseLimit && out.write(block, n) == n;
    }
    ::close(fd);
    return ok;
}

int Progress(void* watch) {
    // A nonzero return makes SQLite interrupt the running statement, so an expired watch ends a
    // query within about 1000 virtual machine steps.
    return static_cast<Watch*>(watch)->expired() ? 1 : 0;
}

// "entries" is a table of its own, not a view or a virtual table whose reading runs code of the file's.
bool PlainEntriesTable(QSqlDatabase& db) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE name = 'entries'")))
        return false;
    int tables = 0;
    bool plain = true;
    while (query.next()) {
        ++tables;
        plain = plain && query.value(0).toString() == QStringLiteral("table") &&
                query.value(1).toString().startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive);
    }
    // Exactly one object may be named "entries"; a "CREATE VIRTUAL TABLE" statement fails the
    // prefix test.
    return tables == 1 && plain;
}

void ReadRows(QSqlDatabase& db, CacheStorageAddresses& out) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT response_body_id, request_url_no_query, request_url_query, "
                           "response_body_disk_size FROM entries WHERE response_body_id IS NOT NULL"))) {
        return;
    }
    // The total is checked before each row, so the last row let in may take out.bytes past
    // kTotalLimit.
    while (query.next() && out.bytes < CacheStorageDatabase::kTotalLimit) {
        const QString body = query.value(0).toString();
        if (body.size() > 64) continue; // "{uuid}"
        QString address = query.value(1).toString();
        const QString search = query.value(2).toString();
        // For example, a 16000-character path with a 500-character query keeps only the path. A
        // path over kAddressLimit on its own is cleared, though its row is still kept.
        if (address.size() + search.size() <= CacheStorageDatabase::kAddressLimit) address += search;
        if (address.size() > CacheStorageDatabase::kAddressLimit) address.clear();
        const QVariant size = query.value(3);
        // The cost is the stored characters plus a flat 64 per row. insert replaces the row of a
        // body name seen twice, and a NULL disk size becomes -1.
        out.bytes += body.size() + address.size() + 64;
        out.bodies.insert(body, {address, size.isNull() ? -1 : size.toLongLong()});
    }
}

void ReadCopy(const QString& database, Watch& watch, CacheStorageAddresses& out) {
    static QAtomicInteger<quint64> connections;
    // A counter gives each call a connection name of its own, so concurrent reads never share a
    // connection.
    const QString name =
        QStringLiteral("trovegleaner-cache-storage-%1").arg(connections.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        // A busy timeout of 0 makes a locked copy fail at once instead of waiting.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            const QVariant handle = db.driver()->handle();
            // The driver handle is used only when its type is sqlite3*; otherwise nothing is read
            // and the result stays Unreadable.
            sqlite3* sqlite = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                                  ? *static_cast<sqlite3* const*>(handle.data())
                                  : nullptr;
            if (sqlite) {
                // Caps every string or blob at 1 MiB.
                sqlite3_limit(sqlite, SQLITE_LIMIT_LENGTH, 1 << 20);
                sqlite3_progress_handler(sqlite, 1000, Progress, &watch);
                QSqlQuery pragmas(db);
                const bool guarded = pragmas.exec(QStringLiteral("PRAGMA query_only = 1")) &&
                                     pragmas.exec(QStringLiteral("PRAGMA trusted_schema = 0"));
                if (guarded && PlainEntriesTable(db)) {
                    out.result = Result::Read;
                    ReadRows(db, out);
                } else if (guarded && watch.ended == Result::Read) {
                    out.result = Result::NoTable;
                }
                // An ended watch overrides Read or NoTable.
                if (watch.ended != Result::Read) out.result = watch.ended;
                // The handler is cleared before the connection closes.
                sqlite3_progress_handler(sqlite, 0, nullptr, nullptr);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

CacheStorageAddresses CacheStorageDatabase::Read(const QString& folder, std::chrono::milliseconds deadline) {
    CacheStorageAddresses out;
    // One deadline covers both the copy and the queries.
    Watch watch{Clock::now() + deadline};
    const QString database = folder + QStringLiteral("/caches.sqlite");
    // SQLite writes its "-shm" and checkpoints only in the private copy.
    const TemporaryFolder copy({QStringLiteral("caches.sqlite"), QStringLiteral("caches.sqlite-wal"),
                                QStringLiteral("caches.sqlite-shm"),
                                QStringLiteral("caches.sqlite-journal")});
    if (!copy.isValid()) return out;
    const QString copied = copy.filePath(QStringLiteral("caches.sqlite"));
    const QString wal = database + QStringLiteral("-wal");
    struct stat st;
    const bool copiedAll =
        CopyRegular(database, copied, watch) && (::stat(FileNameCodec::encode(wal).constData(), &st) != 0 ||
                                                 CopyRegular(wal, copied + QStringLiteral("-wal"), watch));
    if (!copiedAll) {
        // A failed copy counts as Unreadable unless the watch ended it.
        if (watch.ended != Result::Read) out.result = watch.ended;
        return out;
    }
    ReadCopy(copied, watch, out);
    // TimedOut keeps the rows read before the deadline; Stopped keeps none.
    if (out.result == Result::Stopped) out.bodies.clear();
    return out;
}
