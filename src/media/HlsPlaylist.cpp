/*
 * Reads HLS playlist text in one pass, line by line. Each non-tag line counts as a segment and its
 * resolved address goes to the visitor. Tags decide whether the list is kept at all: a stream or
 * byte-range tag yields an empty result, a key marks it encrypted, and a map gives the init
 * address.
 */
#include "media/HlsPlaylist.h"

#include "media/StreamAddress.h"

#include <QUrl>

namespace {

QByteArray WithoutByteOrderMark(const QByteArray& text) {
    return text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
}

// The value of NAME=value or NAME="value" in an attribute list.
QByteArray Attribute(const QByteArray& list, const QByteArray& name) {
    qsizetype at = 0;
    const QByteArray wanted = name + QByteArray("=");
    while ((at = list.indexOf(wanted, at)) >= 0) {
        if (at == 0 || list.at(at - 1) == ',' || list.at(at - 1) == ':') break;
        // Steps past this false match so the next search starts after it.
        at += name.size();
    }
    if (at < 0) return {};
    qsizetype start = at + name.size() + 1;
    if (start < list.size() && list.at(start) == '"') {
        const qsizetype close = list.indexOf('"', start + 1);
        return list.mid(start + 1, close < 0 ? -1 : close - start - 1);
    }
    const qsizetype comma = list.indexOf(',', start);
    return list.mid(start, comma < 0 ? -1 : comma - start).trimmed();
}

} // namespace

// Gives an empty string when the reference is no valid URL; otherwise the base-relative result is
// fully encoded before it is normalized.
QString ResolvedAddress(const QString& base, const QString& address) {
    const QUrl reference(address, QUrl::TolerantMode);
    if (!reference.isValid()) return {};
    const QUrl resolved = QUrl(base, QUrl::TolerantMode).resolved(reference);
    return NormalizedAddress(resolved.toString(QUrl::FullyEncoded));
}

bool LooksLikeHlsPlaylist(const QByteArray& head) {
    return WithoutByteOrderMark(head).startsWith("#EXTM3U");
}

HlsPlaylist ParseHlsPlaylist(const QByteArray& text, const QString& playlistAddress,
                             const SegmentVisitor& visit, ExpansionBudget* budget) {
    HlsPlaylist out;
    const QByteArray body = WithoutByteOrderMark(text);
    if (!body.startsWith("#EXTM3U")) return out;
    // A tag further down may make the list one that joins nothing (byte ranges, other playlists): that is
    // known before any segment is handed to the visitor, which never hears of a list that is not kept.
    if (visit) {
        // A first parse with only the text and address counts the segment lines. When it finds
        // none, for example because it met a stream or byte-range tag, that result is returned and
        // the visitor is never called.
        const HlsPlaylist tagsOnly = ParseHlsPlaylist(text, playlistAddress);
        if (tagsOnly.segmentLines == 0) return tagsOnly;
    }
    bool sawSegmentTag = false;
    qsizetype at = 0;
    while (at < body.size()) {
        qsizetype end = body.indexOf('\n', at);
        if (end < 0) end = body.size();
        // Trimming also drops the carriage return of lines ending in CRLF.
        const QByteArray line = body.mid(at, end - at).trimmed();
        at = end + 1;
        if (line.isEmpty()) continue;
        if (line.startsWith('#')) {
            if (line.startsWith("#EXTINF:")) {
                sawSegmentTag = true;
            } else if (line.startsWith("#EXT-X-STREAM-INF") || line.startsWith("#EXT-X-BYTERANGE")) {
                // Other playlists, or ranges of one file: no segments to join here.
                return HlsPlaylist();
            } else if (line.startsWith("#EXT-X-KEY:")) {
                // Both "#EXT-X-KEY:" and "#EXT-X-MAP:" are 11 characters long, so mid(11) leaves
                // just the attribute list.
                const QByteArray method = Attribute(line.mid(11), "METHOD");
                if (!method.isEmpty() && method != "NONE") out.encrypted = true;
            } else if (line.startsWith("#EXT-X-MAP:")) {
                const QByteArray list = line.mid(11);
                if (!Attribute(list, "BYTERANGE").isEmpty()) return HlsPlaylist();
                out.initAddress = ResolvedAddress(playlistAddress, QString::fromUtf8(Attribute(list, "URI")));
            }
            continue;
        }
        // Each segment is charged the playlist address length plus the line length, and only while
        // visiting. Running out of either the cap or the budget sets truncated; a visitor
        // returning false stops reading without setting it.
        if (out.segmentLines >= HlsPlaylist::kMaxSegments ||
            (visit && budget && !budget->spend(playlistAddress.size() + line.size()))) {
            out.truncated = true;
            break;
        }
        ++out.segmentLines;
        // A line longer than the longest address is handed on as an empty address rather than
        // resolved.
        if (visit && !visit(line.size() > ExpansionBudget::kLongestAddress
                                ? QString()
                                : ResolvedAddress(playlistAddress, QString::fromUtf8(line))))
            break;
    }
    // The list is only a media playlist when at least one "#EXTINF" appears and at least one
    // segment line was counted.
    out.media = sawSegmentTag && out.segmentLines > 0;
    return out;
}
