#include "media/ContainerFacts.h"

// FLAC: the STREAMINFO block that follows "fLaC" gives the sample rate and the total count of samples
// (0 when the encoder did not know it).
MediaFacts ReadFlacFacts(MediaBytes& bytes) {
    MediaFacts facts;
    char head[4 + 4 + 34];
    if (!bytes.readAt(0, sizeof head, head) || QByteArray(head, 4) != "fLaC") return facts;
    const auto* block = reinterpret_cast<const uchar*>(head + 4);
    if ((block[0] & 0x7F) != 0 || BigEndianAt(head + 5, 3) < 34) return facts; // STREAMINFO comes first
    const char* info = head + 8;
    const quint64 packed = BigEndianAt(info + 10, 8); // rate 20, channels 3, bits 5, samples 36
    const quint64 rate = packed >> 44;
    const quint64 samples = packed & 0xFFFFFFFFFull;
    if (rate == 0 || samples == 0) return facts;
    const double seconds = double(samples) / double(rate);
    if (PlausibleDuration(seconds)) facts.durationSeconds = seconds;
    return facts;
}
