#pragma once

#include <QString>
#include <QtGlobal>

class ByteSource;

// A browser's cache entry: a file that keeps a server's response body inside the browser's own format.
// The body is what the server sent; the program reads it wherever it reads a found file's content.
struct CacheEntry {
    // FirefoxCacheStorage: a body of a service worker's store, the whole file snappy-framed
    // (cache/FirefoxCacheStorage.h); found by its content, not by ParseCacheEntry.
    enum class Kind { None, ChromiumSimple, FirefoxCache2, FirefoxCacheStorage };
    Kind kind = Kind::None;
    qint64 bodyOffset = 0; // within the file
    qint64 bodySize = 0;
    QString address; // the web address the body came from; may be empty
    // Where the response's headers are kept: Chromium's stream 0, Firefox's metadata elements.
    qint64 headersOffset = 0;
    qint64 headersSize = 0;

    bool isEntry() const { return kind != Kind::None; }
};

// Decides whether the bytes are one of the two entry layouts, and where the body lies:
// - Chromium's simple cache ("<16 hex>_0"): a 24-byte header (magic, version 5, key length), the key,
//   the body, an end record, the response headers, the key's SHA-256 when flagged, and a final end
//   record with the headers' size. It is read from the end.
// - Firefox's cache2 ("<40 hex>"): the body, then the metadata (a hash, one 16-bit hash per 256 KiB of
//   body, a header of big-endian 32-bit fields (metadata versions 1 to 4; version 1 has no flags field), the
//   key and its zero, the response's elements), and last the body's size as a big-endian 32-bit number.
// Anything that does not fit exactly, every size checked against the source's size, is no entry. Only
// the bytes inside the source are ever asked for.
CacheEntry ParseCacheEntry(ByteSource& source);

// The web address in a Chromium key: its last blank-separated word (the key starts with the
// partitioning sites).
QString ChromiumKeyAddress(const QByteArray& key);
// The web address in a Firefox key: what follows the first ":" (the key starts with its attributes).
QString FirefoxKeyAddress(const QByteArray& key);
