#include "media/ContainerFacts.h"

#include <algorithm>
#include <vector>

// MPEG transport streams (HLS segments and what is joined of them): the span of the presentation time
// stamps of the PES packets, from the earliest at the start to the latest at the end, for video plus the
// step before it (the last frame's own duration, as a player counts it); without time stamps, the span
// between the first and the last program clock reference of one PID. The program map says whether there is
// video and of which kind. Packets are read from both ends, a bounded number of each.
namespace {

constexpr qint64 kPacket = 188;
constexpr int kMostPacketsRead = 2048; // from each end
constexpr int kPacketsAtOnce = 64;
constexpr qint64 kMostStep = 90000; // a frame or an audio PES packet lasts less than a second
constexpr quint64 kClockWrap = quint64(1) << 33;

// The 90 kHz base of the PCR a packet carries; -1 when it carries none. pid is set to the packet's.
qint64 PcrOf(const uchar* p, int& pid) {
    if (p[0] != 0x47) return -1;
    pid = ((p[1] & 0x1F) << 8) | p[2];
    const bool adaptation = (p[3] & 0x20) != 0;
    if (!adaptation || p[4] < 7 || (p[5] & 0x10) == 0) return -1;
    return qint64(quint64(p[6]) << 25 | quint64(p[7]) << 17 | quint64(p[8]) << 9 | quint64(p[9]) << 1 |
                  (p[10] >> 7));
}

// The presentation time stamp of the PES packet a transport packet starts; -1 when it starts none or the
// PES packet has none.
qint64 PtsOf(const uchar* p) {
    if (p[0] != 0x47 || !(p[1] & 0x40) || !(p[3] & 0x10)) return -1;
    int at = 4;
    if (p[3] & 0x20) at += 1 + p[4];
    if (at + 14 > kPacket) return -1;
    const uchar* pes = p + at;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || !(pes[7] & 0x80)) return -1;
    const uchar* t = pes + 9;
    return qint64(quint64(t[0] & 0x0E) << 29 | quint64(t[1]) << 22 | quint64(t[2] & 0xFE) << 14 |
                  quint64(t[3]) << 7 | quint64(t[4]) >> 1);
}

// How far b is after a on the 33-bit clock that wraps around.
qint64 After(qint64 a, qint64 b) {
    const quint64 d = (quint64(b) + kClockWrap - quint64(a)) % kClockWrap;
    return d >= kClockWrap / 2 ? -qint64(kClockWrap - d) : qint64(d);
}

QString VideoCodec(int streamType) {
    switch (streamType) {
    case 0x01: return QStringLiteral("MPEG-1");
    case 0x02: return QStringLiteral("MPEG-2");
    case 0x10: return QStringLiteral("MPEG-4");
    case 0x1B: return QStringLiteral("H.264");
    case 0x24: return QStringLiteral("H.265");
    case 0x33: return QStringLiteral("H.266");
    case 0xEA: return QStringLiteral("VC-1");
    default: return {};
    }
}

// The payload of a packet that starts a section (after the pointer field), or empty.
QByteArray SectionOf(const uchar* p) {
    if (!(p[1] & 0x40)) return {};
    int at = 4;
    if (p[3] & 0x20) at += 1 + p[4];
    if (at >= kPacket) return {};
    at += 1 + p[at]; // the pointer field
    if (at >= kPacket) return {};
    return QByteArray(reinterpret_cast<const char*>(p) + at, int(kPacket) - at);
}

} // namespace

