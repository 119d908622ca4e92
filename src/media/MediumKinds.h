#pragma once

#include "media/MediumKind.h"

// A stream joined from several cache entries (slices, HLS or DASH segments), as the assembly registered it
// (media/AssembledMedia.h), without the pieces that are gone since. An encrypted stream joins nothing: its
// main file is read as what it is.
class JoinedStreamMedium final : public MediumKind {
public:
    bool open(MediumOpening& opening) const override;
    bool decodesBody() const override { return false; }
};

// A Chromium "_0" with an empty body (or cut short after its key) and a "_s" beside it with the same key:
// its ranges in offset order.
class SparseEntryMedium final : public MediumKind {
public:
    bool open(MediumOpening& opening) const override;
};

// A snappy-framed file is a body of Firefox's Cache Storage: all of it is the (framed) body; its address and
// the size it was written with come from the store's database.
class StoreBodyMedium final : public MediumKind {
public:
    bool open(MediumOpening& opening) const override;
};

// A browser's cache entry: the body the server sent (decoded as it is read when the server encoded it), or
// the body of a Chromium Cache Storage record, which the service worker keeps decoded.
class EntryBodyMedium final : public MediumKind {
public:
    bool open(MediumOpening& opening) const override;
};

// Any other file is its own medium; a Firefox leftover's end may hold the browser's records.
class PlainFileMedium final : public MediumKind {
public:
    bool open(MediumOpening& opening) const override;
};
