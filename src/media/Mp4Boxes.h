#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// The top-level boxes of ISO media (MP4), as far as telling a playable file from the pieces of a
// fragmented stream needs: an init segment is "ftyp" + "moov" without samples ("mdat" or "moof"), a media
// segment starts with "styp", "moof" or "sidx". At most kMaxBoxes boxes are looked at.
struct Mp4Outline {
    static constexpr int kMaxBoxes = 64;
    bool moov = false;
    bool samples = false;  // an "mdat" or a "moof" box
    bool complete = false; // the boxes were followed to the end of the content
};

using Mp4Reader = std::function<bool(qint64 offset, qint64 count, char* out)>;
Mp4Outline ReadMp4Outline(qint64 size, const Mp4Reader& read);

// Whether the content's first bytes are those of a media segment of a fragmented stream.
bool LooksLikeMediaSegment(const QByteArray& head);
// Whether they open ISO media ("ftyp" at offset 4).
bool LooksLikeIsoMedia(const QByteArray& head);
