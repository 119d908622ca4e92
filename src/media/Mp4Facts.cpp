#include "media/ContainerFacts.h"

#include <algorithm>
#include <vector>

// ISO media (MP4, M4A): the movie header's duration ("mvhd"); for a fragmented file whose header says 0,
// the fragments' own ("mehd" in "mvex", else each track's samples' durations in the "moof" boxes, from
// "tfdt", "tfhd", "trun" and the defaults in "trex"). Video: the first track whose handler is "vide",
// its sample entry's format and size ("stsd"), else the track header's ("tkhd").
namespace {

constexpr int kMostChildren = 256;  // boxes in one container
constexpr int kMostTopBoxes = 4096; // top-level boxes: a fragmented file has two per fragment
constexpr int kMostDepth = 6;
constexpr qint64 kMostLeaf = 256;           // bytes of a header box (mvhd, tkhd, mdhd, hdlr, stsd's start)
constexpr qint64 kMostFragment = 64 * 1024; // bytes of one "moof"

struct Box {
    QByteArray type;
    qint64 start = 0;
    qint64 dataAt = 0;
    qint64 end = 0;
};

// The box at `at` of content that ends at `limit`; false when there is none whole in the header's eyes.
bool BoxAt(MediaBytes& bytes, qint64 at, qint64 limit, Box& box) {
    char header[16];
    if (at + 8 > limit || !bytes.readAt(at, 8, header)) return false;
    quint64 length = BigEndianAt(header, 4);
    box.type = QByteArray(header + 4, 4);
    box.start = at;
    box.dataAt = at + 8;
    if (length == 1) {
        if (at + 16 > limit || !bytes.readAt(at + 8, 8, header + 8)) return false;
        length = BigEndianAt(header + 8, 8);
        box.dataAt = at + 16;
    } else if (length == 0) {
        length = quint64(limit - at);
    }
    if (length < quint64(box.dataAt - at)) return false;
    // A box cut short (a partial medium) is read as far as it goes.
    box.end = length > quint64(limit - at) ? limit : at + qint64(length);
    return true;
}

struct Track {
    quint32 id = 0;
    quint32 timescale = 0;
    quint32 defaultDuration = 0; // from "trex"
    bool video = false;
    int width = 0, height = 0;
    QByteArray format;
    // What the fragments say, in the track's timescale.
    bool started = false;
    quint64 first = 0, cursor = 0, end = 0;
};

struct Movie {
    quint32 timescale = 0;
    quint64 duration = 0;
    quint64 fragmentDuration = 0; // "mehd"
    std::vector<Track> tracks;
    Track* track(quint32 id) {
        for (Track& t : tracks)
            if (t.id == id) return &t;
        return nullptr;
    }
};

QByteArray Leaf(MediaBytes& bytes, const Box& box) {
    return bytes.bytesAt(box.dataAt, std::min(box.end - box.dataAt, kMostLeaf));
}

// version 0 and 1 full boxes: a 32-bit field in one is a 64-bit field in the other.
quint64 Field(const QByteArray& data, qsizetype at0, qsizetype at1, bool wide) {
    const qsizetype at = data.size() > 0 && data[0] == 1 ? at1 : at0;
    const int width = data.size() > 0 && data[0] == 1 && wide ? 8 : 4;
    if (at + width > data.size()) return 0;
    return BigEndianAt(data.constData() + at, width);
}

QString CodecName(const QByteArray& format) {
    static const struct {
        const char* format;
        const char* name;
    } kNames[] = {{"avc1", "H.264"}, {"avc3", "H.264"},  {"hvc1", "H.265"},
                  {"hev1", "H.265"}, {"av01", "AV1"},    {"vp09", "VP9"},
                  {"vp08", "VP8"},   {"mp4v", "MPEG-4"}, {"s263", "H.263"}};
    for (const auto& known : kNames)
        if (format == known.format) return QString::fromLatin1(known.name);
    for (const char c : format)
        if (c < 0x20 || c > 0x7E) return {};
    return QString::fromLatin1(format).trimmed().toUpper();
}

template <typename Visit> void Children(MediaBytes& bytes, qint64 from, qint64 to, int most, Visit visit) {
    qint64 at = from;
    Box box;
    for (int n = 0; n < most && BoxAt(bytes, at, to, box); ++n) {
        if (!visit(box)) return;
        at = box.end;
    }
}

void ReadTrack(MediaBytes& bytes, const Box& trak, Movie& movie) {
    Track track;
    // trak > mdia > minf > stbl > stsd, with tkhd, mdhd and hdlr on the way.
    const auto walk = [&](auto& self, const Box& parent, int depth) -> void {
        if (depth > kMostDepth) return;
        Children(bytes, parent.dataAt, parent.end, kMostChildren, [&](const Box& box) {
            if (box.type == "mdia" || box.type == "minf" || box.type == "stbl") {
                self(self, box, depth + 1);
            } else if (box.type == "tkhd") {
                const QByteArray d = Leaf(bytes, box);
                track.id = quint32(Field(d, 12, 20, false));
                const qsizetype size = d.size() > 0 && d[0] == 1 ? 88 : 76;
                if (d.size() >= size + 8) {
                    track.width = int(BigEndianAt(d.constData() + size, 4) >> 16);
                    track.height = int(BigEndianAt(d.constData() + size + 4, 4) >> 16);
                }
            } else if (box.type == "mdhd") {
                track.timescale = quint32(Field(Leaf(bytes, box), 12, 20, false));
            } else if (box.type == "hdlr") {
                track.video = Leaf(bytes, box).mid(8, 4) == "vide";
            } else if (box.type == "stsd") {
                // version and flags, the entry count, then the first entry: its size and format; a visual
                // entry has its width and height 24 bytes into its data.
                const QByteArray d = Leaf(bytes, box);
                if (d.size() >= 16) track.format = d.mid(12, 4);
                if (d.size() >= 16 + 28) {
                    const int width = int(BigEndianAt(d.constData() + 16 + 24, 2));
                    const int height = int(BigEndianAt(d.constData() + 16 + 26, 2));
                    if (width > 0 && height > 0) {
                        track.width = width;
                        track.height = height;
                    }
                }
            }
            return true;
        });
    };
    walk(walk, trak, 0);
    movie.tracks.push_back(track);
}

void ReadMovie(MediaBytes& bytes, const Box& moov, Movie& movie) {
    Children(bytes, moov.dataAt, moov.end, kMostChildren, [&](const Box& box) {
        if (box.type == "mvhd") {
            const QByteArray d = Leaf(bytes, box);
            movie.timescale = quint32(Field(d, 12, 20, false));
            movie.duration = Field(d, 16, 24, true);
        } else if (box.type == "trak") {
            ReadTrack(bytes, box, movie);
        } else if (box.type == "mvex") {
            Children(bytes, box.dataAt, box.end, kMostChildren, [&](const Box& child) {
                const QByteArray d = Leaf(bytes, child);
                if (child.type == "mehd") movie.fragmentDuration = Field(d, 4, 4, true);
                if (child.type == "trex") {
                    if (Track* t = movie.track(quint32(Field(d, 4, 4, false))))
                        t->defaultDuration = quint32(Field(d, 12, 12, false));
                }
                return true;
            });
        }
        return true;
    });
}

// One fragment: each "traf"'s track moves on by its samples' durations.
void ReadFragment(MediaBytes& bytes, const Box& moof, Movie& movie) {
    const QByteArray data = bytes.bytesAt(moof.dataAt, std::min(moof.end - moof.dataAt, kMostFragment));
    const auto boxes = [&data](qsizetype from, qsizetype to, auto visit) {
        qsizetype at = from;
        to = std::min(to, data.size());
        for (int n = 0; n < kMostChildren && at + 8 <= to; ++n) {
            const quint64 length = BigEndianAt(data.constData() + at, 4);
            if (length < 8 || length > quint64(to - at)) return;
            visit(data.mid(at + 4, 4), at + 8, at + qsizetype(length));
            at += qsizetype(length);
        }
    };
    boxes(0, data.size(), [&](const QByteArray& type, qsizetype from, qsizetype to) {
        if (type != "traf") return;
        Track* track = nullptr;
        quint32 defaultDuration = 0;
        boxes(from, to, [&](const QByteArray& child, qsizetype at, qsizetype end) {
            const QByteArray d = data.mid(at, end - at);
            if (d.size() < 8) return;
            const quint32 flags = quint32(BigEndianAt(d.constData(), 4)) & 0xFFFFFF;
            if (child == "tfhd") {
                track = movie.track(quint32(BigEndianAt(d.constData() + 4, 4)));
                if (!track) return;
                defaultDuration = track->defaultDuration;
                qsizetype field = 8 + ((flags & 0x01) ? 8 : 0) + ((flags & 0x02) ? 4 : 0);
                if ((flags & 0x08) && field + 4 <= d.size())
                    defaultDuration = quint32(BigEndianAt(d.constData() + field, 4));
            } else if (child == "tfdt" && track) {
                const quint64 time = Field(d, 4, 4, true);
                if (!track->started) track->first = time;
                track->started = true;
                track->cursor = time;
            } else if (child == "trun" && track) {
                const quint64 count = BigEndianAt(d.constData() + 4, 4);
                qsizetype at = 8 + ((flags & 0x01) ? 4 : 0) + ((flags & 0x04) ? 4 : 0);
                const int fields = ((flags & 0x100) ? 1 : 0) + ((flags & 0x200) ? 1 : 0) +
                                   ((flags & 0x400) ? 1 : 0) + ((flags & 0x800) ? 1 : 0);
                quint64 sum = 0;
                if (flags & 0x100) {
                    for (quint64 i = 0; i < count && at + 4 <= d.size(); ++i, at += 4 * fields)
                        sum += BigEndianAt(d.constData() + at, 4);
                } else {
                    sum = count * defaultDuration;
                }
                if (!track->started) track->first = track->cursor;
                track->started = true;
                track->cursor += sum;
                track->end = std::max(track->end, track->cursor);
            }
        });
    });
}

} // namespace

