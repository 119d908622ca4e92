#pragma once

#include <QString>
#include <QtGlobal>

// What the address of a cached piece of a stream says about it. Streaming sites fetch one resource in
// slices (one request per byte range, named in the address) or as numbered segments; the pieces of one
// stream have addresses that differ only in that range or number, and in parameters that change with
// every request. Addresses come from websites: they are read in one pass, whatever their length.

// The same address in one spelling, so that an address named by a playlist finds the entry the browser
// keyed by it: resolved as a web address, without its fragment. Empty when it is no web address.
QString NormalizedAddress(const QString& address);

// The address of a slice: the byte range it names ("range=a-b" or "bytes=a-b" in the query, "bytes=a-b"
// or "range/a-b" in the path), the resource's size where a "clen=" parameter gives it, and the key the
// slices of one resource share: the address without the range and without the parameters that change
// per request (rn, rbuf, cpn, ...). Parameters that name the rendition (itag, mime, ...) stay in the key.
struct SliceAddress {
    QString key;
    bool ranged = false; // a byte range was named
    qint64 start = -1;
    qint64 end = -1;   // the last byte, -1 when open-ended ("a-")
    qint64 total = -1; // from clen=
};
SliceAddress ParseSliceAddress(const QString& address);

// The address of a numbered segment: the last run of digits in its file name replaced by "#" (the key
// its siblings share) and the number. number is -1 when the file name holds no number.
struct NumberedAddress {
    QString key;
    qint64 number = -1;
};
NumberedAddress ParseNumberedAddress(const QString& address);

// The address a joined stream of numbered segments is named after: the key with the number and the
// separators around it taken out ("https://host/v/seg-#.ts" → "https://host/v/seg.ts").
QString CommonSegmentAddress(const QString& key);
