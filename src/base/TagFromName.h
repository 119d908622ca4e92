#pragma once

#include <QString>

class Id3v1Tag;

// Writes the artist and the title taken from newName ("Artist - Title.mp3") into the ID3v1 tag of the
// file at target; album, year, comment, genre and track come from the file's own tag when it has one.
// A base name without "-" gives an empty artist and the whole base name as title. The same artist and
// title go into the file's ID3v2 tag (UTF-8, ID3v2.4), so that players show the new name. Nothing is
// reported.
void WriteTagFromName(Id3v1Tag& tag, const QString& target, const QString& newName);
