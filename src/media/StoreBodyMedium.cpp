#include "media/MediumKinds.h"

#include "cache/FirefoxCacheStorage.h"
#include "cache/SnappyFrames.h"

bool StoreBodyMedium::open(MediumOpening& m) const {
    if (m.entry.isEntry() ||
        !StartsSnappyFramed(m.pieces.source(0, m.layout.pieces)->bytesAt(0, kSnappyStreamIdentifierSize)))
        return false;
    const FirefoxStoredBody stored = FirefoxCacheStorageLookup(m.path);
    m.entry.kind = CacheEntry::Kind::FirefoxCacheStorage;
    m.entry.bodySize = m.size;
    m.entry.address = stored.address;
    ResponseFacts facts;
    facts.encoding = kSnappyFramedEncoding;
    LayOutEntryFacts(m.layout, m.entry, facts);
    // A stream cut at a chunk boundary still decodes: the size Firefox wrote it with tells (and how much of
    // it is there), or that it is still being written.
    m.layout.totalSize = stored.diskSize;
    m.layout.damaged = stored.unfinished;
    return true;
}
