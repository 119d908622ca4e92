#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

class ByteSource;

// Chromium keeps what a media element or a ranged fetch got as a sparse entry: "<hash>_0" holds the
// headers and the key with an empty body, "<hash>_s" the byte ranges. The "_s" file starts with the same
// 24-byte header as "_0" (magic, version, key length, key hash), then the key, then range records back to
// back in the order they were written: a 32-byte record (magic, offset in the resource, length, CRC-32 of
// the data, padding) followed by its data.

struct SparseRange {
    qint64 offset = 0;     // in the resource
    qint64 length = 0;
    qint64 dataOffset = 0; // in the "_s" file
};

struct SparseFile {
    bool valid = false;    // the header and the key are there
    QByteArray key;
    std::vector<SparseRange> ranges; // the records read whole with matching data, in file order
    bool damaged = false;  // a record was cut short, malformed or its data did not match its CRC
};

// Reads the records of a "_s" file up to the end or the first malformed one. A record whose data does not
// match its CRC is left out (its bytes count as missing); a CRC of 0 is not checked (Chromium leaves it so
// when it rewrote a part of a range).
SparseFile ParseSparseFile(ByteSource& source);
// The same for the open "_s" file fd (read through source): the records of a file are checked against
// their CRCs once, and remembered by the file's identity (device, inode, size, modification and change
// times), so that the recognition, the names, the preview and the copy that open the entry again do not
// read all its data again; a file written since is checked anew. The memory is bounded.
SparseFile ParseSparseFileOnce(int fd, ByteSource& source);
// Forgets what ParseSparseFileOnce remembered (for measurements that want every file read cold).
void ForgetCheckedSparseFiles();

// The key after a Chromium simple-cache header, also of a "_0" cut short by a killed browser; empty when
// the bytes do not start with such a header.
QByteArray ChromiumHeaderKey(ByteSource& source);

// "<16 hex>_0" → "<16 hex>_s" (the name only); empty for other names.
QString SparseSiblingName(const QString& fileName);
// Whether the name is that of the ranges file "<16 hex>_s".
bool IsSparseRangesName(const QString& fileName);
// Whether the file in the folder (a path ending in "/") is the ranges file of a sparse entry whose
// "_0" is beside it: it is read as a piece of that entry's medium, never as a medium of its own.
bool IsSparseRangesPiece(const QString& folder, const QString& fileName);
