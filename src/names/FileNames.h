#pragma once

#include "names/NameSanitizer.h"

#include <QSet>
#include <QString>

// Helpers that every renaming, copying and playing path goes through.

// The text as SanitizedName (names/NameSanitizer.h) leaves it.
void SanitizeFileName(QString& text, NameOrigin origin = NameOrigin::OnDisk);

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

// A name for a file inside a destination folder, never a way out of it, and the same name on disk (no NUL).
bool IsPlainFileName(const QString& name);

// A folder path ending in "/"; an empty path gives "/tmp/".
QString WithTrailingBackslash(const QString& path);

// The first of name, "name (2)" (NumberedName), "name (3)", ... that is in neither taken nor the folder (which ends in
// "/"); empty when even "name (100000)" is taken.
QString FreeFileName(const QString& folder, const QString& name, const QSet<QString>& taken);
