#pragma once

#include <QString>

#include <functional>

// Copies one found file's content to a target path: for a browser's cache entry the body the server sent,
// for any other file the whole file. The bytes go to an unnamed temporary file in the target's folder
// (O_TMPFILE) that is linked under the target name only when it is complete; where the file system has
// no unnamed files, to a hidden named one that is renamed, and removed on failure and on SIGINT, SIGTERM
// and SIGHUP (platform/InterruptCleanup.h). So neither a failed nor an interrupted copy leaves a partial
// file, and an older target stays as it was. SIGXFSZ is ignored: a write past the file size limit fails
// with EFBIG like a write onto a full disk. The copy keeps the source's modification time. The source is only
// read. No boxes and no widgets: the window and the command-line extraction both copy through here.

enum class ExistingTarget {
    // Anything under the target name is a collision, a link leading nowhere too. It is replaced when
    // the question allows it: a link to a file stays and the file it leads to is replaced, any other
    // link is replaced itself.
    Replace,
    // Nothing is ever replaced: a taken name gives TargetExists, also when it is taken while the copy is
    // being written (the final rename refuses to replace).
    Keep,
};

struct ContentCopyResult {
    enum class Status {
        Copied,
        Declined,     // Replace: the question said no
        TargetExists, // Keep: the name is taken
        Failed,
    };
    enum class Problem {
        None,
        System,         // errorNumber holds the reason
        NotAFile,       // the source is no regular file
        FolderInTheWay, // a folder stands under the target name
        SameFile,       // the target is the source itself
        Unfinished,     // the finishing step failed; errorNumber holds its reason
        NotWhole,       // only a part of the medium is kept and the whole was asked for
        Undecodable,    // the body the server encoded does not decode
    };
    Status status = Status::Copied;
    Problem problem = Problem::None;
    int errorNumber = 0;
    qint64 size = 0; // of the copy as saved, when copied

    bool copied() const { return status == Status::Copied; }
};

// Runs on the complete copy (open for reading and writing) before it gets its name, e.g. to write a tag
// into it; 0 or errno. A failure leaves no copy.
using CopyFinisher = std::function<int(int fd)>;

// What of a medium is copied: all of it (a medium not kept whole is refused), or the bytes from its
// start up to its first gap.
enum class MediumPart { Whole, UpToFirstGap };

// Paths are display texts, turned back into the file system's bytes (FileNameCodec); a path holding a
// NUL fails with EINVAL. mayReplace is asked once, before anything is written, when the target name is
// taken in Replace mode; an empty function allows the replacement.
ContentCopyResult CopyContentFile(const QString& source, const QString& target, ExistingTarget mode,
                                  const std::function<bool()>& mayReplace = {},
                                  const CopyFinisher& finish = {}, MediumPart part = MediumPart::Whole);

// The system's text for an errno value.
QString SystemReason(int errorNumber);
