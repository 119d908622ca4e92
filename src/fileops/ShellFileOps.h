#pragma once

#include "media/ContentCopy.h"

#include <QString>

class QWidget;

// One-file operations on the user's files, with their own boxes. Paths are display texts; they are
// turned back into the file system's bytes (FileNameCodec) for every call.

// Copies one file through CopyContentFile (media/ContentCopy.h), with the window's question and error
// box. An existing target is replaced: after a question when askOnCollision is true (the
// answer Cancel gives false without a further box), silently otherwise; the copy never takes another
// name. The bytes go to a hidden temporary file in the target's folder that is renamed over the target
// only when it is complete, so a failed copy leaves no partial file and an older target stays as it
// was. Anything under the target name is a collision, a link leading nowhere too; a link to a file stays
// and the file it leads to is replaced, any other link is replaced itself. The source is only read.
// finish runs on the complete copy before it gets its name (the tag of a copy is written there). Failures
// show the error box and give false.
// part says whether the whole medium is copied (one kept only in part is refused) or its bytes up to the
// first gap.
bool ShellCopyFile(QWidget* parent, const QString& source, const QString& target, bool askOnCollision,
                   const CopyFinisher& finish = {}, MediumPart part = MediumPart::Whole);

// Deletes one file for good (no trash); a failure shows the error box and gives false.
bool ShellDeleteFile(QWidget* parent, const QString& path);

// True when the folder exists, or was missing and has just been created (one level) with the user's
// consent.
bool EnsureFolder(QWidget* parent, const QString& path);

// The preview copy of a file with the recognised type ext: dataDir + "TG_temp." + ext in lower case.
QString PreviewCopyName(const QString& dataDir, const QString& ext);
