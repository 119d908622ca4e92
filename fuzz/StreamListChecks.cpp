/*
 * Parses the same bytes against a fixed base address four ways: as an HLS playlist, as a DASH
 * manifest, as a slice address and as a numbered segment address. Each result is checked against
 * its limits and shape, and the first broken property is returned. Taking the bytes as UTF-8 for
 * the two addresses lets any input reach them.
 */
#include "FuzzChecks.h"

#include "media/DashManifest.h"
#include "media/HlsPlaylist.h"
#include "media/StreamAddress.h"

QString CheckStreamListsInput(QByteArrayView data) {
    const QByteArray bytes = data.toByteArray();
    const QString base = QStringLiteral("https://h.example/a/b/list?x=1");
    const HlsPlaylist list = ParseHlsPlaylist(bytes, base);
    if (list.segments.size() > HlsPlaylist::kMaxSegments) return QStringLiteral("playlist past its limit");
    // A playlist parsed as a media one must have kept at least one segment.
    if (list.media && list.segments.isEmpty()) return QStringLiteral("a media playlist without segments");
    for (const QString& segment : list.segments) {
        if (segment.isEmpty()) return QStringLiteral("an empty segment address");
    }
    const DashManifest manifest = ParseDashManifest(bytes, base);
    if (manifest.representations.size() > size_t(DashManifest::kMaxRepresentations))
        return QStringLiteral("manifest past its representations' limit");
    for (const DashRepresentation& r : manifest.representations) {
        if (r.segments.size() > DashManifest::kMaxSegments)
            return QStringLiteral("representation past its limit");
        // A representation whose count is unknown must list no segments.
        if (!r.countKnown && !r.segments.isEmpty())
            return QStringLiteral("segments listed of an unknown count");
        if (!r.countKnown) DashSegmentAddress(r, 3);
    }
    const QString address = QString::fromUtf8(bytes);
    const SliceAddress slice = ParseSliceAddress(address);
    // A ranged slice needs a start of zero or more. Its end is either -1, an open range, or at
    // least the start.
    if (slice.ranged && (slice.start < 0 || (slice.end != -1 && slice.end < slice.start)))
        return QStringLiteral("a byte range that is none");
    if (slice.key.size() > address.size()) return QStringLiteral("a slice key longer than its address");
    const NumberedAddress numbered = ParseNumberedAddress(address);
    // Only a parsed number (zero or more) is checked. Its key must carry '#' and be at most one
    // character longer than the address.
    if (numbered.number >= 0 && (!numbered.key.contains(u'#') || numbered.key.size() > address.size() + 1))
        return QStringLiteral("a numbered key without its mark");
    // The common form of a numbered key must be no longer than the key.
    if (numbered.number >= 0 && CommonSegmentAddress(numbered.key).size() > numbered.key.size())
        return QStringLiteral("a common address longer than its key");
    return {};
}
