/*
 * Opens a cache file whose ranges live in a sibling file. When no entry is known yet, the key
 * comes from the main file's header and must match the key stored in the sibling. The sibling is
 * then added as the last piece and read through the pieces. The entry and layout are filled from
 * it, and the result is whatever LayOutSparse leaves in layout.sparse.
 */
#include "media/MediumKinds.h"

#include "base/FileNameCodec.h"
#include "cache/SparseEntry.h"

bool SparseEntryMedium::open(MediumOpening& m) const {
    if (m.entry.kind != CacheEntry::Kind::None && m.entry.kind != CacheEntry::Kind::ChromiumSimple)
        return false;
    const qsizetype slash = m.path.lastIndexOf(u'/');
    const QString sibling = SparseSiblingName(m.path.mid(slash + 1));
    if (sibling.isEmpty() || (m.entry.isEntry() && m.entry.bodySize != 0)) return false;
    FileSource& main = *m.pieces.source(0, m.layout.pieces);
    // An empty key from the header means the main file cannot be matched to the sibling, so it is
    // refused.
    const QByteArray key = m.entry.isEntry() ? QByteArray() : ChromiumHeaderKey(main);
    if (!m.entry.isEntry() && key.isEmpty()) return false;
    const QString rangesPath = m.path.left(slash + 1) + sibling;
    qint64 size = 0;
    int error = 0;
    const int fd = OpenRegularFile(FileNameCodec::encode(rangesPath), size, error);
    if (fd < 0) return false;
    m.pieces.add(fd, size);
    const int rangesPiece = int(m.pieces.count()) - 1;
    const SparseFile file = ParseSparseFileOnce(fd, *m.pieces.source(rangesPiece, m.layout.pieces));
    if (!file.valid || (!key.isEmpty() && file.key != key)) {
        // Removes the piece added above, so a failed open leaves the pieces as they were.
        m.pieces.dropLast();
        return false;
    }
    if (!m.entry.isEntry()) {
        m.entry.kind = CacheEntry::Kind::ChromiumSimple;
        // Example: a 40-byte key puts the body at 24 + 40 = 64.
        m.entry.bodyOffset = 24 + key.size();
        m.entry.address = ChromiumKeyAddress(key);
        m.entry.site = ChromiumKeySite(key);
        m.entry.partition = ChromiumKeyPartition(key);
    }
    m.layout.pieces << rangesPath;
    m.layout.entry = m.entry;
    m.layout.address = m.entry.address;
    const QByteArray headers =
        m.entry.headersSize > 0 ? main.bytesAt(m.entry.headersOffset, m.entry.headersSize) : QByteArray();
    LayOutSparse(m.layout, headers, file, rangesPiece);
    return m.layout.sparse;
}
