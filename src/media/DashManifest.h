#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ExpansionBudget;

// A cached DASH manifest (".mpd"): for each representation (a rendition: the video at one quality, the
// audio), the address of its init segment and those of its media segments in play order, from a
// SegmentTemplate ($Number$, $Time$ with a SegmentTimeline, $RepresentationID$, $Bandwidth$) or a
// SegmentList, resolved against the BaseURLs and the manifest's address. The text is from a website:
// parsed as XML without entities from outside, at most kMaxSegments segments per representation. The
// segments' addresses are made on demand (DashSegmentAddress), one at a time, never all kept: what is
// kept is no more than the manifest's text holds (its lists, templates and timeline runs).
struct DashTimelineRun {
    qint64 firstIndex; // of the run's first segment
    qint64 start, duration, count;
};
struct DashRepresentation {
    QString id;
    QString initAddress; // normalized (media/StreamAddress.h); may be empty
    // How many segments there are, at most kMaxSegments; -1 when the manifest does not say (a template
    // without timeline or duration): the stream ends where the cached ones stop.
    qint64 count = 0;
    bool countKnown() const { return count >= 0; }
    QString base;          // resolved; the segments' addresses are resolved against it
    QStringList listMedia; // a SegmentList's addresses as written
    QString mediaTemplate; // else a SegmentTemplate's
    std::shared_ptr<const std::vector<DashTimelineRun>> timeline; // its SegmentTimeline, if any
    qint64 startNumber = 1, bandwidth = 0;
};

// The address of the index-th segment (from 0) of a representation, normalized; empty when it is none.
// With a budget, making it spends what it costs (media/StreamAddress.h), and nothing is made once the
// budget is spent.
QString DashSegmentAddress(const DashRepresentation& representation, qint64 index,
                           ExpansionBudget* budget = nullptr);

struct DashManifest {
    static constexpr int kMaxSegments = 100000;
    static constexpr int kMaxRepresentations = 64;
    std::vector<DashRepresentation> representations;
};

// Whether the content's first bytes are those of a manifest (an "<MPD" element near the start).
bool LooksLikeDashManifest(const QByteArray& head);
DashManifest ParseDashManifest(const QByteArray& text, const QString& manifestAddress);
