#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A cached HLS media playlist ("#EXTM3U" with "#EXTINF" segments): the addresses of its segments in play
// order, resolved against the playlist's own address. A master playlist (it names other playlists) and
// a playlist of byte ranges of one file are no media playlist. The text is from a website: read in one
// pass, at most kMaxSegments segments.
struct HlsPlaylist {
    static constexpr int kMaxSegments = 100000;
    bool media = false;     // a media playlist
    bool encrypted = false; // a "#EXT-X-KEY" other than METHOD=NONE
    bool truncated = false; // it names more segments than are read
    QString initAddress;    // "#EXT-X-MAP" (fragmented MP4 segments), or empty
    QStringList segments;   // normalized addresses (media/StreamAddress.h)
};

// Whether the content's first bytes are those of a playlist ("#EXTM3U", after a byte-order mark).
bool LooksLikeHlsPlaylist(const QByteArray& head);
HlsPlaylist ParseHlsPlaylist(const QByteArray& text, const QString& playlistAddress);

// address resolved against base and normalized; empty when it is none.
QString ResolvedAddress(const QString& base, const QString& address);
