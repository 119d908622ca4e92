#pragma once

#include "cache/CacheEntry.h"
#include "cache/ResponseHeaders.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class ByteSource;
struct SparseFile;

// A medium: what the program lists, names, plays and copies. One byte source read from one or more
// files (its pieces): a plain file, a cache entry's body, a sparse entry's ranges placed at their offsets,
// and when the server encoded the body, the decoded bytes of that. It knows the size the headers give
// for the whole and whether all of it is there.

// A stretch of the stored bytes and where it is kept.
struct MediumExtent {
    int piece = 0;         // index into MediumLayout::pieces
    qint64 offset = 0;     // in the medium (before decoding)
    qint64 fileOffset = 0; // in the piece
    qint64 length = 0;
};

struct MediumLayout {
    QStringList pieces;                // the files it is read from, the main one first
    std::vector<MediumExtent> extents; // the stored bytes in offset order, never overlapping
    qint64 totalSize = -1;             // the whole (stored, still encoded) as the headers give it; -1 unknown
    QByteArray encoding;               // Content-Encoding of the stored bytes; empty for none
    CacheEntry entry;                  // the main file's entry, if any
    QString address;
    bool sparse = false;
    bool damaged = false; // records were cut short or did not match their CRC
    // The file is a browser's entry that does not parse (a leftover, or one being written): where its
    // body ends is not known, so no part of it is a medium's bytes without the browser's records.
    bool endUnknown = false;
    // A stream joined from several cache entries (media/StreamAssembly.h): how many of the pieces it names
    // are there and how many are not, whether its playlist encrypts the segments (then nothing is joined),
    // and the address its name comes from (its playlist's or manifest's; empty: the main file's).
    int joinedPieces = 0;
    int missingPieces = 0;
    bool encrypted = false;
    QString nameAddress;

    qint64 storedSize() const;
    // The bytes from offset 0 up to the first gap: what can be read in one run.
    qint64 prefixSize() const;
    // All of it is there: no gap from 0 to the total size. A plain file or an entry whose headers
    // give no total is whole as it is; a sparse entry needs its total.
    bool whole() const;
    // How much of the whole is stored, 0 to 100, rounded down; -1 when the total is unknown.
    int percentStored() const;
};

// The layout of a plain file of the given size (main piece 0, already in pieces).
void LayOutPlainFile(MediumLayout& layout, qint64 fileSize);
// The layout of an entry's own body; headers is the text where the entry keeps its response headers.
void LayOutEntryBody(MediumLayout& layout, const CacheEntry& entry, const QByteArray& headers);
// The same from what the headers were read to say.
void LayOutEntryFacts(MediumLayout& layout, const CacheEntry& entry, const ResponseFacts& facts);
// The layout of a sparse entry: its "_0" headers (may be empty when "_0" was cut short) and its "_s"
// ranges, kept in piece rangesPiece.
void LayOutSparse(MediumLayout& layout, const QByteArray& headers, const SparseFile& ranges, int rangesPiece);

// Whether the path is where Firefox keeps its entries ("<40 hex>", or a file in "cache2/doomed" or in a
// "cache2/trash*" folder).
bool IsFirefoxEntryPath(const QString& path);

// Puts ranges in offset order and drops what overlaps bytes already placed (duplicates and overlaps
// keep the first range that starts lower).
std::vector<MediumExtent> PlaceRanges(std::vector<MediumExtent> ranges);
