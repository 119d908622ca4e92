/*
 * Builds a MediumLayout, whose extents map medium offsets to stored bytes in pieces, for a plain
 * file, a cache entry's body or a sparse entry's ranges. From those extents it answers how much is
 * stored and whether the medium is complete. Sparse ranges pass through PlaceRanges so that
 * prefixSize and whole see sorted, non-overlapping extents.
 */
#include "media/Medium.h"

#include "base/FileNameCodec.h"
#include "cache/SparseEntry.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

qint64 MediumLayout::storedSize() const {
    qint64 sum = 0;
    for (const MediumExtent& e : extents)
        sum += e.length;
    return sum;
}

qint64 MediumLayout::prefixSize() const {
    qint64 end = 0;
    for (const MediumExtent& e : extents) {
        // Stops at the first gap: extents 0–100, 100–150 and 200–250 give 150.
        if (e.offset != end) break;
        end += e.length;
    }
    return end;
}

bool MediumLayout::whole() const {
    if (damaged || endUnknown || missingPieces > 0) return false;
    const qint64 prefix = prefixSize();
    // A prefix shorter than the stored bytes means some extent lies beyond a gap.
    if (prefix != storedSize()) return false;
    if (totalSize >= 0) return prefix == totalSize;
    return !sparse;
}

int MediumLayout::percentStored() const {
    // A joined stream without a total counts pieces: 3 there and 1 missing give 75.
    if (totalSize < 0 && joinedPieces > 0) return joinedPieces * 100 / (joinedPieces + missingPieces);
    if (totalSize <= 0) return totalSize == 0 ? 100 : -1;
    return int(std::min<qint64>(100, storedSize() * 100 / totalSize));
}

std::vector<MediumExtent> PlaceRanges(std::vector<MediumExtent> ranges) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const MediumExtent& a, const MediumExtent& b) { return a.offset < b.offset; });
    std::vector<MediumExtent> placed;
    qint64 covered = 0;
    for (MediumExtent e : ranges) {
        const qint64 end = e.offset + e.length;
        // Sorted by start, a range ending at or before what is covered adds nothing, and one
        // starting inside it is trimmed. After 0–100, a range at 50 of length 100 becomes offset
        // 100, fileOffset 50 further on, length 50.
        if (end <= covered) continue;
        if (e.offset < covered) {
            const qint64 skip = covered - e.offset;
            e.offset += skip;
            e.fileOffset += skip;
            e.length -= skip;
        }
        placed.push_back(e);
        covered = end;
    }
    return placed;
}

void LayOutPlainFile(MediumLayout& layout, qint64 fileSize) {
    layout.extents.clear();
    if (fileSize > 0) layout.extents.push_back({0, 0, 0, fileSize});
}

void LayOutEntryBody(MediumLayout& layout, const CacheEntry& entry, const QByteArray& headers) {
    LayOutEntryFacts(layout, entry, ReadResponseFacts(headers));
}

void LayOutEntryFacts(MediumLayout& layout, const CacheEntry& entry, const ResponseFacts& facts) {
    layout.entry = entry;
    layout.address = entry.address;
    layout.encoding = facts.encoding;
    layout.extents.clear();
    // A 206 answer keeps the bytes of its range: they lie at the range's start in the medium.
    const qint64 start = facts.status == 206 && facts.rangeStart > 0 ? facts.rangeStart : 0;
    if (entry.bodySize > 0) layout.extents.push_back({0, start, entry.bodyOffset, entry.bodySize});
    // The total after a Content-Range's slash wins. Content-Length is taken as the whole only for
    // status 200 or 0.
    if (facts.rangeTotal >= 0) {
        layout.totalSize = facts.rangeTotal;
    } else if (facts.contentLength >= 0 && (facts.status == 200 || facts.status == 0)) {
        layout.totalSize = facts.contentLength;
    }
}

void LayOutSparse(MediumLayout& layout, const QByteArray& headers, const SparseFile& ranges,
                  int rangesPiece) {
    layout.sparse = true;
    layout.damaged = ranges.damaged;
    const ResponseFacts facts = ReadResponseFacts(headers);
    layout.encoding = facts.encoding;
    // Only the total after "/" is reliable: the range before it is the first or the last answer's.
    layout.totalSize = facts.rangeTotal >= 0 ? facts.rangeTotal
                       : facts.status == 200 ? facts.contentLength
                                             : -1;
    std::vector<MediumExtent> stored;
    for (const SparseRange& r : ranges.ranges)
        stored.push_back({rangesPiece, r.offset, r.dataOffset, r.length});
    layout.extents = PlaceRanges(std::move(stored));
}

namespace {

// A file opened through its folder's descriptor ("/proc/self/fd/<n>/<name>", as the walk of --extract opens
// them) lies in the folder that descriptor's link names; other paths are where they say.
QString FolderRevealed(const QString& path) {
    static const QString descriptors = QStringLiteral("/proc/self/fd/");
    if (!path.startsWith(descriptors)) return path;
    const qsizetype slash = path.indexOf(u'/', descriptors.size());
    if (slash < 0) return path;
    char folder[PATH_MAX];
    const ssize_t length =
        ::readlink(FileNameCodec::encode(path.left(slash)).constData(), folder, sizeof folder);
    // readlink does not end the name with a null, so its returned length bounds the decode. A
    // length that fills the buffer may be cut short, so the path is kept as given.
    if (length <= 0 || length >= ssize_t(sizeof folder)) return path;
    return FileNameCodec::decode(folder, length) + path.mid(slash);
}

} // namespace

bool IsFirefoxEntryPath(const QString& path) {
    const QStringList parts = FolderRevealed(path).split(u'/');
    // What Firefox dooms, and the entries folders it moves aside to delete ("trash<n>"), whatever the names.
    if (parts.size() >= 3 && parts.at(parts.size() - 3) == QStringLiteral("cache2")) {
        const QString& folder = parts.at(parts.size() - 2);
        if (folder == QStringLiteral("doomed") || folder.startsWith(QStringLiteral("trash"))) return true;
    }
    const QString& name = parts.last();
    // Any other name counts only when it is exactly 40 characters of digits and uppercase A to F.
    if (name.size() != 40) return false;
    return std::all_of(name.begin(), name.end(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); });
}
