#pragma once

#include <QString>

// Writes artist and title into the ID3v2 tag of an open MP3 file (a copy before it has its name), as
// ID3v2.4 text frames in UTF-8: an existing ID3v2 tag keeps its other frames (and becomes version 2.4), a
// file without one gets one. Players read the ID3v2 tag before the ID3v1 tag, so both must name the same
// piece. An empty text removes its frame. The ID3v1 tag and the audio stay as they are. The file is
// reached through the descriptor itself, never through a name someone else could have changed. 0 or errno.
int WriteId3v2ArtistTitleInto(int fd, const QString& artist, const QString& title);
