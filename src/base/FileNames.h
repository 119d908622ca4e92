#pragma once

#include <QSet>
#include <QString>

// Helpers that every renaming, copying and playing path goes through.

// Replaces the characters a file name cannot hold by look-alike partners; the length stays the same.
void SanitizeFileName(QString& text);

struct SplitName {
    QString baseName;
    QString extension; // without the dot, lower case
};
// Cuts a file name at its last "." into base name and lower-case extension.
SplitName SplitFileName(const QString& name);

struct ArtistTitle {
    QString artist;
    QString title;
};
// Cuts "Artist - Title" at the first "-"; both halves trimmed of blanks and control characters.
ArtistTitle SplitArtistTitle(const QString& text);

// A name for a file inside a destination folder, never a way out of it.
bool IsPlainFileName(const QString& name);

// A folder path ending in "/"; an empty path gives "/tmp/".
QString WithTrailingBackslash(const QString& path);

// "name.ext" with n > 1 gives "name (n).ext"; a name without extension, or a hidden one without another
// dot, gets the number at its end. n <= 1 gives the name itself.
QString NumberedFileName(const QString& name, int n);

// The first of name, "name (2)", "name (3)", ... that is in neither taken nor the folder (which ends in
// "/"); empty when even "name (100000)" is taken.
QString FreeFileName(const QString& folder, const QString& name, const QSet<QString>& taken);
