#pragma once

// Writes browser cache entries in the layouts the browsers write (modelled on the committed fixtures
// under tests/data/cache/): Chromium simple-cache "_0" files with a stream 0 of HTTP headers, the key's
// SHA-256 and CRC'd end records; Chromium sparse entries ("_0" with an empty body and "_s" with range
// records); Firefox cache2 entries with their metadata. Bodies may be gzip- or zstd-encoded.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <vector>

// A small deterministic generator, so every run of a benchmark writes the same tree.
class BenchRandom {
public:
    explicit BenchRandom(quint64 seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    quint32 next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(state_ >> 33);
    }
    // size bytes that compress a little, as media do: runs of repeated bytes between random ones.
    QByteArray bytes(int size);

private:
    quint64 state_;
};

// The key Chromium's HTTP cache gives an address: the partitioning sites first, the address last.
QByteArray ChromiumKey(const QByteArray& address);

// Header lines of a response, "Name: value" each, without line ends.
using HeaderLines = QList<QByteArray>;

// A "<hash>_0" file: the key, the body (stream 1) and the headers (stream 0) after the status line.
QByteArray ChromiumEntryFile(const QByteArray& key, const QByteArray& body, const QByteArray& statusLine,
                             const HeaderLines& headers);

// One stored range of a sparse entry: offset in the resource and its bytes.
struct SparseRecord {
    qint64 offset;
    QByteArray data;
};
// A "<hash>_s" file: the key and the records back to back in the order given, each with its CRC-32.
QByteArray ChromiumRangesFile(const QByteArray& key, const std::vector<SparseRecord>& records);

// A Firefox cache2 entry file ("<40 hex>") with the body and its response head.
QByteArray FirefoxEntryFile(const QByteArray& address, const QByteArray& body, const QByteArray& statusLine,
                            const HeaderLines& headers);

// The body encoded as a server sends it with Content-Encoding "gzip" or "zstd".
QByteArray GzipEncoded(const QByteArray& body);
QByteArray ZstdEncoded(const QByteArray& body);

// The file names the browsers give entries: "<16 hex>" (add "_0"/"_s") and "<40 HEX>".
QByteArray ChromiumHashName(quint64 index);
QByteArray FirefoxHashName(quint64 index);

// Writes the bytes to a new file; false on any failure.
bool WriteBenchFile(const QByteArray& path, const QByteArray& data);
