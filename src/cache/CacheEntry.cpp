#include "cache/CacheEntry.h"

#include "cache/ByteSource.h"

#include <QByteArray>
#include <QUrl>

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
// A site is a scheme and a host: what opens a key longer than that is not read further for it.
constexpr qint64 kSiteReadLimit = 1024;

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
    if (size < kChromiumHeaderSize + 2 * kChromiumEndRecordSize) return {};
    char header[kChromiumHeaderSize];
    if (!source.readAt(0, kChromiumHeaderSize, header)) return {};
    if (LittleEndian64(header) != kChromiumInitialMagic || LittleEndian32(header + 8) != kChromiumVersion)
        return {};
    const qint64 keyEnd = kChromiumHeaderSize + qint64(LittleEndian32(header + 12));

    const ChromiumEndRecord last = ReadChromiumEndRecord(source, size - kChromiumEndRecordSize);
    if (!last.valid) return {};
    const qint64 sha = (last.flags & kChromiumHasKeySha256) ? kSha256Size : 0;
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
    const qint64 keySize = keyEnd - kChromiumHeaderSize;
    const qint64 keyRead = std::min(keySize, kKeyReadLimit);
    const QByteArray keyEndPart = source.bytesAt(keyEnd - keyRead, keyRead);
    entry.address = ChromiumKeyAddress(keyEndPart);
    // The partition opens the key: a key longer than what was read has its start read apart.
    const QByteArray keyStart =
        keyRead == keySize ? keyEndPart : source.bytesAt(kChromiumHeaderSize, kSiteReadLimit);
    entry.site = ChromiumKeySite(keyStart);
    entry.partition = ChromiumKeyPartition(keyStart);
    return entry;
}

CacheEntry ParseFirefox(ByteSource& source) {
    const qint64 size = source.size();
    char word[4];
    if (size < 4 || !source.readAt(size - 4, 4, word)) return {};
    const qint64 bodySize = BigEndian32(word);
    const qint64 metadataEnd = size - 4;
    const qint64 chunks = (bodySize + kFirefoxChunkSize - 1) / kFirefoxChunkSize;
    const qint64 headerStart = bodySize + 4 + 2 * chunks;
    if (headerStart > metadataEnd - kFirefoxVersion1HeaderSize) return {};
    char header[kFirefoxHeaderSize];
    if (!source.readAt(headerStart, kFirefoxVersion1HeaderSize, header)) return {};
    const quint32 version = BigEndian32(header);
    if (version < kFirefoxOldestVersion || version > kFirefoxNewestVersion) return {};
    const qint64 headerSize = version == 1 ? kFirefoxVersion1HeaderSize : kFirefoxHeaderSize;
    if (headerStart > metadataEnd - headerSize) return {};
    const qint64 keySize = BigEndian32(header + 24);
    const qint64 keyStart = headerStart + headerSize;
    // The key and its terminating zero; the response's elements follow up to the end.
    if (keySize == 0 || keySize >= metadataEnd - keyStart) return {};
    const qint64 keyEnd = keyStart + keySize;
    char zero = 1;
    if (!source.readAt(keyEnd, 1, &zero) || zero != 0) return {};
    const QByteArray key = source.bytesAt(keyStart, std::min(keySize, kKeyReadLimit));
    if (!key.contains(':') || key.contains('\0')) return {};

    CacheEntry entry;
    entry.kind = CacheEntry::Kind::FirefoxCache2;
    entry.bodyOffset = 0;
    entry.bodySize = bodySize;
    entry.headersOffset = keyEnd + 1;
    entry.headersSize = metadataEnd - entry.headersOffset;
    entry.address = FirefoxKeyAddress(key);
    entry.site = FirefoxKeySite(key);
    entry.partition = FirefoxKeyPartition(key);
    return entry;
}

} // namespace

QString ChromiumKeyAddress(const QByteArray& key) {
    const qsizetype blank = key.lastIndexOf(' ');
    return QString::fromUtf8(key.mid(blank + 1));
}

