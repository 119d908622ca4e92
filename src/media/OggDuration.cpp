#include "media/ContainerFacts.h"

#include <vector>

// Ogg: the streams open with their first pages (Opus, Vorbis, FLAC, Speex audio; Theora video); the
// duration is the granule position of the last page of the audio stream, in samples (Opus at 48 kHz less
// its pre-skip). The end is searched backwards for that page, within a bounded stretch.
namespace {

constexpr int kMostOpeningPages = 16;
constexpr qint64 kFirstEndSearch = 8 * 1024; // a page is mostly a few KiB
constexpr qint64 kEndSearch = 64 * 1024;     // and at most about 64 KiB
constexpr int kMostEndStretches = 4;
constexpr int kPageHeader = 27;

struct Page {
    qint64 granule = -1;
    quint32 serial = 0;
    bool first = false; // beginning of its stream
    qint64 length = 0;  // header, segment table and body
    qint64 bodyAt = 0;
};

bool ParsePage(const char* p, qint64 available, Page& page) {
    if (available < kPageHeader || QByteArray(p, 4) != "OggS" || p[4] != 0) return false;
    const int segments = uchar(p[26]);
    if (available < kPageHeader + segments) return false;
    qint64 body = 0;
    for (int i = 0; i < segments; ++i)
        body += uchar(p[kPageHeader + i]);
    page.granule = qint64(LittleEndianAt(p + 6, 8));
    page.serial = quint32(LittleEndianAt(p + 14, 4));
    page.first = (p[5] & 2) != 0;
    page.bodyAt = kPageHeader + segments;
    page.length = page.bodyAt + body;
    return true;
}

struct Stream {
    quint32 serial = 0;
    enum class Kind { Other, Opus, Vorbis, Flac, Speex, Theora } kind = Kind::Other;
    qint64 rate = 0;
    qint64 preSkip = 0;
};

Stream StreamOf(const Page& page, const QByteArray& body) {
    Stream s;
    s.serial = page.serial;
    if (body.startsWith("OpusHead") && body.size() >= 12) {
        s.kind = Stream::Kind::Opus;
        s.rate = 48000;
        s.preSkip = qint64(LittleEndianAt(body.constData() + 10, 2));
    } else if (body.startsWith("\x01vorbis") && body.size() >= 16) {
        s.kind = Stream::Kind::Vorbis;
        s.rate = qint64(LittleEndianAt(body.constData() + 12, 4));
    } else if (body.startsWith("\x7f"
                               "FLAC") &&
               body.size() >= 13 + 4 + 13) {
        // The mapping's 9 bytes, "fLaC", a block header, then STREAMINFO: its rate is 20 bits after 10 bytes.
        s.kind = Stream::Kind::Flac;
        s.rate = qint64(BigEndianAt(body.constData() + 13 + 4 + 10, 3) >> 4);
    } else if (body.startsWith("Speex   ") && body.size() >= 40) {
        s.kind = Stream::Kind::Speex;
        s.rate = qint64(LittleEndianAt(body.constData() + 36, 4));
    } else if (body.startsWith("\x80theora") && body.size() >= 20) {
        s.kind = Stream::Kind::Theora;
    }
    return s;
}

// The granule position of the last page of the stream with that serial number, or -1.
qint64 LastGranule(MediaBytes& bytes, quint32 serial) {
    qint64 end = bytes.size();
    for (int n = 0; n < kMostEndStretches && end > 0; ++n) {
        const qint64 start = std::max<qint64>(0, end - (n == 0 ? kFirstEndSearch : kEndSearch));
        const QByteArray stretch = bytes.bytesAt(start, end - start + kPageHeader);
        if (stretch.isEmpty()) return -1;
        for (qsizetype i = std::min<qsizetype>(stretch.size(), end - start) - 1; i >= 0; --i) {
            if (stretch[i] != 'O' || !stretch.mid(i, 4).startsWith("OggS")) continue;
            Page page;
            if (!ParsePage(stretch.constData() + i, stretch.size() - i, page)) continue;
            if (page.serial == serial && page.granule >= 0) return page.granule;
        }
        end = start;
    }
    return -1;
}

} // namespace

MediaFacts ReadOggFacts(MediaBytes& bytes) {
    MediaFacts facts;
    std::vector<Stream> streams;
    qint64 at = 0;
    for (int n = 0; n < kMostOpeningPages; ++n) {
        char header[kPageHeader + 255];
        const qint64 available = std::min<qint64>(sizeof header, bytes.size() - at);
        Page page;
        if (available < kPageHeader || !bytes.readAt(at, available, header) ||
            !ParsePage(header, available, page))
            break;
        if (!page.first) break; // the opening pages are over
        const Stream s =
            StreamOf(page, bytes.bytesAt(at + page.bodyAt, std::min<qint64>(page.length - page.bodyAt, 64)));
        streams.push_back(s);
        if (s.kind == Stream::Kind::Theora) {
            const QByteArray body = bytes.bytesAt(at + page.bodyAt, 20);
            facts.hasVideo = true;
            facts.videoCodec = QStringLiteral("Theora");
            if (body.size() >= 20) {
                // The header has room for sides of 16 million; one past what any picture has is unknown.
                const int width = int(BigEndianAt(body.constData() + 14, 3));
                const int height = int(BigEndianAt(body.constData() + 17, 3));
                if (width <= 65536 && height <= 65536) {
                    facts.width = width;
                    facts.height = height;
                }
            }
        }
        at += page.length;
    }
    for (const Stream& s : streams) {
        if (s.kind == Stream::Kind::Other || s.kind == Stream::Kind::Theora || s.rate <= 0) continue;
        const qint64 granule = LastGranule(bytes, s.serial);
        if (granule < 0) break;
        const double seconds = double(granule - s.preSkip) / double(s.rate);
        if (PlausibleDuration(seconds)) facts.durationSeconds = seconds;
        break;
    }
    return facts;
}
