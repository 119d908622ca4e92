/*
 * Builds cache entry files byte by byte in memory for the bench trees. The little-endian and
 * big-endian helpers append fixed-width fields, Crc gives zlib's CRC-32, and each entry builder
 * joins header, body, pickled headers and end records in a fixed order. BenchRandom supplies
 * reproducible bodies, GzipEncoded and ZstdEncoded supply encoded ones, and the hash-name
 * functions supply file names. Only WriteBenchFile touches the file system.
 */
#include "CacheTreeWriter.h"

#include <QCryptographicHash>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

namespace {

constexpr quint64 kChromiumInitialMagic = 0xfcfb6d1ba7725c30ULL;
constexpr quint64 kChromiumFinalMagic = 0xf4fa6f45970d41d8ULL;
constexpr quint64 kSparseRangeMagic = 0xeb97bf016553676bULL;
constexpr quint32 kEntryVersion = 5;
constexpr quint32 kRangesVersion = 9; // what Chromium writes into "_s" (seen in the played fixture)
constexpr quint32 kHasCrc = 1;
constexpr quint32 kHasKeySha256 = 2;

void Le32(QByteArray& out, quint32 v) {
    // Low byte first: 0x01020304 appends 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}
void Le64(QByteArray& out, quint64 v) {
    Le32(out, quint32(v));
    Le32(out, quint32(v >> 32));
}
// High byte first: 0x01020304 appends 01 02 03 04.
void Be32(QByteArray& out, quint32 v) {
    for (int i = 3; i >= 0; --i)
        out += char((v >> (8 * i)) & 0xFF);
}

quint32 Crc(const QByteArray& bytes) {
    // Starts from zlib's initial value and runs over the whole buffer; an empty buffer gives that
    // initial value.
    return quint32(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// 24 bytes of fixed fields (8 + 4 + 4 + 4 + 4), followed by the key itself.
QByteArray ChromiumHeader(const QByteArray& key, quint32 version) {
    QByteArray out;
    Le64(out, kChromiumInitialMagic);
    Le32(out, version);
    Le32(out, quint32(key.size()));
    Le32(out, Crc(key)); // the key's hash
    Le32(out, 0);
    return out + key;
}

// Each record is 24 bytes: magic, flags, CRC, stream size and a zero word.
void EndRecord(QByteArray& out, quint32 flags, quint32 crc, quint32 streamSize) {
    Le64(out, kChromiumFinalMagic);
    Le32(out, flags);
    Le32(out, crc);
    Le32(out, streamSize);
    Le32(out, 0);
}

// Stream 0 as Chromium pickles it: the payload's size, flags, three times, the headers (the status line
// and each header line ended by a zero, the list by one more), then the server's address.
QByteArray PickledHeaders(const QByteArray& statusLine, const HeaderLines& headers) {
    QByteArray text = statusLine + '\0';
    for (const QByteArray& line : headers)
        text += line + '\0';
    text += '\0';
    QByteArray payload;
    Le32(payload, 0x80040003u);
    for (int i = 0; i < 3; ++i)
        Le64(payload, 0x002fc1618c24686eULL + quint64(i));
    Le32(payload, quint32(text.size()));
    payload += text;
    // Padding to a multiple of 4: a 30-byte text makes the payload 4 + 24 + 4 + 30 = 62 bytes,
    // padded to 64. The 9-byte host then brings it to 64 + 4 + 9 = 77, padded to 80, and that 80
    // is written in front.
    while (payload.size() % 4 != 0)
        payload += '\0';
    const QByteArray host = "127.0.0.1";
    Le32(payload, quint32(host.size()));
    payload += host;
    while (payload.size() % 4 != 0)
        payload += '\0';
    QByteArray out;
    Le32(out, quint32(payload.size()));
    return out + payload;
}

} // namespace

QByteArray BenchRandom::bytes(int size) {
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size;) {
        const quint32 r = next();
        // Each draw gives a run of 1 to 24 bytes; for example, r % 24 == 5 gives 6 bytes. When (r
        // >> 16) % 3 is 0 the run is filled with fresh random bytes, otherwise with one repeated
        // value.
        const int run = 1 + int(r % 24);
        const char value = char(r >> 8);
        // The i < size test cuts the last run short, so exactly size bytes are written.
        for (int k = 0; k < run && i < size; ++k)
            data[i++] = (r >> 16) % 3 == 0 ? char(next()) : value;
    }
    return data;
}

QByteArray ChromiumKey(const QByteArray& address) {
    return "1/0/_dk_http://127.0.0.1 http://127.0.0.1 " + address;
}

QByteArray ChromiumEntryFile(const QByteArray& key, const QByteArray& body, const QByteArray& statusLine,
                             const HeaderLines& headers) {
    QByteArray out = ChromiumHeader(key, kEntryVersion);
    out += body;
    // This is stream 1's end record. An empty body, as in the sparse entries, gets a CRC field of
    // 0.
    EndRecord(out, kHasCrc, body.isEmpty() ? 0 : Crc(body), 0);
    const QByteArray stream0 = PickledHeaders(statusLine, headers);
    out += stream0;
    // The key's SHA-256 sits between stream 0 and the last end record, whose flags say that both
    // the CRC and the hash are present.
    out += QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    EndRecord(out, kHasCrc | kHasKeySha256, Crc(stream0), quint32(stream0.size()));
    return out;
}

QByteArray ChromiumRangesFile(const QByteArray& key, const std::vector<SparseRecord>& records) {
    QByteArray out = ChromiumHeader(key, kRangesVersion);
    // Records are written in the order given; nothing sorts them or checks them for overlap.
    for (const SparseRecord& r : records) {
        Le64(out, kSparseRangeMagic);
        Le64(out, quint64(r.offset));
        Le64(out, quint64(r.data.size()));
        Le32(out, Crc(r.data));
        Le32(out, 0);
        out += r.data;
    }
    return out;
}

QByteArray FirefoxEntryFile(const QByteArray& address, const QByteArray& body, const QByteArray& statusLine,
                            const HeaderLines& headers) {
    const QByteArray key = "O^partitionKey=%28http%2C127.0.0.1%29,:" + address;
    QByteArray out = body;
    // Fields in this layout are big-endian, unlike the little-endian fields of the other entry
    // files.
    Be32(out, Crc(body)); // the metadata's hash
    // One hash per started 256 KiB chunk: a 600 KiB body gives 3 chunks and 6 bytes of hashes, and
    // an empty body gives none.
    const int chunks = int((body.size() + (256 << 10) - 1) / (256 << 10));
    for (int i = 0; i < chunks; ++i)
        out += QByteArray("\xd1\x9e", 2); // one 16-bit hash per 256 KiB chunk
    // version 4, fetch count, last fetched, last modified, frecency, expiration, key size, flags
    for (const quint32 field :
         {4u, 1u, 0x6b22dbfeu, 0x6b22dbfeu, 0x4a42d9a8u, 0x6d040f7eu, quint32(key.size()), 0u})
        Be32(out, field);
    out += key + '\0';
    QByteArray head = statusLine + "\r\n";
    for (const QByteArray& line : headers)
        head += line + "\r\n";
    const auto element = [&out](const QByteArray& name, const QByteArray& value) {
        out += name + '\0' + value + '\0';
    };
    element("strongly-framed", "1");
    element("request-method", "GET");
    element("response-head", head);
    element("net-response-time-onstart", "12");
    // The body's size closes the file.
    Be32(out, quint32(body.size()));
    return out;
}

QByteArray GzipEncoded(const QByteArray& body) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest possible output. The extra 32 bytes leave room for the gzip
    // header and trailer that window bits 15 + 16 select.
    QByteArray out(int(deflateBound(&z, uLong(body.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    z.avail_in = uInt(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // A single deflate call with Z_FINISH, since the output buffer is sized to hold the whole
    // result.
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray ZstdEncoded(const QByteArray& body) {
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(body.size()))), Qt::Uninitialized);
    const size_t n = ZSTD_compress(out.data(), size_t(out.size()), body.constData(), size_t(body.size()), 3);
    // A compression error leaves an empty result rather than a buffer sized by the error code.
    out.truncate(ZSTD_isError(n) ? 0 : qsizetype(n));
    return out;
}

QByteArray ChromiumHashName(quint64 index) {
    // The multiplication wraps modulo 2^64, so the hex text has at most 16 digits. rightJustified
    // pads shorter text with leading zeros and right(16) keeps the length at 16. The odd
    // multiplier is invertible modulo 2^64, so distinct indexes give distinct names.
    return QByteArray::number(index * 0x9E3779B97F4A7C15ULL, 16).rightJustified(16, '0').right(16);
}

QByteArray FirefoxHashName(quint64 index) {
    // 40 uppercase hex digits taken from the SHA-1 of the index's decimal text.
    return QCryptographicHash::hash(QByteArray::number(index), QCryptographicHash::Sha1).toHex().toUpper();
}

bool WriteBenchFile(const QByteArray& path, const QByteArray& data) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A single write call; the result is true only when every byte was written and close
    // succeeded.
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return ::close(fd) == 0 && ok;
}
