#pragma once

#include <QString>
#include <QtGlobal>

// Firefox keeps a service worker's Cache Storage in "<profile>/storage/default/<origin>/cache/": each body
// in "morgue/<n>/{<uuid>}.final" (snappy-framed, cache/SnappyFrames.h) and the requests in the SQLite file
// "caches.sqlite" there (table "entries": "response_body_id" names the body, "request_url_no_query" and
// "request_url_query" give its address), often with a "-wal" file beside it that holds the latest rows.

// Whether the path is such a body: ".../morgue/<digits>/{...}.final".
bool IsFirefoxCacheStorageBody(const QString& path);

// What the database says of that body: its web address (empty when the database does not name it or
// cannot be read) and the size Firefox wrote it with (-1 when unknown), so that a body cut short at a
// chunk boundary is not taken for the whole. The database and its "-wal" file are copied into a private
// temporary folder and read there, so nothing is ever written, locked or waited for beside the browser's
// files; a locked, damaged or half-written database gives nothing. What one folder's database says is
// kept until its files change, so a search reads it once.
struct FirefoxStoredBody {
    QString address;
    qint64 diskSize = -1;
    bool unfinished = false; // a body still being written ("morgue/<n>/{...}.tmp")
};
// The path may also name the body through its folder's open descriptor ("/proc/self/fd/<n>/<name>").
FirefoxStoredBody FirefoxCacheStorageLookup(const QString& path);
