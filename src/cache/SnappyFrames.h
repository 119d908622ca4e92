#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <functional>

// Firefox keeps the bodies of a service worker's Cache Storage snappy-framed: a stream identifier chunk
// ("sNaPpY"), then chunks of a type byte, a 24-bit little-endian length and the data. A data chunk starts
// with the masked CRC-32C of its uncompressed bytes and holds at most 64 KiB of them, compressed (type 0)
// or as they are (type 1); types 0x80 to 0xfe are skipped, 0x02 to 0x7f must not occur.

// The name the body decoder knows this framing by (no server sends it as a Content-Encoding).
inline constexpr char kSnappyFramedEncoding[] = "x-snappy-framed";

// Whether the bytes start with the stream identifier chunk.
bool StartsSnappyFramed(const QByteArray& head);
inline constexpr int kSnappyStreamIdentifierSize = 10;

// CRC-32C (Castagnoli) as the framing masks it.
quint32 MaskedCrc32c(const char* data, size_t size);
// Whether a chunk's stored checksum is that of its bytes: the masked CRC-32C, or what Firefox writes,
// the same without the CRC's final inversion.
bool SnappyChecksumMatches(const char* data, size_t size, quint32 stored);

// Decodes a framed stream fed in pieces of any size. Every chunk is checked (its type, its length, its
// CRC, an uncompressed size of at most 64 KiB) before its bytes go out; the first fault ends the stream.
class SnappyFrameDecoder final {
public:
    enum class Result { More, End, Error };
    using Sink = std::function<bool(const char*, size_t)>;
    // Feeds the next bytes; empty input means the stored stream ended (End only at a chunk boundary after
    // the stream identifier). The sink may refuse bytes, which is an error.
    Result feed(const char* in, size_t size, const Sink& sink);

private:
    bool chunk(quint8 type, const char* data, size_t size, const Sink& sink);

    QByteArray pending_;      // the start of a chunk not yet complete
    qint64 skipping_ = 0;     // bytes of a skippable chunk still to pass over
    bool identified_ = false; // the stream identifier was read
    bool failed_ = false;
};
