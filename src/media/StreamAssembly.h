#pragma once

#include "media/AssembledMedia.h"

class ContentReader;

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Groups the cache entries of one folder that make one stream (media/AssembledMedia.h), before their rows
// are made:
// - slices of one resource (addresses that differ only in the byte range and in parameters that change
//   per request, media/StreamAddress.h), placed at their offsets;
// - the segments a cached HLS media playlist names, in its order (the playlist is the main file); a
//   playlist that encrypts its segments is marked so and joins nothing;
// - the init segment and media segments of each representation of a cached DASH manifest, in its order
//   (the init segment is the main file, the stream is named after the manifest);
// - without a playlist, TS or fragmented-MP4 segments whose addresses differ only in a number, in number
//   order (with the init segment beside them).
// A stream whose pieces are not all there is partial: its bytes run up to the first missing piece.
// Only the entries' heads are read (a playlist or manifest whole, up to kMaxPlaylistSize, one at a time, so
// memory stays bounded however many a folder holds); every lookup
// is by address in a hash, so the work is linear in the number of entries and segments.
namespace StreamAssembly {

constexpr qint64 kMaxPlaylistSize = qint64(4) << 20;

// Whether a file of that name may be a browser's cache entry, and so a piece of a stream.
bool MayBeCacheEntry(const QString& fileName);

// What the grouping needs to know of one cache entry. A walk that reads each entry once for more than
// the grouping (the search's type analysis) takes it from its own open reader.
struct EntryFacts {
    enum class Kind { Other, Playlist, Manifest, Transport, Init, Fragment };
    QString path;
    QString address; // normalized; empty for no entry
    MediumLayout layout;
    Kind kind = Kind::Other;
};
EntryFacts FactsOf(const QString& path, const ContentReader& reader);

// The streams among the entries.
std::vector<std::shared_ptr<const AssembledStream>> Assemble(std::vector<EntryFacts> entries);

} // namespace StreamAssembly
