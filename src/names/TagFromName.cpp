/*
 * Splits the new name's base into artist and title and writes them into both tags of the open
 * copy.
 */
#include "names/TagFromName.h"

#include "names/FileNames.h"
#include "names/Id3v1Tag.h"
#include "names/Id3v2Text.h"

int WriteTagFromNameInto(Id3v1Tag& tag, int fd, const QString& newName) {
    tag.clear();
    const ArtistTitle parts = SplitArtistTitle(SplitFileName(newName).baseName);
    tag.load(fd);
    // Set after load, so only artist and title replace the copy's own values.
    tag.setArtist(parts.artist);
    tag.setTitle(parts.title);
    if (const int error = tag.saveInto(fd)) return error;
    return WriteId3v2ArtistTitleInto(fd, parts.artist, parts.title);
}
