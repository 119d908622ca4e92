/*
 * Lays out the medium of a browser cache entry from its stored headers, read from the first piece.
 * A Chromium simple entry whose headers hold valid Cache Storage metadata is laid out from those
 * facts; any other entry is laid out from the headers themselves.
 */
#include "media/MediumKinds.h"

#include "cache/CacheStorageMetadata.h"

bool EntryBodyMedium::open(MediumOpening& m) const {
    // A file that is no entry opens nothing here and leaves the layout as it was.
    if (!m.entry.isEntry()) return false;
    const QByteArray headers =
        m.pieces.source(0, m.layout.pieces)->bytesAt(m.entry.headersOffset, m.entry.headersSize);
    // A service worker's Cache Storage keeps the body as the page received it (decoded).
    const CacheStorageResponse stored = m.entry.kind == CacheEntry::Kind::ChromiumSimple
                                            ? ReadCacheStorageMetadata(headers)
                                            : CacheStorageResponse();
    if (stored.valid) {
        LayOutEntryFacts(m.layout, m.entry, CacheStorageFacts(stored));
    } else {
        LayOutEntryBody(m.layout, m.entry, headers);
    }
    return true;
}
