#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class ExpansionBudget;

// A cached HLS media playlist ("#EXTM3U" with "#EXTINF" segments): the addresses of its segments in play
// order, resolved against the playlist's own address. A master playlist (it names other playlists) and
// a playlist of byte ranges of one file are no media playlist. The text is from a website: read in one
// pass, at most kMaxSegments segments, whose addresses are handed over one at a time and never kept.
struct HlsPlaylist {
    static constexpr int kMaxSegments = 100000;
    bool media = false;     // a media playlist
    bool encrypted = false; // a "#EXT-X-KEY" other than METHOD=NONE
    bool truncated = false; // it names more segments than are read, or resolving them spent the budget
    QString initAddress;    // "#EXT-X-MAP" (fragmented MP4 segments), or empty
    int segmentLines = 0;   // segment lines read
};

// Whether the content's first bytes are those of a playlist ("#EXTM3U", after a byte-order mark).
bool LooksLikeHlsPlaylist(const QByteArray& head);
// Each segment's normalized address (media/StreamAddress.h; empty when it is none), in order, while the
// visitor says go on. Without a visitor nothing is resolved: the playlist's kind and tags are read alone.
// With a budget, resolving a segment spends what it costs; a spent budget cuts the playlist there.
using SegmentVisitor = std::function<bool(const QString& address)>;
HlsPlaylist ParseHlsPlaylist(const QByteArray& text, const QString& playlistAddress,
                             const SegmentVisitor& visit = {}, ExpansionBudget* budget = nullptr);

// address resolved against base and normalized; empty when it is none.
QString ResolvedAddress(const QString& base, const QString& address);
