/*
 * Picks the header reader for a recognised type name and runs it over a fresh MediaBytes, so each
 * call has its own read bound. An unknown type, or a reader that throws a standard exception,
 * gives facts with nothing known.
 */
#include "media/MediaFacts.h"

#include "media/ContainerFacts.h"
#include "media/FileContent.h"

#include <cmath>
#include <exception>

MediaFacts ReadMediaFactsOf(qint64 size, const MediaBytes::Read& read, const QString& type) {
    MediaBytes bytes(size, read);
    try {
        if (type == QStringLiteral("MP3")) return ReadMp3Facts(bytes);
        if (type == QStringLiteral("AAC")) return ReadAdtsFacts(bytes);
        if (type == QStringLiteral("MP4") || type == QStringLiteral("M4A")) return ReadMp4Facts(bytes);
        if (type == QStringLiteral("WEBM") || type == QStringLiteral("MKV")) return ReadMatroskaFacts(bytes);
        if (type == QStringLiteral("OGG")) return ReadOggFacts(bytes);
        if (type == QStringLiteral("FLAC")) return ReadFlacFacts(bytes);
        if (type == QStringLiteral("WAV")) return ReadWavFacts(bytes);
        if (type == QStringLiteral("TS")) return ReadTransportFacts(bytes);
        if (type == QStringLiteral("FLV")) return ReadFlvFacts(bytes);
    } catch (const std::exception&) {
        // A body that fails to decode on the way, or memory: the facts stay unknown.
    }
    return {};
}

MediaFacts ReadMediaFacts(const ContentReader& reader, const QString& type) {
    return ReadMediaFactsOf(
        reader.size(),
        [&reader](qint64 offset, qint64 count, char* out) { return reader.readAt(offset, count, out); },
        type);
}

QString FormatDuration(const std::optional<double>& seconds) {
    // A missing, infinite, NaN or negative duration gives an empty cell.
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return {};
    // Seconds are rounded to the nearest whole before splitting: 187.4 gives 3:07, 3735 gives
    // 1:02:15, and 59.6 rounds up to 1:00.
    const qint64 whole = std::llround(*seconds);
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole / 60 % 60;
    const qint64 rest = whole % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}
