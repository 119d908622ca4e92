/*
 * Walks the top-level boxes of ISO media through a caller-supplied reader. It notes whether a
 * "moov" box and any samples box appear, and whether the boxes tile the content exactly. The two
 * sniffers only look at the box type at offset 4 of the first bytes.
 */
#include "media/Mp4Boxes.h"

namespace {
// Folds the bytes most significant first, so 4 bytes give a 32-bit length and 8 bytes give a full
// 64-bit one.
quint64 BigEndian(const char* p, int bytes) {
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | uchar(p[i]);
    return value;
}
} // namespace

Mp4Outline ReadMp4Outline(qint64 size, const Mp4Reader& read) {
    Mp4Outline out;
    qint64 at = 0;
    for (int n = 0; n < Mp4Outline::kMaxBoxes && at + 8 <= size; ++n) {
        char header[16];
        if (!read(at, 8, header)) return out;
        quint64 length = BigEndian(header, 4);
        const QByteArray type(header + 4, 4);
        if (length == 1) {
            if (at + 16 > size || !read(at + 8, 8, header + 8)) return out;
            length = BigEndian(header + 8, 8);
        } else if (length == 0) {
            length = quint64(size - at); // to the end
        }
        // A length under 8 cannot cover its own header and would not move the walk forward, so the
        // walk stops here and complete stays false.
        if (length < 8) return out;
        if (type == "moov") out.moov = true;
        if (type == "mdat" || type == "moof") out.samples = true;
        // The flags are set before this check, so an "mdat" that runs past the content still
        // counts as samples.
        if (length > quint64(size - at)) return out; // cut short: more was meant to follow
        at += qint64(length);
    }
    // Any early return, and a walk stopped by kMaxBoxes short of the end, leave complete false.
    out.complete = at == size;
    return out;
}

bool LooksLikeMediaSegment(const QByteArray& head) {
    const QByteArray type = head.mid(4, 4);
    return head.size() >= 8 && (type == "styp" || type == "moof" || type == "sidx");
}

bool LooksLikeIsoMedia(const QByteArray& head) {
    return head.size() >= 8 && head.mid(4, 4) == "ftyp";
}
