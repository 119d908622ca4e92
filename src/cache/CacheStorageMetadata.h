#pragma once

#include "cache/ResponseHeaders.h"

#include <QByteArray>
#include <QList>
#include <QPair>

// Chromium keeps a service worker's Cache Storage ("Service Worker/CacheStorage/<origin hash>/<cache
// uuid>/") as simple-cache entries whose key is the bare request address and whose stream 0 is not HTTP
// text but a serialized record (protocol buffers): the request (method, headers), then the response
// (status, status text, type, header name/value pairs, the addresses it came from, ...). The body is
// what the page received: already decoded, whatever Content-Encoding the kept headers still name.

struct CacheStorageResponse {
    bool valid = false; // stream 0 is such a record
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray url; // the last address the response came from (after redirects); may be empty
};

// Reads the record; not valid unless every field of it fits the bytes exactly.
CacheStorageResponse ReadCacheStorageMetadata(const QByteArray& stream0);

// What the kept headers may say about the body: its status and Content-Range. Content-Encoding and
// Content-Length are left out: they describe what the server sent, not the decoded body kept here.
ResponseFacts CacheStorageFacts(const CacheStorageResponse& response);
