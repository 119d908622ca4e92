/*
 * Decodes Firefox's snappy-framed bodies chunk by chunk and computes the framing's masked CRC-32C.
 * feed buffers input in pending_ until a whole chunk is present, passes over padding chunks
 * without storing them, and hands each complete identifier or data chunk to chunk, which checks
 * the identifier, then verifies and decompresses data and gives it to the sink. failed_ is sticky:
 * after one error every later call returns Error. An empty feed marks the end and succeeds only
 * after the identifier, with no partial chunk or pending skip.
 */
#include "cache/SnappyFrames.h"

#include <snappy-c.h>

#include <array>
#include <cstring>

namespace {

constexpr quint8 kCompressedChunk = 0x00;
constexpr quint8 kUncompressedChunk = 0x01;
constexpr quint8 kFirstSkippable = 0x80;
constexpr quint8 kStreamIdentifier = 0xff;
constexpr size_t kChunkHeaderSize = 4;
constexpr size_t kCrcSize = 4;
constexpr size_t kMaxUncompressed = 65536;
constexpr char kIdentifier[] = "sNaPpY";
constexpr size_t kIdentifierSize = 6;

// Builds the byte-at-a-time table for a reflected CRC, each entry being eight shift steps applied
// to its index.
std::array<quint32, 256> Crc32cTable() {
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0x82f63b78u : c >> 1;
        table[i] = c;
    }
    return table;
}

quint32 LittleEndian32(const char* p) {
    const auto* u = reinterpret_cast<const uchar*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// The longest compressed form of one chunk's data that a writer can produce.
size_t MaxChunkData() {
    // Computed once: the CRC field plus snappy's bound for a 65536-byte input.
    static const size_t longest = kCrcSize + snappy_max_compressed_length(kMaxUncompressed);
    return longest;
}

} // namespace

bool StartsSnappyFramed(const QByteArray& head) {
    // Type 0xff, length 6 as three little-endian bytes, then the six identifier bytes.
    static const QByteArray identifier("\xff\x06\x00\x00sNaPpY", 4 + kIdentifierSize);
    return head.startsWith(identifier);
}

namespace {
// The CRC register after the bytes, started from all ones and not yet inverted.
quint32 Crc32cRegister(const char* data, size_t size) {
    static const std::array<quint32, 256> table = Crc32cTable();
    quint32 crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ uchar(data[i])) & 0xff] ^ (crc >> 8);
    return crc;
}
quint32 Masked(quint32 crc) {
    // Rotates the CRC right by 15 bits and adds a constant, the masking the framing format
    // defines.
    return ((crc >> 15) | (crc << 17)) + 0xa282ead8u;
}
} // namespace

quint32 MaskedCrc32c(const char* data, size_t size) {
    return Masked(~Crc32cRegister(data, size));
}

bool SnappyChecksumMatches(const char* data, size_t size, quint32 stored) {
    const quint32 crc = Crc32cRegister(data, size);
    // Accepts the register both with and without its final inversion.
    return stored == Masked(~crc) || stored == Masked(crc);
}

bool SnappyFrameDecoder::chunk(quint8 type, const char* data, size_t size, const Sink& sink) {
    if (type == kStreamIdentifier) {
        // A repeated identifier chunk is checked again; a bad one clears identified_ and fails the
        // stream.
        identified_ = size == kIdentifierSize && std::memcmp(data, kIdentifier, kIdentifierSize) == 0;
        return identified_;
    }
    // Data before any identifier, or a chunk too short to hold its CRC, is refused.
    if (!identified_ || size < kCrcSize) return false;
    const quint32 expected = LittleEndian32(data);
    data += kCrcSize;
    size -= kCrcSize;
    if (type == kUncompressedChunk) {
        if (size > kMaxUncompressed || !SnappyChecksumMatches(data, size, expected)) return false;
        return size == 0 || sink(data, size);
    }
    size_t length = 0;
    // The declared length is read before decompressing, so the 64 KiB stack buffer is never asked
    // to hold more.
    if (snappy_uncompressed_length(data, size, &length) != SNAPPY_OK || length > kMaxUncompressed) return false;
    char out[kMaxUncompressed];
    size_t made = sizeof out;
    // Output of a different size than declared is refused.
    if (snappy_uncompress(data, size, out, &made) != SNAPPY_OK || made != length) return false;
    if (!SnappyChecksumMatches(out, made, expected)) return false;
    // An empty chunk is accepted but never passed to the sink.
    return made == 0 || sink(out, made);
}

SnappyFrameDecoder::Result SnappyFrameDecoder::feed(const char* in, size_t size, const Sink& sink) {
    if (failed_) return Result::Error;
    if (size == 0) {
        const bool clean = identified_ && pending_.isEmpty() && skipping_ == 0;
        failed_ = !clean;
        return clean ? Result::End : Result::Error;
    }
    // Bytes left over from a skippable chunk are dropped straight from the new input; e.g.
    // skipping_ 100 and 30 new bytes leave 70 to skip and nothing appended.
    const qint64 skipped = std::min<qint64>(skipping_, qint64(size));
    skipping_ -= skipped;
    pending_.append(in + skipped, qsizetype(size - size_t(skipped)));
    qsizetype at = 0;
    while (pending_.size() - at >= qsizetype(kChunkHeaderSize)) {
        const char* header = pending_.constData() + at;
        const auto type = quint8(header[0]);
        // The type is the low byte and the length the upper 24 bits.
        const size_t length = size_t(LittleEndian32(header) >> 8);
        const bool data = type == kCompressedChunk || type == kUncompressedChunk;
        // Types 0x02 to 0x7f are reserved and end the stream.
        if (!data && type != kStreamIdentifier && type < kFirstSkippable) {
            failed_ = true;
            break;
        }
        if (type >= kFirstSkippable && type != kStreamIdentifier) {
            // Padding and reserved chunks are passed over without being kept.
            const qint64 here = std::min<qint64>(qint64(length), pending_.size() - at - qint64(kChunkHeaderSize));
            at += qsizetype(kChunkHeaderSize) + qsizetype(here);
            skipping_ = qint64(length) - here;
            continue;
        }
        // Lengths are checked before waiting for a chunk's bytes, so a damaged length cannot make
        // pending_ grow without bound.
        if ((data && length > MaxChunkData()) || (!data && length != kIdentifierSize)) {
            failed_ = true;
            break;
        }
        // An incomplete chunk stays in pending_ until more input arrives.
        if (pending_.size() - at < qsizetype(kChunkHeaderSize + length)) break;
        if (!chunk(type, header + kChunkHeaderSize, length, sink)) {
            failed_ = true;
            break;
        }
        at += qsizetype(kChunkHeaderSize + length);
    }
    if (failed_) {
        pending_.clear();
        return Result::Error;
    }
    // Only whole chunks are removed; a chunk's partial start stays for the next call.
    pending_.remove(0, at);
    return Result::More;
}
