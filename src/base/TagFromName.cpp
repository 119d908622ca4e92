#include "base/TagFromName.h"

#include "base/FileNames.h"
#include "base/Id3v1Tag.h"

void WriteTagFromName(Id3v1Tag& tag, const QString& target, const QString& newName) {
    tag.clear();
    const ArtistTitle parts = SplitArtistTitle(SplitFileName(newName).baseName);
    tag.load(target);
    tag.setArtist(parts.artist);
    tag.setTitle(parts.title);
    tag.save(target);
}

int WriteTagFromNameInto(Id3v1Tag& tag, int fd, const QString& newName) {
    tag.clear();
    const ArtistTitle parts = SplitArtistTitle(SplitFileName(newName).baseName);
    tag.load(fd);
    tag.setArtist(parts.artist);
    tag.setTitle(parts.title);
    return tag.saveInto(fd);
}
