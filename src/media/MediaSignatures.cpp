/*
 * Names a medium's type from the first bytes of its content. RecogniseModernType tries its checks
 * in a fixed order: ISO media, then the EBML DocType, then fixed magic strings, then the two-byte
 * MPEG sync patterns. A head that matches an earlier check never reaches a later one.
 */
#include "media/MediaSignatures.h"

namespace {

uchar At(const QByteArray& head, qsizetype i) {
    return uchar(head.at(i));
}

// An EBML variable-size integer at pos: its length in bytes (1..8) and its value with or without the
// length marker. False when it does not fit in the head.
bool ReadVint(const QByteArray& head, qsizetype& pos, bool keepMarker, quint64& value) {
    if (pos >= head.size()) return false;
    const uchar first = At(head, pos);
    int length = 1;
    // The length is one more than the number of leading zero bits of the first byte: 0x1A gives 4
    // and 0x42 gives 2. 0x81 gives 1, and its value without the marker is 0x01. A zero first byte
    // leaves length 9 and fails.
    while (length <= 8 && !(first & (0x80 >> (length - 1))))
        ++length;
    if (length > 8 || pos + length > head.size()) return false;
    // Element IDs are compared with their marker kept (0x4282 is DocType's), while sizes are taken
    // without it.
    value = keepMarker ? first : (first & (0xFF >> length));
    for (int i = 1; i < length; ++i)
        value = value << 8 | At(head, pos + i);
    pos += length;
    return true;
}

// The DocType of the EBML header that opens a Matroska or WebM file, or empty.
QByteArray EbmlDocType(const QByteArray& head) {
    if (!head.startsWith(QByteArray("\x1A\x45\xDF\xA3", 4))) return {};
    qsizetype pos = 4;
    quint64 headerSize = 0;
    if (!ReadVint(head, pos, false, headerSize)) return {};
    while (pos < head.size()) {
        quint64 id = 0;
        quint64 size = 0;
        if (!ReadVint(head, pos, true, id) || !ReadVint(head, pos, false, size)) return {};
        // An element that runs past the head ends the search with nothing, so only a DocType lying
        // wholly within the given bytes is found.
        if (size > quint64(head.size() - pos)) return {};
        if (id == 0x4282) {
            QByteArray docType = head.mid(pos, qsizetype(size));
            while (docType.endsWith('\0'))
                docType.chop(1);
            return docType;
        }
        pos += qsizetype(size);
    }
    return {};
}

} // namespace

QString RecogniseModernType(const QByteArray& head) {
    const qsizetype n = head.size();
    if (n >= 12 && head.mid(4, 4) == "ftyp") {
        const QByteArray brand = head.mid(8, 4);
        const bool audio = brand == "M4A " || brand == "M4B " || brand == "M4P ";
        return audio ? QStringLiteral("M4A") : QStringLiteral("MP4");
    }
    const QByteArray docType = EbmlDocType(head);
    if (docType == "webm") return QStringLiteral("WEBM");
    if (docType == "matroska") return QStringLiteral("MKV");
    if (head.startsWith("OggS")) return QStringLiteral("OGG");
    if (head.startsWith("fLaC")) return QStringLiteral("FLAC");
    if (n >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") return QStringLiteral("WAV");
    if (n >= 2 && At(head, 0) == 0xFF) {
        const uchar second = At(head, 1);
        if ((second & 0xF6) == 0xF0) return QStringLiteral("AAC");
        if (second == 0xF3 || second == 0xF2 || second == 0xE3 || second == 0xE2)
            return QStringLiteral("MP3");
    }
    return {};
}

QString RecogniseTransportStream(const QByteArray& head) {
    // kTransportHeadSize is 377, so a head of that many bytes or more is checked for sync bytes at
    // 0, 188 and 376. A head of exactly 376 bytes is a two-packet file, checked at 0 and 188.
    const qsizetype packets = head.size() >= kTransportHeadSize         ? 3
                              : head.size() == 2 * kTransportPacketSize ? 2
                                                                        : 0;
    if (packets == 0) return {};
    for (qsizetype k = 0; k < packets; ++k) {
        if (At(head, k * kTransportPacketSize) != kTransportSyncByte) return {};
    }
    return QStringLiteral("TS");
}

bool IsIsoMediaType(const QString& type) {
    return type == QStringLiteral("MP4") || type == QStringLiteral("M4A");
}
