#pragma once

// Cache entries and tags built the way a website can have them written, for the tests of hostile input.
#include <QByteArray>
#include <QString>

#include <zlib.h>

namespace HostileFixtures {

inline QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}
inline QByteArray Le64(quint64 v) {
    return Le32(quint32(v)) + Le32(quint32(v >> 32));
}
inline QByteArray Be(quint32 v, int bytes) {
    QByteArray b(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        b[bytes - 1 - i] = char(v >> (8 * i));
    return b;
}
inline QByteArray SyncSafe(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[3 - i] = char((v >> (7 * i)) & 0x7F);
    return b;
}

// A Chromium simple-cache entry ("<hash>_0") keeping body, fetched from address by a page of site (the
// cache partition).
inline QByteArray ChromiumEntry(const QByteArray& address, const QByteArray& body,
                                const QByteArray& site = "https://a.test") {
    const QByteArray key = "1/0/_dk_" + site + ' ' + site + ' ' + address;
    const QByteArray endRecord = Le64(0xf4fa6f45970d41d8ULL) + Le32(0) + Le32(0);
    const QByteArray headers = "HTTP/1.1 200 OK";
    return Le64(0xfcfb6d1ba7725c30ULL) + Le32(5) + Le32(quint32(key.size())) + Le32(0) + Le32(0) + key +
           body + endRecord + Le32(0) + Le32(0) + headers + endRecord + Le32(quint32(headers.size())) +
           Le32(0);
}

// A Firefox cache2 entry of the given metadata version (1 has no flags field); claimedBodySize other
// than -1 is written as the body's size instead of the real one.
// The same with the whole key given (its attributes, then ":" and the address).
inline QByteArray FirefoxKeyedEntry(const QByteArray& key, const QByteArray& body, quint32 version,
                                    qint64 claimedBodySize = -1) {
    const qint64 chunks = (body.size() + 256 * 1024 - 1) / (256 * 1024);
    QByteArray entry = body + Be(0, 4) + QByteArray(2 * chunks, '\0');
    for (quint32 field : {version, 1u, 0u, 0u, 0u, 0u, quint32(key.size())})
        entry += Be(field, 4);
    if (version != 1) entry += Be(0, 4);
    entry += key + '\0';
    static const char elements[] = "request-method\0GET\0response-head\0HTTP/1.1 200 OK\r\n";
    entry += QByteArray(elements, sizeof elements); // with the last zero
    entry += Be(quint32(claimedBodySize >= 0 ? claimedBodySize : body.size()), 4);
    return entry;
}

// attributes start the key (a partition is "O^partitionKey=%28https%2Csite.example%29,a,").
inline QByteArray FirefoxEntry(const QByteArray& address, const QByteArray& body, quint32 version,
                               qint64 claimedBodySize = -1, const QByteArray& attributes = "a,") {
    return FirefoxKeyedEntry(attributes + ":" + address, body, version, claimedBodySize);
}

// An ID3v2 tag of the version (2, 3 or 4) around the frames.
inline QByteArray Id3v2(int version, const QByteArray& frames, uchar flags = 0, qint64 declaredSize = -1) {
    return QByteArray("ID3") + char(version) + '\0' + char(flags) +
           SyncSafe(quint32(declaredSize >= 0 ? declaredSize : frames.size())) + frames;
}

// One frame: for version 2 a three-letter id, otherwise four letters and the two flag bytes.
inline QByteArray Frame(int version, const QByteArray& id, const QByteArray& data, uchar formatFlags = 0) {
    if (version == 2) return id + Be(quint32(data.size()), 3) + data;
    const QByteArray size = version == 3 ? Be(quint32(data.size()), 4) : SyncSafe(quint32(data.size()));
    return id + size + '\0' + char(formatFlags) + data;
}

// The text of a text frame as the version writes it most commonly: Latin-1 (2.2), UTF-16 with a byte
// order mark (2.3), UTF-8 (2.4).
inline QByteArray TextData(int version, const QString& text) {
    if (version == 2) return '\0' + text.toLatin1();
    if (version == 3) {
        QByteArray utf16("\xFF\xFE");
        for (const QChar c : text)
            utf16 += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
        return '\1' + utf16;
    }
    return '\3' + text.toUtf8();
}

// The bytes zlib-compressed.
inline QByteArray Deflated(const QByteArray& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
             uLong(bytes.size()));
    out.truncate(qsizetype(size));
    return out;
}

// The prefix and then count bytes of 'A', deflated without ever holding them.
inline QByteArray DeflatedRun(const QByteArray& prefix, qint64 count) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const QByteArray chunk(1 << 20, 'A');
    QByteArray out;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(prefix.constData()));
    stream.avail_in = uInt(prefix.size());
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        deflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
    for (qint64 left = count; left >= 0;) {
        const qint64 now = std::min<qint64>(left, chunk.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
        stream.avail_in = uInt(now);
        left -= now;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&stream);
    return out;
}

} // namespace HostileFixtures
