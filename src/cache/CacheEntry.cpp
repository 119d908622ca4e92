/*
 * Recognises a cache file as a Chromium simple-cache entry or a Firefox cache2 entry, and locates
 * its body, its response headers and its web address. ParseCacheEntry tries the Chromium layout
 * first, which is anchored by magic numbers at both ends. It falls back to Firefox, whose layout
 * is found only from the body size in the last four bytes. Every offset derived from a stored
 * field is checked against the source's size before it is read, and any mismatch yields a default
 * CacheEntry of kind None.
 */
#include "cache/CacheEntry.h"

#include "cache/ByteSource.h"

#include <QByteArray>

namespace {

// Chromium's simple cache (net/disk_cache/simple): header and end records are 24 bytes on disk.
constexpr quint64 kChromiumInitialMagic = 0xfcfb6d1ba7725c30ULL;
constexpr quint64 kChromiumFinalMagic = 0xf4fa6f45970d41d8ULL;
constexpr quint32 kChromiumVersion = 5;
constexpr qint64 kChromiumHeaderSize = 24;
constexpr qint64 kChromiumEndRecordSize = 24;
constexpr quint32 kChromiumHasCrc = 1;
constexpr quint32 kChromiumHasKeySha256 = 2;
constexpr qint64 kSha256Size = 32;

// Firefox's cache2: metadata versions 2 to 4 share this header of eight 32-bit fields; version 1 lacks
// the last one (the flags), so its key starts four bytes earlier. The key's size is the seventh field.
constexpr qint64 kFirefoxChunkSize = 256 * 1024;
constexpr qint64 kFirefoxHeaderSize = 32;
constexpr qint64 kFirefoxVersion1HeaderSize = 28;
constexpr quint32 kFirefoxOldestVersion = 1;
constexpr quint32 kFirefoxNewestVersion = 4;

// Only the last part of a long key is read: the address is at its end (Chromium) or a key that long
// is no web address anyone names a file after.
constexpr qint64 kKeyReadLimit = 8192;

// Bytes go through uchar so that a byte of 0x80 or more is not sign-extended into the upper bits.
quint32 LittleEndian32(const char* p) {
    const auto* u = reinterpret_cast<const uchar*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}
quint64 LittleEndian64(const char* p) {
    return quint64(LittleEndian32(p)) | quint64(LittleEndian32(p + 4)) << 32;
}
quint32 BigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const uchar*>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

// valid is set only when the final magic matches and the flags carry no bit besides the CRC and
// SHA-256 ones.
struct ChromiumEndRecord {
    bool valid = false;
    quint32 flags = 0;
    quint32 streamSize = 0;
};

ChromiumEndRecord ReadChromiumEndRecord(ByteSource& source, qint64 offset) {
    char record[kChromiumEndRecordSize];
    ChromiumEndRecord end;
    if (!source.readAt(offset, kChromiumEndRecordSize, record)) return end;
    if (LittleEndian64(record) != kChromiumFinalMagic) return end;
    end.flags = LittleEndian32(record + 8);
    end.streamSize = LittleEndian32(record + 16);
    end.valid = (end.flags & ~(kChromiumHasCrc | kChromiumHasKeySha256)) == 0;
    return end;
}

CacheEntry ParseChromium(ByteSource& source) {
    const qint64 size = source.size();
    // The smallest Chromium entry is the header plus two end records, with an empty key, body and
    // headers: 72 bytes.
    if (size < kChromiumHeaderSize + 2 * kChromiumEndRecordSize) return {};
    char header[kChromiumHeaderSize];
    if (!source.readAt(0, kChromiumHeaderSize, header)) return {};
    if (LittleEndian64(header) != kChromiumInitialMagic || LittleEndian32(header + 8) != kChromiumVersion)
        return {};
    // The key length is the 32-bit field at offset 12; the key runs from 24 to keyEnd, and the
    // body starts right after it.
    const qint64 keyEnd = kChromiumHeaderSize + qint64(LittleEndian32(header + 12));

    const ChromiumEndRecord last = ReadChromiumEndRecord(source, size - kChromiumEndRecordSize);
    if (!last.valid) return {};
    const qint64 sha = (last.flags & kChromiumHasKeySha256) ? kSha256Size : 0;
    // For example, with size 1000, no SHA-256 and streamSize 200, the headers start at 776 and the
    // body's end record at 752; with a 100-byte key (keyEnd 124) the body is 628 bytes. A
    // streamSize that is too large makes bodyEnd small or negative, and the next check rejects it.
    const qint64 headersStart = size - kChromiumEndRecordSize - sha - qint64(last.streamSize);
    const qint64 bodyEnd = headersStart - kChromiumEndRecordSize;
    if (bodyEnd < keyEnd) return {};
    const ChromiumEndRecord bodyRecord = ReadChromiumEndRecord(source, bodyEnd);
    if (!bodyRecord.valid) return {};

    CacheEntry entry;
    entry.kind = CacheEntry::Kind::ChromiumSimple;
    entry.bodyOffset = keyEnd;
    entry.bodySize = bodyEnd - keyEnd;
    entry.headersOffset = bodyEnd + kChromiumEndRecordSize;
    entry.headersSize = last.streamSize;
    // Only the key's last kKeyReadLimit bytes are read, since the address is its final word.
    const qint64 keyRead = std::min(keyEnd - kChromiumHeaderSize, kKeyReadLimit);
    entry.address = ChromiumKeyAddress(source.bytesAt(keyEnd - keyRead, keyRead));
    return entry;
}

CacheEntry ParseFirefox(ByteSource& source) {
    const qint64 size = source.size();
    char word[4];
    if (size < 4 || !source.readAt(size - 4, 4, word)) return {};
    const qint64 bodySize = BigEndian32(word);
    const qint64 metadataEnd = size - 4;
    // There is one 16-bit hash per started 256 KiB chunk: a 300000-byte body has 2 chunks, so its
    // header starts at 300000 + 4 + 4 = 300008.
    const qint64 chunks = (bodySize + kFirefoxChunkSize - 1) / kFirefoxChunkSize;
    const qint64 headerStart = bodySize + 4 + 2 * chunks;
    // At first only the 28 bytes that every version has must fit; the full header size is checked
    // again once the version is known.
    if (headerStart > metadataEnd - kFirefoxVersion1HeaderSize) return {};
    char header[kFirefoxHeaderSize];
    if (!source.readAt(headerStart, kFirefoxVersion1HeaderSize, header)) return {};
    const quint32 version = BigEndian32(header);
    if (version < kFirefoxOldestVersion || version > kFirefoxNewestVersion) return {};
    const qint64 headerSize = version == 1 ? kFirefoxVersion1HeaderSize : kFirefoxHeaderSize;
    if (headerStart > metadataEnd - headerSize) return {};
    // The key size is the seventh field, at offset 24; the flags field at 28 is never read.
    const qint64 keySize = BigEndian32(header + 24);
    const qint64 keyStart = headerStart + headerSize;
    // The key and its terminating zero; the response's elements follow up to the end.
    if (keySize == 0 || keySize >= metadataEnd - keyStart) return {};
    const qint64 keyEnd = keyStart + keySize;
    char zero = 1;
    if (!source.readAt(keyEnd, 1, &zero) || zero != 0) return {};
    // A key longer than kKeyReadLimit is cut to its first bytes. A zero inside that part, or the
    // lack of a colon, means the bytes are no key; a failed read gives an empty key and fails the
    // same test.
    const QByteArray key = source.bytesAt(keyStart, std::min(keySize, kKeyReadLimit));
    if (!key.contains(':') || key.contains('\0')) return {};

    CacheEntry entry;
    entry.kind = CacheEntry::Kind::FirefoxCache2;
    // Firefox keeps the body at the start of the file; the headers run from just past the key's
    // zero up to the size word.
    entry.bodyOffset = 0;
    entry.bodySize = bodySize;
    entry.headersOffset = keyEnd + 1;
    entry.headersSize = metadataEnd - entry.headersOffset;
    entry.address = FirefoxKeyAddress(key);
    return entry;
}

} // namespace

// With no blank, lastIndexOf gives -1, so the whole key becomes the address.
QString ChromiumKeyAddress(const QByteArray& key) {
    const qsizetype blank = key.lastIndexOf(' ');
    return QString::fromUtf8(key.mid(blank + 1));
}

QString FirefoxKeyAddress(const QByteArray& key) {
    const qsizetype colon = key.indexOf(':');
    // A key with no colon yields an empty address.
    return colon < 0 ? QString() : QString::fromUtf8(key.mid(colon + 1));
}

CacheEntry ParseCacheEntry(ByteSource& source) {
    // Only when the bytes are no Chromium entry are they read as Firefox.
    const CacheEntry chromium = ParseChromium(source);
    if (chromium.isEntry()) return chromium;
    return ParseFirefox(source);
}
