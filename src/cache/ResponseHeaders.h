#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a cached response's headers say about its body, as far as reading the body needs it. The text is
// Chromium's stream 0 (a few binary fields, then header lines ended by zero bytes) or Firefox's metadata
// elements (name and value ended by zero bytes, the headers inside as lines ended by CR LF): header lines
// are found wherever a line starts, so both are read alike.
struct ResponseFacts {
    int status = 0;               // 200, 206, ...; 0 when no status line was found
    qint64 contentLength = -1;    // Content-Length, -1 when absent
    qint64 rangeStart = -1;       // Content-Range "bytes a-b/n": a, b and n, -1 when absent
    qint64 rangeEnd = -1;
    qint64 rangeTotal = -1;       // only this number is reliable for a sparse entry
    QByteArray encoding;          // Content-Encoding in lower case; empty for none or "identity"
};

ResponseFacts ReadResponseFacts(const QByteArray& headers);
