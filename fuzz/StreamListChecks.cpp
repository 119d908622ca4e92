#include "FuzzChecks.h"

#include "media/DashManifest.h"
#include "media/HlsPlaylist.h"
#include "media/StreamAddress.h"

namespace {
// Far fewer characters than the real budget, so that a short input can spend it all.
constexpr qint64 kSmallBudget = 4096;
} // namespace

QString CheckStreamListsInput(QByteArrayView data) {
    const QByteArray bytes = data.toByteArray();
    const QString base = QStringLiteral("https://h.example/a/b/list?x=1");
    const HlsPlaylist list = ParseHlsPlaylist(bytes, base);
    if (list.segmentLines > HlsPlaylist::kMaxSegments) return QStringLiteral("playlist past its limit");
    if (list.media && list.segmentLines == 0) return QStringLiteral("a media playlist without segments");
    // The segments handed over one at a time: as many as the lines read, and none longer than a cached
    // address can be once resolved; a budget cuts the list, never lets it run past.
    int visited = 0;
    const HlsPlaylist read = ParseHlsPlaylist(bytes, base, [&](const QString& address) {
        ++visited;
        return address.size() <= 4 * ExpansionBudget::kLongestAddress + base.size();
    });
    if (visited != read.segmentLines || read.media != list.media)
        return QStringLiteral("segments visited unlike read");
    ExpansionBudget budget;
    qint64 spentLines = 0;
    const HlsPlaylist cut = ParseHlsPlaylist(
        bytes, base, [&](const QString&) { return ++spentLines < 1000000; }, &budget);
    if (cut.segmentLines > read.segmentLines) return QStringLiteral("a budget that added segments");
    if (budget.spent() && !cut.truncated)
        return QStringLiteral("a spent budget that did not cut the playlist");

    const DashManifest manifest = ParseDashManifest(bytes, base);
    if (manifest.representations.size() > size_t(DashManifest::kMaxRepresentations))
        return QStringLiteral("manifest past its representations' limit");
    for (const DashRepresentation& r : manifest.representations) {
        if (r.count > DashManifest::kMaxSegments) return QStringLiteral("representation past its limit");
        if (r.count == 0) return QStringLiteral("a representation without segments");
        if (!r.listMedia.isEmpty() && r.listMedia.size() != r.count)
            return QStringLiteral("a segment list counted wrong");
        // Addresses made on demand, at both ends and past them; a small budget stops them.
        const qint64 last = r.countKnown() ? r.count - 1 : 3;
        for (const qint64 k : {qint64(0), last / 2, last}) {
            if (DashSegmentAddress(r, k).size() > 4 * ExpansionBudget::kLongestAddress + r.base.size() * 3)
                return QStringLiteral("a segment address longer than any cached one");
        }
        if (r.countKnown() && !DashSegmentAddress(r, r.count).isEmpty())
            return QStringLiteral("a segment past the count");
        ExpansionBudget small;
        small.spend(ExpansionBudget::kCharacters - kSmallBudget);
        qint64 made = 0;
        for (qint64 k = 0; k <= last && !small.spent(); ++k) {
            DashSegmentAddress(r, k, &small);
            ++made;
        }
        if (small.spent() && !DashSegmentAddress(r, 0, &small).isEmpty())
            return QStringLiteral("an address made from a spent budget");
        if (made > kSmallBudget + 1) return QStringLiteral("more addresses than the budget pays for");
    }
    const QString address = QString::fromUtf8(bytes);
    const SliceAddress slice = ParseSliceAddress(address);
    if (slice.ranged && (slice.start < 0 || (slice.end != -1 && slice.end < slice.start)))
        return QStringLiteral("a byte range that is none");
    if (slice.key.size() > address.size()) return QStringLiteral("a slice key longer than its address");
    const NumberedAddress numbered = ParseNumberedAddress(address);
    if (numbered.number >= 0 && (!numbered.key.contains(u'#') || numbered.key.size() > address.size() + 1))
        return QStringLiteral("a numbered key without its mark");
    if (numbered.number >= 0 && CommonSegmentAddress(numbered.key).size() > numbered.key.size())
        return QStringLiteral("a common address longer than its key");
    return {};
}
