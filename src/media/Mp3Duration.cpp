#include "media/ContainerFacts.h"

#include <array>

// MPEG audio (MP3; layers I and II are read alike): the frame count of a Xing/Info or VBRI header in the
// first frame; else a file whose first frames share one bit rate is taken as of constant rate; else the
// frames are walked, as far as the bounds allow, and the rest is estimated from the bytes walked.
namespace {

constexpr qint64 kSyncSearch = 16 * 1024;  // where the first frame may start after the tags
constexpr int kMostTags = 4;               // ID3v2 tags in a row before the audio
constexpr int kConstantRateFrames = 32;    // frames of one bit rate that make a constant-rate file
constexpr int kMostFrames = 20000;         // frames walked at most
constexpr qint64 kMostWalked = 256 * 1024; // bytes walked at most

struct Frame {
    int length = 0;
    int samples = 0;
    int rate = 0;
    int bitrate = 0; // bits per second
    int sideInfo = 0;
    int layer = 0;
};

bool ParseHeader(quint32 h, Frame& f) {
    if ((h & 0xFFE00000u) != 0xFFE00000u) return false;
    const int version = int((h >> 19) & 3); // 0: 2.5, 2: 2, 3: 1
    const int layerBits = int((h >> 17) & 3);
    const int bitrateIndex = int((h >> 12) & 15);
    const int rateIndex = int((h >> 10) & 3);
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    static constexpr std::array<std::array<int, 15>, 5> kBitrates{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 layers II, III
    }};
    static constexpr std::array<int, 3> kRates{44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    f.layer = 4 - layerBits;
    const int table = mpeg1 ? f.layer - 1 : (f.layer == 1 ? 3 : 4);
    f.bitrate = kBitrates[size_t(table)][size_t(bitrateIndex)] * 1000;
    f.rate = kRates[size_t(rateIndex)] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    const int padding = int((h >> 9) & 1);
    const bool mono = ((h >> 6) & 3) == 3;
    if (f.layer == 1) {
        f.samples = 384;
        f.length = (12 * f.bitrate / f.rate + padding) * 4;
    } else if (f.layer == 2 || mpeg1) {
        f.samples = 1152;
        f.length = 144 * f.bitrate / f.rate + padding;
    } else {
        f.samples = 576;
        f.length = 72 * f.bitrate / f.rate + padding;
    }
    f.sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return f.length >= 4;
}

bool FrameAt(MediaBytes& bytes, qint64 at, Frame& f) {
    char h[4];
    return bytes.readNear(at, 4, h) && ParseHeader(quint32(BigEndianAt(h, 4)), f);
}

// Where the audio starts: after the ID3v2 tags, at the first frame header followed by another one (or
// by the end).
qint64 FirstFrame(MediaBytes& bytes) {
    qint64 at = 0;
    for (int i = 0; i < kMostTags; ++i) {
        char tag[10];
        if (!bytes.readAt(at, 10, tag) || QByteArray(tag, 3) != "ID3") break;
        const quint32 size = (quint32(uchar(tag[6]) & 0x7F) << 21) | (quint32(uchar(tag[7]) & 0x7F) << 14) |
                             (quint32(uchar(tag[8]) & 0x7F) << 7) | quint32(uchar(tag[9]) & 0x7F);
        at += 10 + qint64(size) + ((uchar(tag[5]) & 0x10) ? 10 : 0);
    }
    const auto followed = [&bytes](qint64 start, const Frame& f) {
        const qint64 next = start + f.length;
        Frame g;
        return next >= bytes.size() || (FrameAt(bytes, next, g) && g.rate == f.rate && g.layer == f.layer);
    };
    Frame f;
    if (FrameAt(bytes, at, f) && followed(at, f)) return at; // mostly the audio follows the tags at once
    const QByteArray area = bytes.bytesAt(at, kSyncSearch);
    for (qsizetype i = 0; i + 4 <= area.size(); ++i) {
        if (uchar(area[i]) != 0xFF) continue;
        if (ParseHeader(quint32(BigEndianAt(area.constData() + i, 4)), f) && followed(at + i, f))
            return at + i;
    }
    return -1;
}

// The frame count a Xing/Info or VBRI header in the first frame gives; 0 when there is none.
quint32 HeaderFrameCount(MediaBytes& bytes, qint64 first, const Frame& f) {
    char xing[12];
    if (bytes.readAt(first + 4 + f.sideInfo, 12, xing)) {
        const QByteArray id(xing, 4);
        if ((id == "Xing" || id == "Info") && (BigEndianAt(xing + 4, 4) & 1))
            return quint32(BigEndianAt(xing + 8, 4));
    }
    char vbri[18];
    if (bytes.readAt(first + 4 + 32, 18, vbri) && QByteArray(vbri, 4) == "VBRI")
        return quint32(BigEndianAt(vbri + 14, 4));
    return 0;
}

} // namespace

MediaFacts ReadMp3Facts(MediaBytes& bytes) {
    MediaFacts facts;
    const qint64 first = FirstFrame(bytes);
    Frame f;
    if (first < 0 || !FrameAt(bytes, first, f)) return facts;
    qint64 end = bytes.size();
    char tag[3];
    if (end - first > 128 && bytes.readAt(end - 128, 3, tag) && QByteArray(tag, 3) == "TAG") end -= 128;

    const auto give = [&facts](double seconds) {
        if (PlausibleDuration(seconds)) facts.durationSeconds = seconds;
        return facts;
    };
    if (const quint32 frames = HeaderFrameCount(bytes, first, f); frames > 0)
        return give(double(frames) * f.samples / f.rate);

    // The walk: exact when it reaches the end; cut by its bounds, the rest is taken to be like what was
    // walked.
    qint64 at = first;
    qint64 samples = 0;
    int frames = 0;
    bool oneRate = true;
    Frame g;
    while (at < end && frames < kMostFrames && at - first < kMostWalked && FrameAt(bytes, at, g)) {
        if (g.rate != f.rate) break;
        oneRate = oneRate && g.bitrate == f.bitrate;
        samples += g.samples;
        at += g.length;
        ++frames;
        if (oneRate && frames == kConstantRateFrames && at < end)
            return give(double(end - first) * 8 / f.bitrate);
    }
    if (frames == 0) return facts;
    const double walked = double(samples) / f.rate;
    if (at >= end) return give(walked);
    return give(walked * double(end - first) / double(at - first));
}
