#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Artist and title of the ID3v2 tag (versions 2.2, 2.3 and 2.4) at the start of a content, and nothing
// else: the frames TPE1 and TIT2 (TP1 and TT2 in version 2.2) are the only ones read, every other frame
// is stepped over unread. The tag comes from a website, so what reading it may cost is bounded whatever
// its header and frames claim:
// - a frame's text is read up to kId3v2TextLimit bytes, also after inflating a compressed frame, whose
//   own compressed bytes are read up to kId3v2CompressedLimit;
// - the frames are read through a window of 64 KiB, and at most kId3v2FrameLimit of them are looked at;
// - only a version 2.2 or 2.3 tag unsynchronised as a whole is read into memory, up to its first
//   kId3v2UnsynchronisedLimit bytes.
// So one tag costs at most about 17 MiB of memory (the unsynchronised tag read and undone, or the window
// and a compressed frame with its text) and one pass over the frame headers it has.
constexpr qint64 kId3v2TextLimit = 64 * 1024;
constexpr qint64 kId3v2CompressedLimit = 1024 * 1024;
constexpr int kId3v2FrameLimit = 65536;
constexpr qint64 kId3v2UnsynchronisedLimit = 8 * 1024 * 1024;

struct Id3v2Names {
    QString artist; // blanks at either end trimmed; several values joined by " / "
    QString title;
};

// Exactly count bytes of the content at offset into out; false when they are not all there.
using ContentBytes = std::function<bool(qint64 offset, qint64 count, char* out)>;

// Both empty when the content does not start with an ID3v2 tag, or the tag holds neither frame.
Id3v2Names ReadId3v2Names(qint64 contentSize, const ContentBytes& read);
Id3v2Names ReadId3v2Names(const QByteArray& content);
