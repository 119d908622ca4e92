/*
 * Runs the media facts readers on the input as one type's content through a read callback that
 * checks every request against the content and counts the bytes handed out, then checks the facts
 * read: duration, picture size, the tie between picture and video, and the codec name. The same
 * content is then taken as a cache key, and each site derived from it must have neither a slash
 * nor a blank.
 */
#include "FuzzChecks.h"

#include "cache/CacheEntry.h"
#include "media/MediaBytes.h"
#include "media/MediaFacts.h"

#include <cmath>
#include <cstring>

namespace {
const char* const kTypes[] = {"MP3", "AAC", "MP4", "M4A", "WEBM", "MKV", "OGG", "FLAC", "WAV", "TS", "FLV"};
} // namespace

QString CheckMediaFactsInput(QByteArrayView data) {
    if (data.isEmpty()) return {};
    // The first byte picks the type by remainder, so any byte value names one: with eleven types,
    // byte 12 gives index 1, "AAC". The remaining bytes are the content.
    const QString type = QString::fromLatin1(kTypes[uchar(data[0]) % std::size(kTypes)]);
    const QByteArray content = data.sliced(1).toByteArray();
    qint64 asked = 0;
    bool outside = false;
    const auto read = [&](qint64 offset, qint64 count, char* out) {
        // Written as count > size - offset so that offset + count is never computed. A read of
        // zero bytes at the very end is allowed.
        if (offset < 0 || count < 0 || offset > content.size() || count > content.size() - offset) {
            outside = true;
            return false;
        }
        asked += count;
        std::memcpy(out, content.constData() + offset, size_t(count));
        return true;
    };
    const MediaFacts facts = ReadMediaFactsOf(content.size(), read, type);
    // The flag stays set once any read strayed, even if the reader went on and returned facts.
    if (outside) return QStringLiteral("a read outside the content");
    if (asked > MediaBytes::kMostBytes) return QStringLiteral("%1 bytes read, past the bound").arg(asked);
    if (facts.durationSeconds && (!std::isfinite(*facts.durationSeconds) || *facts.durationSeconds <= 0 ||
                                  *facts.durationSeconds > kLongestDuration))
        return QStringLiteral("a duration no medium has: %1").arg(*facts.durationSeconds);
    if (facts.width < 0 || facts.height < 0 || facts.width > 65536 || facts.height > 65536)
        return QStringLiteral("a picture size out of range");
    // Without video, width, height and codec must all be zero or empty.
    if (!facts.hasVideo && (facts.width || facts.height || !facts.videoCodec.isEmpty()))
        return QStringLiteral("a picture without video");
    if (facts.videoCodec.size() > 64) return QStringLiteral("a codec name past its limit");
    for (const QChar c : facts.videoCodec)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return QStringLiteral("a codec name that is not plain text");
    FormatDuration(facts.durationSeconds);
    // The same bytes as a cache key: a site is a host, never a path or words.
    for (const QString& site : {ChromiumKeySite(content), FirefoxKeySite(content)})
        if (site.contains(u'/') || site.contains(u' '))
            return QStringLiteral("a site that is no host: ") + site;
    return {};
}
