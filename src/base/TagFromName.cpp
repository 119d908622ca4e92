/*
 * Clears the tag, loads the target's existing ID3v1 fields and overwrites artist and title; the
 * ID3v2 tag is written only when saving ID3v1 succeeded.
 */
#include "base/TagFromName.h"

#include "base/FileNames.h"
#include "base/Id3v1Tag.h"
#include "base/Id3v2Text.h"

void WriteTagFromName(Id3v1Tag& tag, const QString& target, const QString& newName) {
    tag.clear();
    const ArtistTitle parts = SplitArtistTitle(SplitFileName(newName).baseName);
    tag.load(target);
    tag.setArtist(parts.artist);
    tag.setTitle(parts.title);
    if (tag.save(target)) WriteId3v2ArtistTitle(target, parts.artist, parts.title);
}
