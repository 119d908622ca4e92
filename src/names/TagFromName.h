#pragma once

#include <QString>

class Id3v1Tag;

// Writes the artist and the title taken from newName ("Artist - Title.mp3") into the ID3v1 tag of a copy
// open for reading and writing (before it has its name); album, year, comment, genre and track come from
// the file's own tag when it has one. A base name without "-" gives an empty artist and the whole base
// name as title. The same artist and title go into the file's ID3v2 tag (UTF-8, ID3v2.4), so that
// players show the new name. 0 or errno.
int WriteTagFromNameInto(Id3v1Tag& tag, int fd, const QString& newName);