QString FirefoxKeyAddress(const QByteArray& key) {
    const qsizetype colon = key.indexOf(':');
    return colon < 0 ? QString() : QString::fromUtf8(key.mid(colon + 1));
}

QString AddressHost(const QString& address) {
    if (address.isEmpty()) return {};
    return QUrl(address, QUrl::StrictMode).host(QUrl::FullyDecoded).toLower();
}

QString ChromiumKeySite(const QByteArray& key) {
    // "<credentials>/<upload>/" then "_dk_" and the partition's words before the address.
    const qsizetype mark = key.indexOf("_dk_");
    const qsizetype blank = key.indexOf(' ');
    if (mark < 0 || blank < 0 || mark > blank) return {};
    QByteArray site = key.mid(mark + 4, blank - mark - 4);
    for (const char* prefix : {"s_", "cn_"})
        if (site.startsWith(prefix)) site.remove(0, qsizetype(qstrlen(prefix)));
    if (!site.contains("://")) return {}; // an opaque (nonce) partition names no site
    return AddressHost(QString::fromUtf8(site));
}

QString FirefoxKeySite(const QByteArray& key) {
    // The attributes before the first ":" hold "partitionKey=" up to the next "&" or ",".
    const QByteArray attributes = key.left(key.indexOf(':'));
    // An isolated first party (an older setting) names its site the same way.
    qsizetype at = -1;
    qsizetype length = 0;
    for (const char* name : {"partitionKey=", "firstPartyDomain="}) {
        at = attributes.indexOf(name);
        length = qsizetype(qstrlen(name));
        if (at >= 0) break;
    }
    if (at < 0) return {};
    qsizetype end = at + length;
    while (end < attributes.size() && attributes[end] != '&' && attributes[end] != ',')
        ++end;
    QByteArray value =
        QByteArray::fromPercentEncoding(attributes.mid(at + length, end - at - length)).trimmed();
    if (value.startsWith('(') && value.endsWith(')')) {
        // "(scheme,host[,port][,f])"
        const QList<QByteArray> parts = value.mid(1, value.size() - 2).split(',');
        if (parts.size() < 2) return {};
        value = parts[1];
    }
    if (value.isEmpty() || value.contains('/') || value.contains(' ')) return {};
    return QString::fromUtf8(value).toLower();
}

QString ChromiumKeyPartition(const QByteArray& keyHead) {
    // "[<flags>/]_dk_<top-frame site> <frame site> <address>": the two sites after the marker.
    const qsizetype marker = keyHead.indexOf("_dk_");
    if (marker < 0) return {};
    const qsizetype first = keyHead.indexOf(' ', marker);
    const qsizetype second = first < 0 ? -1 : keyHead.indexOf(' ', first + 1);
    // Cut short: still that partition's start, which no other partition's key shares with the blank.
    return QString::fromUtf8(second < 0 ? keyHead.mid(marker) : keyHead.mid(marker, second - marker));
}

QString FirefoxKeyPartition(const QByteArray& keyHead) {
    // "O^<attribute>=<value>&...,<tags>,:<address>": the partitionKey attribute's value.
    const qsizetype colon = keyHead.indexOf(':');
    const QByteArray attributes = colon < 0 ? keyHead : keyHead.left(colon);
    const QByteArray name = "partitionKey=";
    qsizetype at = attributes.indexOf(name);
    while (at > 0 && attributes.at(at - 1) != '^' && attributes.at(at - 1) != '&')
        at = attributes.indexOf(name, at + 1);
    if (at < 0) return {};
    const qsizetype start = at + name.size();
    qsizetype end = start;
    while (end < attributes.size() && attributes.at(end) != '&' && attributes.at(end) != ',')
        ++end;
    return QString::fromUtf8(attributes.mid(start, end - start));
}

CacheEntry ParseCacheEntry(ByteSource& source) {
    const CacheEntry chromium = ParseChromium(source);
    if (chromium.isEntry()) return chromium;
    return ParseFirefox(source);
}
