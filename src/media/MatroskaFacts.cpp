#include "media/ContainerFacts.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Matroska and WebM: the Segment's Info gives Duration in units of TimecodeScale nanoseconds; its Tracks
// give each track's type, codec and, for video, the picture's size. A file written while it was recorded
// has no Duration: then the timecodes of the last Cluster's blocks (searched backwards from the end)
// less that of the first tell it.
namespace {

constexpr quint32 kEbml = 0x1A45DFA3;
constexpr quint32 kSegment = 0x18538067;
constexpr quint32 kInfo = 0x1549A966;
constexpr quint32 kTracks = 0x1654AE6B;
constexpr quint32 kCluster = 0x1F43B675;
constexpr quint32 kTimecodeScale = 0x2AD7B1;
constexpr quint32 kDuration = 0x4489;
constexpr quint32 kTrackEntry = 0xAE;
constexpr quint32 kTrackType = 0x83;
constexpr quint32 kCodecId = 0x86;
constexpr quint32 kVideo = 0xE0;
constexpr quint32 kPixelWidth = 0xB0;
constexpr quint32 kPixelHeight = 0xBA;
constexpr quint32 kDefaultDuration = 0x23E383;
constexpr quint32 kTimecode = 0xE7;
constexpr quint32 kSimpleBlock = 0xA3;
constexpr quint32 kBlockGroup = 0xA0;
constexpr quint32 kBlock = 0xA1;
constexpr quint32 kBlockDuration = 0x9B;
constexpr quint32 kCrc32 = 0xBF; // what Matroska writers put first in a master element
constexpr quint32 kVoid = 0xEC;
constexpr quint64 kUnknownSize = ~0ull;

constexpr int kMostTopElements = 64;
constexpr int kMostChildren = 1024;
constexpr qint64 kMostMasterRead = 64 * 1024; // Info and Tracks are read whole up to this
constexpr qint64 kEndSearch = 64 * 1024;

// An element's header in a buffer: its ID (marker bits kept), its data size and where its data starts.
struct Element {
    quint32 id = 0;
    quint64 size = 0;
    qsizetype dataAt = 0;
};

// A variable-size integer at p (at most maxLength bytes); its length, 0 when malformed.
int ReadVint(const uchar* p, qsizetype available, int maxLength, quint64& value, bool keepMarker) {
    if (available < 1 || p[0] == 0) return 0;
    const int length = std::countl_zero(p[0]) + 1;
    if (length > maxLength || length > available) return 0;
    value = keepMarker ? p[0] : (p[0] & (0xFF >> length));
    bool allOnes = value == quint64(0xFF >> length);
    for (int i = 1; i < length; ++i) {
        value = value << 8 | p[i];
        allOnes = allOnes && p[i] == 0xFF;
    }
    if (!keepMarker && allOnes) value = kUnknownSize;
    return length;
}

bool ParseElement(const QByteArray& buffer, qsizetype at, Element& e) {
    const auto* p = reinterpret_cast<const uchar*>(buffer.constData()) + at;
    const qsizetype available = buffer.size() - at;
    quint64 id = 0;
    const int idLength = ReadVint(p, available, 4, id, true);
    if (idLength == 0) return false;
    const int sizeLength = ReadVint(p + idLength, available - idLength, 8, e.size, false);
    if (sizeLength == 0) return false;
    e.id = quint32(id);
    e.dataAt = at + idLength + sizeLength;
    return true;
}

quint64 UnsignedOf(const QByteArray& buffer, const Element& e) {
    if (e.size == 0 || e.size > 8 || e.dataAt + qsizetype(e.size) > buffer.size()) return 0;
    return BigEndianAt(buffer.constData() + e.dataAt, int(e.size));
}

double FloatOf(const QByteArray& buffer, const Element& e) {
    if (e.dataAt + qsizetype(e.size) > buffer.size()) return 0;
    if (e.size == 4) {
        const quint32 bits = quint32(BigEndianAt(buffer.constData() + e.dataAt, 4));
        float f;
        std::memcpy(&f, &bits, 4);
        return double(f);
    }
    if (e.size == 8) {
        const quint64 bits = BigEndianAt(buffer.constData() + e.dataAt, 8);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    return 0;
}

// Calls visit for each child element in buffer[from, to) whose data lies in the buffer; at most
// kMostChildren. Stops at a child of unknown size.
template <typename Visit> void Children(const QByteArray& buffer, qsizetype from, qsizetype to, Visit visit) {
    to = std::min(to, buffer.size());
    qsizetype at = from;
    for (int n = 0; n < kMostChildren && at < to; ++n) {
        Element e;
        if (!ParseElement(buffer, at, e) || e.size == kUnknownSize || e.size > quint64(to - e.dataAt)) return;
        visit(e);
        at = e.dataAt + qsizetype(e.size);
    }
}

QString CodecName(const QByteArray& id) {
    static const struct {
        const char* id;
        const char* name;
    } kNames[] = {{"V_VP8", "VP8"},
                  {"V_VP9", "VP9"},
                  {"V_AV1", "AV1"},
                  {"V_MPEG4/ISO/AVC", "H.264"},
                  {"V_MPEGH/ISO/HEVC", "H.265"},
                  {"V_THEORA", "Theora"},
                  {"V_MPEG2", "MPEG-2"},
                  {"V_MPEG1", "MPEG-1"}};
    for (const auto& known : kNames)
        if (id == known.id) return QString::fromLatin1(known.name);
    const QByteArray bare = id.startsWith("V_") ? id.mid(2) : id;
    // Shown to the user: printable ASCII only.
    for (const char c : bare)
        if (c < 0x20 || c > 0x7E) return {};
    return QString::fromLatin1(bare.left(32));
}

void ReadTracks(const QByteArray& tracks, MediaFacts& facts, quint64& longestFrame) {
    Children(tracks, 0, tracks.size(), [&](const Element& entry) {
        if (entry.id != kTrackEntry) return;
        quint64 type = 0;
        QByteArray codec;
        int width = 0, height = 0;
        Children(tracks, entry.dataAt, entry.dataAt + qsizetype(entry.size), [&](const Element& e) {
            if (e.id == kTrackType) type = UnsignedOf(tracks, e);
            if (e.id == kCodecId) codec = tracks.mid(e.dataAt, qsizetype(std::min<quint64>(e.size, 64)));
            if (e.id == kDefaultDuration) longestFrame = std::max(longestFrame, UnsignedOf(tracks, e));
            if (e.id == kVideo) {
                Children(tracks, e.dataAt, e.dataAt + qsizetype(e.size), [&](const Element& v) {
                    // A side past what any picture has is no size: unknown rather than a wrong one.
                    const auto side = [&] {
                        const quint64 value = UnsignedOf(tracks, v);
                        return value <= 65536 ? int(value) : 0;
                    };
                    if (v.id == kPixelWidth) width = side();
                    if (v.id == kPixelHeight) height = side();
                });
            }
        });
        if (type != 1 || facts.hasVideo) return; // the first video track is the picture shown
        facts.hasVideo = true;
        facts.width = width;
        facts.height = height;
        if (const qsizetype zero = codec.indexOf('\0'); zero >= 0) codec.truncate(zero);
        facts.videoCodec = CodecName(codec);
    });
}

// The latest time (in timecode units) a block of the cluster whose ID starts at `at` in the stretch
// reaches: its Timecode plus each block's, plus the block's duration when given. -1 when it is no cluster.
qint64 ClusterEnd(const QByteArray& stretch, qsizetype at) {
    Element cluster;
    if (!ParseElement(stretch, at, cluster) || cluster.id != kCluster) return -1;
    const qsizetype to =
        cluster.size == kUnknownSize
            ? stretch.size()
            : qsizetype(std::min<quint64>(cluster.dataAt + cluster.size, quint64(stretch.size())));
    Element first;
    qsizetype at0 = cluster.dataAt;
    for (int n = 0; n < 3 && ParseElement(stretch, at0, first) && (first.id == kCrc32 || first.id == kVoid) &&
                    first.size < quint64(stretch.size());
         ++n)
        at0 = first.dataAt + qsizetype(first.size);
    if (!ParseElement(stretch, at0, first) || first.id != kTimecode) return -1;
    const qint64 base = qint64(std::min<quint64>(UnsignedOf(stretch, first), quint64(1) << 53));
    qint64 latest = base;
    const auto blockTime = [&](const Element& e) -> qint64 {
        const auto* p = reinterpret_cast<const uchar*>(stretch.constData()) + e.dataAt;
        quint64 track = 0;
        const int length = ReadVint(p, qsizetype(e.size), 8, track, false);
        if (length == 0 || qsizetype(e.size) < length + 2) return -1;
        return base + qint16(quint16(p[length] << 8 | p[length + 1]));
    };
    qsizetype next = first.dataAt + qsizetype(first.size);
    for (int n = 0; n < kMostChildren && next < to; ++n) {
        Element e;
        if (!ParseElement(stretch, next, e) || e.size == kUnknownSize) break;
        // The last block may be cut off at the end of what is there: its header is enough.
        if (e.id == kSimpleBlock && e.dataAt + 4 <= stretch.size()) {
            Element whole = e;
            whole.size = std::min<quint64>(e.size, quint64(stretch.size() - e.dataAt));
            latest = std::max(latest, blockTime(whole));
        } else if (e.id == kBlockGroup) {
            qint64 time = -1, duration = 0;
            Children(stretch, e.dataAt,
                     e.dataAt + qsizetype(std::min<quint64>(e.size, quint64(stretch.size()))),
                     [&](const Element& g) {
                         if (g.id == kBlock) time = blockTime(g);
                         if (g.id == kBlockDuration)
                             duration = qint64(std::min<quint64>(UnsignedOf(stretch, g), 1u << 30));
                     });
            if (time >= 0) latest = std::max(latest, time + duration);
        }
        if (e.size > quint64(stretch.size() - e.dataAt)) break;
        next = e.dataAt + qsizetype(e.size);
    }
    return latest;
}

// The end time of the last cluster, in timecode units, or -1.
qint64 LastClusterEnd(MediaBytes& bytes) {
    const qint64 start = std::max<qint64>(0, bytes.size() - kEndSearch);
    const QByteArray stretch = bytes.bytesAt(start, bytes.size() - start);
    for (qsizetype i = stretch.size() - 4; i >= 0; --i) {
        if (uchar(stretch[i]) != 0x1F || uchar(stretch[i + 1]) != 0x43 || uchar(stretch[i + 2]) != 0xB6 ||
            uchar(stretch[i + 3]) != 0x75)
            continue;
        const qint64 end = ClusterEnd(stretch, i);
        if (end >= 0) return end;
    }
    return -1;
}

} // namespace

MediaFacts ReadMatroskaFacts(MediaBytes& bytes) {
    MediaFacts facts;
    const QByteArray head = bytes.bytesAt(0, 64);
    Element ebml;
    if (!ParseElement(head, 0, ebml) || ebml.id != kEbml || ebml.size == kUnknownSize) return facts;
    qint64 at = ebml.dataAt + qint64(ebml.size);
    const auto headerAt = [&bytes](qint64 offset, Element& e) {
        const QByteArray h = bytes.bytesAt(offset, 12);
        if (!ParseElement(h, 0, e)) return false;
        e.dataAt += offset; // now within the content
        return true;
    };
    Element segment;
    if (!headerAt(at, segment) || segment.id != kSegment) return facts;
    const qint64 segmentEnd =
        segment.size == kUnknownSize || segment.size > quint64(bytes.size() - segment.dataAt)
            ? bytes.size()
            : segment.dataAt + qint64(segment.size);
    quint64 scale = 1000000;
    double duration = -1;
    quint64 longestFrame = 0;
    qint64 firstCluster = -1;
    at = segment.dataAt;
    for (int n = 0; n < kMostTopElements && at < segmentEnd; ++n) {
        Element e;
        if (!headerAt(at, e)) break;
        if (e.id == kCluster) {
            Element timecode;
            qint64 child = e.dataAt;
            for (int k = 0;
                 k < 3 && headerAt(child, timecode) && (timecode.id == kCrc32 || timecode.id == kVoid) &&
                 timecode.size < quint64(bytes.size());
                 ++k)
                child = timecode.dataAt + qint64(timecode.size);
            if (headerAt(child, timecode) && timecode.id == kTimecode && timecode.size <= 8) {
                const QByteArray value = bytes.bytesAt(timecode.dataAt, qint64(timecode.size));
                if (value.size() == qsizetype(timecode.size))
                    firstCluster = qint64(
                        std::min<quint64>(BigEndianAt(value.constData(), value.size()), quint64(1) << 53));
            }
            break; // what comes before the samples is all that is read
        }
        if (e.size == kUnknownSize) break;
        if (e.id == kInfo || e.id == kTracks) {
            const QByteArray data =
                bytes.bytesAt(e.dataAt, qint64(std::min<quint64>(e.size, kMostMasterRead)));
            if (e.id == kTracks) {
                ReadTracks(data, facts, longestFrame);
            } else {
                Children(data, 0, data.size(), [&](const Element& c) {
                    if (c.id == kTimecodeScale) scale = UnsignedOf(data, c);
                    if (c.id == kDuration) duration = FloatOf(data, c);
                });
            }
        }
        if (e.size > quint64(segmentEnd - e.dataAt)) break;
        at = e.dataAt + qint64(e.size);
    }
    if (scale == 0 || scale > 1000000000ull * 3600) return facts;
    double seconds = duration * double(scale) / 1e9;
    if (!(duration > 0)) {
        const qint64 end = LastClusterEnd(bytes);
        if (end < 0 || firstCluster < 0 || end < firstCluster) return facts;
        seconds = double(end - firstCluster) * double(scale) / 1e9 + double(longestFrame) / 1e9;
    }
    if (PlausibleDuration(seconds)) facts.durationSeconds = seconds;
    return facts;
}
