#pragma once

#include <QString>

class Id3v1Tag;

// Writes the artist and the title taken from newName ("Artist - Title.mp3") into the ID3v1 tag of the
// file at target; album, year, comment, genre and track come from the file's own tag when it has one.
// A base name without "-" gives an empty artist and the whole base name as title. Nothing is reported.
void WriteTagFromName(Id3v1Tag& tag, const QString& target, const QString& newName);

// The same into a copy open for reading and writing (before it has its name); 0 or errno.
int WriteTagFromNameInto(Id3v1Tag& tag, int fd, const QString& newName);
