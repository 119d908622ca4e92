#pragma once

#include "media/Medium.h"

#include <QString>

#include <memory>

// The streams joined from several cache entries in the latest search or extraction (media/StreamAssembly.h),
// by the path of each stream's main file. The one content reader (media/FileContent.h) consults it, so that
// whatever reads a stream's main file (recognition, names, the copies, the preview, --extract) reads the
// joined stream. The search fills it before it lists a folder's rows, and starts it afresh.
struct AssembledStream {
    // pieces[0] is the main file: the playlist, the init segment or the first slice. The other pieces
    // are files that are part of the stream and no media of their own.
    MediumLayout layout;
};

namespace AssembledMedia {

// Adds the stream, unless its main file is another stream's main file already (that one stays).
void add(std::shared_ptr<const AssembledStream> stream);
// The stream whose main file is at path, or null.
std::shared_ptr<const AssembledStream> find(const QString& path);
// Whether the file at path is a piece of a stream other than its main file.
bool isPiece(const QString& path);
// Whether a piece of the stream whose main file is mainPath belongs to another stream too (as a piece or
// as its main file): an init segment that two lists name, say. Deleting mainPath's stream leaves it.
bool heldByAnother(const QString& mainPath, const QString& piece);
// Forgets the stream whose main file is at path (its files were deleted).
void remove(const QString& path);
void clear();

} // namespace AssembledMedia
