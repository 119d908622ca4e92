// libFuzzer target: the cache entry parser (from memory and from a file, which must agree), the type
// recognition of the content head, and the name taken from the entry's address; the same bytes as a
// sparse entry's ranges file (its medium is never called whole unless its ranges cover it), as response
// headers, and as an encoded body (decoding stays within its bound); as a snappy-framed stream fed in
// pieces (every chunk out at most 64 KiB, the whole within its bound) and as a Cache Storage record.

#include "cache/BodyDecoder.h"
#include "cache/ByteSource.h"
#include "cache/CacheEntry.h"
#include "cache/CacheStorageMetadata.h"
#include "media/Medium.h"
#include "cache/ResponseHeaders.h"
#include "cache/SnappyFrames.h"
#include "cache/SparseEntry.h"
#include "media/FileHead.h"
#include "names/ProposedName.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

namespace {
bool Same(const CacheEntry& a, const CacheEntry& b) {
    return a.kind == b.kind && a.bodyOffset == b.bodyOffset && a.bodySize == b.bodySize &&
           a.address == b.address;
}
void CheckSparse(MemorySource& memory, const QByteArray& bytes) {
    const SparseFile file = ParseSparseFile(memory);
    for (const SparseRange& r : file.ranges) {
        if (r.offset < 0 || r.length <= 0 || r.dataOffset < 0 || r.dataOffset > bytes.size() ||
            r.length > bytes.size() - r.dataOffset)
            std::abort();
    }
    MediumLayout layout;
    LayOutSparse(layout, bytes, file, 1);
    qint64 end = -1;
    for (const MediumExtent& e : layout.extents) {
        if (e.length <= 0 || e.offset < end) std::abort(); // in offset order, never overlapping
        end = e.offset + e.length;
    }
    if (layout.whole() && (layout.totalSize < 0 || layout.prefixSize() != layout.totalSize || file.damaged))
        std::abort();
}

void CheckDecoding(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    static const QByteArray encodings[] = {"gzip", "deflate", "br", "zstd"};
    const QByteArray body = bytes.mid(1);
    DecodedBody decoded(encodings[uchar(bytes.at(0)) % 4], body.size(),
                        [&](qint64 offset, qint64 count, char* out) {
                            if (offset < 0 || count < 0 || offset + count > body.size()) std::abort();
                            std::memcpy(out, body.constData() + offset, size_t(count));
                            return true;
                        });
    decoded.decodeTo(std::numeric_limits<qint64>::max());
    if (decoded.decodedSize() > body.size() * kDecodedRatio + kDecodedAllowance) std::abort();
    if (!decoded.finished()) std::abort();
}

// A snappy-framed stream fed in pieces whose sizes the first byte chooses.
void CheckSnappyFrames(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    // A body from a store is taken as it is; other bytes get the identifier in front of them.
    const QByteArray stream =
        StartsSnappyFramed(bytes) ? bytes : QByteArray("\xff\x06\x00\x00sNaPpY", 10) + bytes.mid(1);
    const qsizetype piece = 1 + uchar(bytes.at(0));
    SnappyFrameDecoder decoder;
    qint64 out = 0;
    const auto sink = [&](const char*, size_t n) {
        if (n == 0 || n > 65536) std::abort();
        out += qint64(n);
        return true;
    };
    SnappyFrameDecoder::Result r = SnappyFrameDecoder::Result::More;
    for (qsizetype at = 0; at < stream.size() && r == SnappyFrameDecoder::Result::More; at += piece)
        r = decoder.feed(stream.constData() + at, size_t(std::min(piece, stream.size() - at)), sink);
    if (r == SnappyFrameDecoder::Result::More) r = decoder.feed(nullptr, 0, sink);
    if (r == SnappyFrameDecoder::Result::More) std::abort();
    // A chunk of n stored bytes gives at most 64 KiB, and no chunk is shorter than 4 bytes with its CRC.
    if (out > (stream.size() / 8 + 1) * 65536) std::abort();
    if (decoder.feed("x", 1, sink) != SnappyFrameDecoder::Result::Error && r == SnappyFrameDecoder::Result::Error)
        std::abort();
}

void CheckCacheStorage(const QByteArray& bytes) {
    const CacheStorageResponse response = ReadCacheStorageMetadata(bytes);
    if (!response.valid) return;
    const ResponseFacts facts = CacheStorageFacts(response);
    if (!facts.encoding.isEmpty() || facts.contentLength != -1) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    MemorySource memory(bytes);
    const CacheEntry entry = ParseCacheEntry(memory);
    if (entry.isEntry()) {
        if (entry.bodyOffset < 0 || entry.bodySize < 0 || entry.bodyOffset > qint64(size) ||
            entry.bodySize > qint64(size) - entry.bodyOffset)
            std::abort();
        const QByteArray head = memory.bytesAt(entry.bodyOffset, std::min<qint64>(entry.bodySize, kModernHeadSize));
        const QString type = RecogniseType(head);
        if (!type.isEmpty()) TypedFileName(QStringLiteral("entry_0"), entry.address, type);
    }
    RecogniseType(bytes.left(kModernHeadSize));
    CheckSparse(memory, bytes);
    const ResponseFacts facts = ReadResponseFacts(bytes);
    if (facts.rangeTotal < -1 || facts.contentLength < -1) std::abort();
    CheckDecoding(bytes);
    CheckSnappyFrames(bytes);
    CheckCacheStorage(bytes);

    // The same bytes as a file: the buffered reader must see exactly what memory sees.
    static const int fd = ::memfd_create("entry", 0);
    if (fd >= 0 && ::ftruncate(fd, 0) == 0 && ::pwrite(fd, data, size, 0) == ssize_t(size)) {
        FileSource file(fd, qint64(size));
        if (!Same(ParseCacheEntry(file), entry)) std::abort();
    }
    return 0;
}
