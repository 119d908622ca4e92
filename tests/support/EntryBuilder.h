#pragma once

// Chromium cache files built byte for byte, for cases no browser writes on purpose: a simple-cache
// entry "_0" with a chosen body and chosen response headers, and a sparse entry's ranges file "_s".
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <zlib.h>

namespace EntryBuilder {

inline void Append32(QByteArray& out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}
inline void Append64(QByteArray& out, quint64 value) {
    Append32(out, quint32(value));
    Append32(out, quint32(value >> 32));
}

inline QByteArray Header(const QByteArray& key, quint32 version) {
    QByteArray out;
    Append64(out, 0xfcfb6d1ba7725c30ULL);
    Append32(out, version);
    Append32(out, quint32(key.size()));
    Append32(out, 0);
    Append32(out, 0);
    return out + key;
}

inline void EndRecord(QByteArray& out, quint32 flags, quint32 streamSize) {
    Append64(out, 0xf4fa6f45970d41d8ULL);
    Append32(out, flags);
    Append32(out, 0);
    Append32(out, streamSize);
    Append32(out, 0);
}

// headers: the header lines, each ended by a zero byte, as Chromium keeps them in stream 0.
// The same with the whole key given (a partition, then the address).
inline QByteArray ChromiumKeyedEntry(const QByteArray& key, const QByteArray& body,
                                     const QByteArray& headers) {
    QByteArray out = Header(key, 5) + body;
    EndRecord(out, 0, 0);
    const QByteArray stream0 = QByteArray(8, '\1') + headers + '\0';
    out += stream0;
    EndRecord(out, 0, quint32(stream0.size()));
    return out;
}

inline QByteArray ChromiumEntry(const QByteArray& address, const QByteArray& body,
                                const QByteArray& headers) {
    return ChromiumKeyedEntry("1/0/_dk_http://127.0.0.1 http://127.0.0.1 " + address, body, headers);
}

struct Range {
    qint64 offset;
    QByteArray data;
    bool rightCrc = true;
};

// The ranges file of a sparse entry: its header, the key, then each range as a record and its data.
inline QByteArray SparseRanges(const QByteArray& address, std::initializer_list<Range> ranges) {
    QByteArray out = Header("1/0/_dk_http://127.0.0.1 http://127.0.0.1 " + address, 9);
    for (const Range& r : ranges) {
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(r.data.constData()), uInt(r.data.size())));
        Append64(out, 0xeb97bf016553676bULL);
        Append64(out, quint64(r.offset));
        Append64(out, quint64(r.data.size()));
        Append32(out, r.rightCrc ? crc : crc ^ 1);
        Append32(out, 0);
        out += r.data;
    }
    return out;
}

// The name of the n-th entry of a made-up simple cache: 16 hex digits and "_0".
inline QString EntryName(int n) {
    return QStringLiteral("%1_0").arg(n + 1, 16, 16, QChar(u'0'));
}

// Response headers of a whole body of that length, as the entries store them (lines ended by a zero byte).
inline QByteArray OkHeaders(qint64 length) {
    return "HTTP/1.1 200 OK" + QByteArray(1, '\0') + "Content-Length: " + QByteArray::number(length);
}

// n MPEG-TS packets, each marked with the tag so that distinct segments differ.
inline QByteArray TsBytes(int packets, char tag) {
    QByteArray out;
    for (int i = 0; i < packets; ++i)
        out += char(0x47) + QByteArray(187, tag);
    return out;
}

} // namespace EntryBuilder
