#pragma once

#include "cache/CacheStorageDatabase.h"

#include <QString>
#include <QtGlobal>

#include <chrono>

// Firefox keeps a service worker's Cache Storage in "<profile>/storage/default/<origin>/cache/": each body
// in "morgue/<n>/{<uuid>}.final" (snappy-framed, cache/SnappyFrames.h) and the requests in the SQLite file
// "caches.sqlite" there (table "entries": "response_body_id" names the body, "request_url_no_query" and
// "request_url_query" give its address), often with a "-wal" file beside it that holds the latest rows.

// Whether the path is such a body: ".../morgue/<digits>/{...}.final".
bool IsFirefoxCacheStorageBody(const QString& path);

// What the database says of that body: its web address (empty when the database does not name it or
// cannot be read) and the size Firefox wrote it with (-1 when unknown), so that a body cut short at a
// chunk boundary is not taken for the whole. The database is read as cache/CacheStorageDatabase.h says
// (a private copy, under a deadline, stopped by the thread's KeepGoingScope); a locked, damaged,
// half-written or hostile database gives nothing. What the few folders read last say is kept until
// their files change, so a search reads each folder's database once.
struct FirefoxStoredBody {
    QString address;
    qint64 diskSize = -1;
    bool unfinished = false; // a body still being written ("morgue/<n>/{...}.tmp")
    // How the database was read (Unreadable for a path that is no such body).
    CacheStorageAddresses::Result databaseRead = CacheStorageAddresses::Result::Unreadable;
};
// The path may also name the body through its folder's open descriptor ("/proc/self/fd/<n>/<name>").
FirefoxStoredBody FirefoxCacheStorageLookup(const QString& path);
// Lets go of what the databases read said (a search or an extraction ended).
void FirefoxCacheStorageForget();
// Tests: the deadline of a database's read (0 restores the usual one).
void SetCacheStorageDeadline(std::chrono::milliseconds deadline);
