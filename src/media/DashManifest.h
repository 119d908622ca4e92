#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A cached DASH manifest (".mpd"): for each representation (a rendition: the video at one quality, the
// audio), the address of its init segment and those of its media segments in play order, from a
// SegmentTemplate ($Number$, $Time$ with a SegmentTimeline, $RepresentationID$, $Bandwidth$) or a
// SegmentList, resolved against the BaseURLs and the manifest's address. The text is from a website:
// parsed as XML without entities from outside, at most kMaxSegments segments per representation.
struct DashRepresentation {
    QString id;
    QString initAddress;  // normalized (media/StreamAddress.h); may be empty
    QStringList segments; // normalized, in play order
    // false: the manifest does not say how many there are (a template without timeline or duration);
    // segments is empty, DashSegmentAddress names them, and the stream ends where the cached ones stop.
    bool countKnown = true;
    QString base, mediaTemplate;
    qint64 startNumber = 1, bandwidth = 0;
};

// The address of the index-th segment (from 0) of a representation whose count is not known.
QString DashSegmentAddress(const DashRepresentation& representation, qint64 index);

struct DashManifest {
    static constexpr int kMaxSegments = 100000;
    static constexpr int kMaxRepresentations = 64;
    std::vector<DashRepresentation> representations;
};

// Whether the content's first bytes are those of a manifest (an "<MPD" element near the start).
bool LooksLikeDashManifest(const QByteArray& head);
DashManifest ParseDashManifest(const QByteArray& text, const QString& manifestAddress);
