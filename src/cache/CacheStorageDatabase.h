#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <chrono>

// Reads the addresses a Firefox Cache Storage database ("caches.sqlite" and its "-wal") gives its bodies.
// The file was written by a website's service worker through the browser, but whoever can write the
// cache folder can plant any SQLite file there, so it is read as hostile: a private copy (nothing is
// written, locked or waited for beside the browser's files; the copy is removed on an interrupt too),
// only when "entries" is a plain table (no view, no virtual table), read-only, with the schema untrusted,
// every value at most 1 MiB, under a deadline and while the thread's KeepGoingScope says so. Each address
// and the addresses together are bounded; what does not fit is left without an address.
struct CacheStorageRow {
    QString address;
    qint64 diskSize = -1;
};

struct CacheStorageAddresses {
    enum class Result {
        Read,       // the rows were read (all of them, or as many as the bounds let in)
        Unreadable, // no database, too large, damaged or locked
        NoTable,    // "entries" is no plain table
        TimedOut,   // the deadline passed: what was read before it is kept
        Stopped,    // the reader's KeepGoingScope said no: nothing is kept
    };
    Result result = Result::Unreadable;
    QHash<QString, CacheStorageRow> bodies; // by body name ("{uuid}")
    qint64 bytes = 0;                       // what the addresses take, roughly
};

namespace CacheStorageDatabase {
// The database file is copied only up to this size.
constexpr qint64 kDatabaseLimit = qint64(256) << 20;
// An address longer than this is no address a player fetched; the query part is dropped first.
constexpr qsizetype kAddressLimit = 16 * 1024;
// The addresses of one database together, in characters.
constexpr qint64 kTotalLimit = qint64(8) << 20;
// The time one database may take to be copied and read.
constexpr std::chrono::milliseconds kDeadline{2000};

// Reads folder's "caches.sqlite" (with its "-wal").
CacheStorageAddresses Read(const QString& folder, std::chrono::milliseconds deadline = kDeadline);
} // namespace CacheStorageDatabase