MediaFacts ReadMp4Facts(MediaBytes& bytes) {
    MediaFacts facts;
    Movie movie;
    bool fragments = false;
    qint64 at = 0, readUpTo = 0;
    Box box;
    for (int n = 0; n < kMostTopBoxes && BoxAt(bytes, at, bytes.size(), box); ++n) {
        if (box.type == "moov" && movie.timescale == 0) ReadMovie(bytes, box, movie);
        // Only a file whose header does not say its duration has its fragments read.
        const bool known = movie.timescale > 0 && (movie.duration > 0 || movie.fragmentDuration > 0);
        if (box.type == "moof" && movie.timescale > 0 && !known) {
            ReadFragment(bytes, box, movie);
            fragments = true;
        }
        if (known && box.type == "mdat") break; // no need to look past the samples
        at = readUpTo = box.end;
        if (bytes.exhausted()) break;
    }
    for (const Track& t : movie.tracks) {
        if (!t.video) continue;
        facts.hasVideo = true;
        facts.width = std::clamp(t.width, 0, 1 << 16);
        facts.height = std::clamp(t.height, 0, 1 << 16);
        facts.videoCodec = CodecName(t.format);
        break;
    }
    if (movie.timescale == 0) return facts;
    double seconds = 0;
    if (movie.duration > 0 && movie.duration != ~0ull && movie.duration != 0xFFFFFFFFull) {
        seconds = double(movie.duration) / movie.timescale;
    } else if (movie.fragmentDuration > 0) {
        seconds = double(movie.fragmentDuration) / movie.timescale;
    } else if (fragments) {
        for (const Track& t : movie.tracks)
            if (t.timescale > 0 && t.end > t.first)
                seconds = std::max(seconds, double(t.end - t.first) / t.timescale);
        // Cut by the bounds: the rest is taken to be like what was read.
        if (readUpTo > 0 && readUpTo < bytes.size()) seconds *= double(bytes.size()) / double(readUpTo);
    }
    if (PlausibleDuration(seconds)) facts.durationSeconds = seconds;
    return facts;
}