MediaFacts ReadTransportFacts(MediaBytes& bytes) {
    MediaFacts facts;
    const qint64 packets = bytes.size() / kPacket;
    if (packets < 2) return facts;
    const qint64 headPackets = std::min<qint64>(packets, kMostPacketsRead);
    QByteArray head;
    int clockPid = -1;
    qint64 first = -1;
    int pmtPid = -1;
    qint64 firstPts = -1;
    bool mapRead = false;
    std::vector<int> videoPids; // a video PES packet is one frame; an audio one holds several
    for (qint64 i = 0; i < headPackets; ++i) {
        if (i % kPacketsAtOnce == 0)
            head = bytes.bytesAt(i * kPacket, std::min<qint64>(kPacketsAtOnce, packets - i) * kPacket);
        if ((i % kPacketsAtOnce + 1) * kPacket > head.size()) break;
        const auto* p = reinterpret_cast<const uchar*>(head.constData()) + (i % kPacketsAtOnce) * kPacket;
        if (p[0] != 0x47) continue;
        int pid = 0;
        const qint64 pcr = PcrOf(p, pid);
        if (first < 0 && pcr >= 0) {
            first = pcr;
            clockPid = pid;
        }
        // The earliest time stamp among the first PES packets of each stream.
        if (const qint64 pts = PtsOf(p); pts >= 0 && (firstPts < 0 || After(firstPts, pts) < 0))
            firstPts = pts;
        pid = ((p[1] & 0x1F) << 8) | p[2];
        const QByteArray section = SectionOf(p);
        if (pid == 0 && pmtPid < 0 && section.size() >= 12 && uchar(section[0]) == 0x00) {
            // The first program's map PID.
            pmtPid = int(BigEndianAt(section.constData() + 10, 2) & 0x1FFF);
        } else if (pid == pmtPid && !mapRead && section.size() >= 12 && uchar(section[0]) == 0x02) {
            const int sectionEnd = std::min<int>(
                section.size() - 4, 3 + int(BigEndianAt(section.constData() + 1, 2) & 0xFFF) - 4);
            mapRead = true;
            int at = 12 + int(BigEndianAt(section.constData() + 10, 2) & 0xFFF);
            for (int n = 0; n < 64 && at + 5 <= sectionEnd; ++n) {
                const int type = uchar(section[at]);
                const QString codec = VideoCodec(type);
                if (!codec.isEmpty()) {
                    videoPids.push_back(int(BigEndianAt(section.constData() + at + 1, 2) & 0x1FFF));
                    if (!facts.hasVideo) facts.videoCodec = codec;
                    facts.hasVideo = true;
                }
                at += 5 + int(BigEndianAt(section.constData() + at + 3, 2) & 0xFFF);
            }
        }
        // Past the first stretch, reading on is only for what was not found yet.
        if (i % kPacketsAtOnce == kPacketsAtOnce - 1 && firstPts >= 0 && mapRead) break;
    }
    if (first < 0 && firstPts < 0) return facts;
    // Backwards from the last whole packet, a stretch at a time: the latest time stamps (the two latest of
    // each PID) and the last clock reference.
    struct Latest {
        int pid;
        qint64 last, before;
    };
    std::vector<Latest> latest;
    qint64 lastPcr = -1;
    bool enough = false;
    for (qint64 end = packets; end > 0 && packets - end < kMostPacketsRead && !enough;) {
        const qint64 start = std::max<qint64>(0, end - kPacketsAtOnce);
        const QByteArray tail = bytes.bytesAt(start * kPacket, (end - start) * kPacket);
        if (tail.size() != (end - start) * kPacket) break;
        for (qint64 i = end - start - 1; i >= 0; --i) {
            const auto* p = reinterpret_cast<const uchar*>(tail.constData()) + i * kPacket;
            int pid = 0;
            const qint64 pcr = PcrOf(p, pid);
            if (pcr >= 0 && pid == clockPid && lastPcr < 0) lastPcr = pcr;
            const qint64 pts = PtsOf(p);
            if (pts < 0 || firstPts < 0) continue;
            pid = ((p[1] & 0x1F) << 8) | p[2];
            auto it =
                std::find_if(latest.begin(), latest.end(), [pid](const Latest& l) { return l.pid == pid; });
            if (it == latest.end()) {
                if (latest.size() < 16) latest.push_back({pid, pts, -1});
                continue;
            }
            // Frames may be stored out of their order (B-frames): the two latest times, whatever the order.
            if (After(it->last, pts) > 0) {
                it->before = it->last;
                it->last = pts;
            } else if (it->before < 0 || After(it->before, pts) > 0) {
                it->before = pts;
            }
        }
        enough = lastPcr >= 0 && !latest.empty() &&
                 std::all_of(latest.begin(), latest.end(), [](const Latest& l) { return l.before >= 0; });
        end = start;
    }
    double seconds = -1;
    for (const Latest& l : latest) {
        const bool video = std::find(videoPids.begin(), videoPids.end(), l.pid) != videoPids.end();
        const qint64 step = video && l.before >= 0 ? After(l.before, l.last) : 0;
        const qint64 end = After(firstPts, l.last) + (step > 0 && step < kMostStep ? step : 0);
        seconds = std::max(seconds, double(end) / 90000.0);
    }
    if (seconds < 0 && first >= 0 && lastPcr >= 0) seconds = double(After(first, lastPcr)) / 90000.0;
    if (PlausibleDuration(seconds)) facts.durationSeconds = seconds;
    return facts;
}
