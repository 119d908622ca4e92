#include "media/ContainerFacts.h"

#include <array>

// AAC in ADTS frames: each frame header gives its length, its sample rate and its count of 1024-sample
// blocks. The frames are walked as far as the bounds allow, the rest estimated from the bytes walked.
namespace {

constexpr int kMostFrames = 20000;
constexpr qint64 kMostWalked = 256 * 1024;
constexpr int kHeaderSize = 7;

struct Frame {
    int length = 0;
    int rate = 0;
    int samples = 0;
};

bool FrameAt(MediaBytes& bytes, qint64 at, Frame& f) {
    char h[kHeaderSize];
    if (!bytes.readNear(at, kHeaderSize, h)) return false;
    const auto* u = reinterpret_cast<const uchar*>(h);
    if (u[0] != 0xFF || (u[1] & 0xF6) != 0xF0) return false;
    static constexpr std::array<int, 13> kRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                22050, 16000, 12000, 11025, 8000,  7350};
    const int rateIndex = (u[2] >> 2) & 15;
    if (rateIndex >= int(kRates.size())) return false;
    f.rate = kRates[size_t(rateIndex)];
    f.length = ((u[3] & 3) << 11) | (u[4] << 3) | (u[5] >> 5);
    f.samples = ((u[6] & 3) + 1) * 1024;
    return f.length >= kHeaderSize;
}

} // namespace

MediaFacts ReadAdtsFacts(MediaBytes& bytes) {
    MediaFacts facts;
    Frame first;
    if (!FrameAt(bytes, 0, first)) return facts;
    const qint64 end = bytes.size();
    qint64 at = 0;
    qint64 samples = 0;
    int frames = 0;
    Frame f;
    while (at < end && frames < kMostFrames && at < kMostWalked && FrameAt(bytes, at, f) &&
           f.rate == first.rate) {
        samples += f.samples;
        at += f.length;
        ++frames;
    }
    if (frames == 0 || at <= 0) return facts;
    double seconds = double(samples) / first.rate;
    if (at < end) seconds *= double(end) / double(at);
    if (PlausibleDuration(seconds)) facts.durationSeconds = seconds;
    return facts;
}
