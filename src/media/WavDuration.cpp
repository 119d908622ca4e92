#include "media/ContainerFacts.h"

#include <algorithm>

// WAV: the "data" chunk's size over the "fmt " chunk's byte rate. A size written before the length was
// known (0 or all ones, as streaming writers leave it) or larger than the file counts as far as the file
// goes.
namespace {
constexpr int kMostChunks = 64;
}

MediaFacts ReadWavFacts(MediaBytes& bytes) {
    MediaFacts facts;
    char riff[12];
    if (!bytes.readAt(0, 12, riff) || QByteArray(riff, 4) != "RIFF" || QByteArray(riff + 8, 4) != "WAVE")
        return facts;
    quint64 byteRate = 0;
    qint64 at = 12;
    for (int n = 0; n < kMostChunks && at + 8 <= bytes.size(); ++n) {
        char chunk[16];
        if (!bytes.readAt(at, 8, chunk)) return facts;
        const QByteArray id(chunk, 4);
        const qint64 size = qint64(LittleEndianAt(chunk + 4, 4));
        if (id == "fmt " && size >= 16 && bytes.readAt(at + 8, 16, chunk)) {
            byteRate = LittleEndianAt(chunk + 8, 4);
        } else if (id == "data") {
            if (byteRate == 0) return facts; // no format before the samples, or a zero rate
            const qint64 there = bytes.size() - (at + 8);
            const qint64 data = size == 0 || size == 0xFFFFFFFF ? there : std::min(size, there);
            const double seconds = double(data) / double(byteRate);
            if (PlausibleDuration(seconds)) facts.durationSeconds = seconds;
            return facts;
        }
        at += 8 + size + (size & 1);
    }
    return facts;
}
