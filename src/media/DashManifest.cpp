/*
 * Parses a DASH manifest into representations, each with an initialization address and segment
 * addresses. One streaming pass over the XML tracks a stack of BaseURL addresses by element depth,
 * the SegmentTemplate of the current adaptation set and representation, and any SegmentList. When
 * a Representation ends, its addresses are resolved against the innermost base. A template is
 * expanded into addresses when a timeline or a duration with a known total gives a segment count;
 * otherwise it is kept so that DashSegmentAddress can build addresses by index later. The output
 * is capped at kMaxRepresentations representations and kMaxSegments segments each.
 */
#include "media/DashManifest.h"

#include "media/HlsPlaylist.h"

#include <QXmlStreamReader>

#include <cmath>
#include <optional>

namespace {

// A representation's template starts as a copy of its adaptation set's template. A later
// SegmentTemplate overrides only the attributes it has. times holds the start times that fill in
// $Time$.
struct Template {
    QString media, initialization;
    qint64 startNumber = 1;
    qint64 duration = 0;
    qint64 timescale = 1;
    std::vector<qint64> times; // the SegmentTimeline's start times; empty without one
    bool hasTimeline = false;
};

// present marks that a SegmentList was seen in the current representation; the whole list is reset
// at each Representation.
struct List {
    QString initialization;
    QStringList media;
    bool present = false;
};

// "PT1H2M3.5S" → seconds; -1 when it cannot be read.
double IsoDuration(const QString& text) {
    if (!text.startsWith(u"PT")) return -1;
    double total = 0, number = 0;
    QString digits;
    for (qsizetype i = 2; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() || c == u'.') {
            digits += c;
            continue;
        }
        bool ok = false;
        number = digits.toDouble(&ok);
        if (!ok) return -1;
        digits.clear();
        if (c == u'H')
            total += number * 3600;
        else if (c == u'M')
            total += number * 60;
        else if (c == u'S')
            total += number;
        else
            return -1;
    }
    return total;
}

// $Name$ and $Name%0Nd$ in a template.
QString Substitute(const QString& pattern, const QString& id, qint64 number, qint64 bandwidth, qint64 time) {
    QString out;
    out.reserve(pattern.size() + 16);
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern.at(i) != u'$') {
            out += pattern.at(i++);
            continue;
        }
        const qsizetype close = pattern.indexOf(u'$', i + 1);
        if (close < 0) {
            out += pattern.mid(i);
            break;
        }
        const QStringView name = QStringView(pattern).mid(i + 1, close - i - 1);
        i = close + 1;
        if (name.isEmpty()) {
            out += u'$';
            continue;
        }
        const qsizetype percent = name.indexOf(u'%');
        const QStringView word = percent < 0 ? name : name.left(percent);
        int width = 0;
        if (percent >= 0) {
            QStringView format = name.mid(percent + 1);
            if (format.startsWith(u'0')) format = format.mid(1);
            if (format.endsWith(u'd')) width = std::min(format.chopped(1).toInt(), 20);
        }
        const auto number_ = [&](qint64 value) {
            return QStringLiteral("%1").arg(value, width, 10, QChar(u'0'));
        };
        if (word == u"RepresentationID")
            out += id;
        else if (word == u"Number")
            out += number_(number);
        else if (word == u"Bandwidth")
            out += number_(bandwidth);
        else if (word == u"Time")
            out += number_(time);
    }
    return out;
}

// Gives fallback when the attribute is missing or is not an integer.
qint64 Number(const QXmlStreamAttributes& a, const char* name, qint64 fallback) {
    bool ok = false;
    const qint64 value = a.value(QLatin1StringView(name)).toLongLong(&ok);
    return ok ? value : fallback;
}

class Reader {
public:
    Reader(const QByteArray& text, const QString& address) : xml_(text), manifestAddress_(address) {}

    DashManifest read() {
        // depthOfBase holds the depth of the element that encloses each BaseURL; the entry is
        // popped when that element ends, so each base applies only inside it.
        std::vector<QString> bases{manifestAddress_};
        std::vector<int> depthOfBase{0};
        std::optional<Template> adaptationTemplate;
        std::optional<Template> representationTemplate;
        // The template whose timeline is being read: the adaptation set's or the representation's (looked up
        // on use, since either may be reset meanwhile).
        enum class Current { None, Adaptation, Representation } current = Current::None;
        const auto currentTemplate = [&]() -> Template* {
            std::optional<Template>& t =
                current == Current::Adaptation ? adaptationTemplate : representationTemplate;
            return current == Current::None || !t ? nullptr : &*t;
        };
        List list;
        QString id;
        qint64 bandwidth = 0;
        bool inRepresentation = false;
        int depth = 0;
        // Once kMaxRepresentations are collected, the rest of the document is never read.
        while (!xml_.atEnd() && out_.representations.size() < size_t(DashManifest::kMaxRepresentations)) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                const QStringView name = xml_.name();
                const QXmlStreamAttributes a = xml_.attributes();
                if (name == u"MPD") {
                    totalSeconds_ =
                        IsoDuration(a.value(QLatin1StringView("mediaPresentationDuration")).toString());
                } else if (name == u"BaseURL") {
                    // readElementText consumes the BaseURL's end element, so no EndElement token
                    // reaches the loop for it. The depth is lowered here instead, and the base is
                    // recorded at its parent's depth.
                    const QString base = ResolvedAddress(bases.back(), xml_.readElementText().trimmed());
                    --depth;
                    if (!base.isEmpty()) {
                        bases.push_back(base);
                        depthOfBase.push_back(depth);
                    }
                } else if (name == u"AdaptationSet") {
                    // A new adaptation set drops the previous set's template, so it never leaks
                    // into sibling sets.
                    adaptationTemplate.reset();
                    current = Current::None;
                } else if (name == u"Representation") {
                    inRepresentation = true;
                    representationTemplate = adaptationTemplate;
                    current = Current::None;
                    list = List();
                    id = a.value(QLatin1StringView("id")).toString();
                    bandwidth = Number(a, "bandwidth", 0);
                } else if (name == u"SegmentTemplate") {
                    std::optional<Template>& target =
                        inRepresentation ? representationTemplate : adaptationTemplate;
                    // A SegmentTemplate inside a representation extends the inherited template
                    // instead of replacing it.
                    Template t = target.value_or(Template());
                    if (a.hasAttribute(QLatin1StringView("media")))
                        t.media = a.value(QLatin1StringView("media")).toString();
                    if (a.hasAttribute(QLatin1StringView("initialization")))
                        t.initialization = a.value(QLatin1StringView("initialization")).toString();
                    t.startNumber = Number(a, "startNumber", t.startNumber);
                    t.duration = Number(a, "duration", t.duration);
                    // Kept at least 1, so that a zero or negative value cannot make the computed
                    // segment count zero or negative.
                    t.timescale = std::max<qint64>(1, Number(a, "timescale", t.timescale));
                    target = t;
                    current = inRepresentation ? Current::Representation : Current::Adaptation;
                } else if (name == u"SegmentTimeline" && currentTemplate()) {
                    nextTime_ = 0;
                    currentTemplate()->times.clear();
                    currentTemplate()->hasTimeline = true;
                } else if (name == u"S" && currentTemplate()) {
                    readTimelineEntry(*currentTemplate(), a);
                } else if (name == u"SegmentList") {
                    list.present = true;
                } else if (name == u"Initialization" && list.present) {
                    list.initialization = a.value(QLatin1StringView("sourceURL")).toString();
                } else if (name == u"SegmentURL" && list.present &&
                           list.media.size() < DashManifest::kMaxSegments) {
                    list.media << a.value(QLatin1StringView("media")).toString();
                }
            } else if (token == QXmlStreamReader::EndElement) {
                const QStringView name = xml_.name();
                if (name == u"Representation") {
                    finishRepresentation(bases.back(), id, bandwidth, representationTemplate, list);
                    inRepresentation = false;
                    current = Current::None;
                } else if (name == u"SegmentTemplate") {
                    current = Current::None;
                }
                // Pops every base opened at this depth or deeper. The outermost entry, the
                // manifest's own address, is never popped.
                while (depthOfBase.size() > 1 && depthOfBase.back() >= depth) {
                    depthOfBase.pop_back();
                    bases.pop_back();
                }
                --depth;
            }
        }
        return std::move(out_);
    }

private:
    void readTimelineEntry(Template& t, const QXmlStreamAttributes& a) {
        const qint64 d = Number(a, "d", 0);
        // An S without t starts where the previous S ended, and the first one at 0. For example,
        // t=0 d=90000 r=2 followed by d=45000 gives the times 0, 90000, 180000 and 270000.
        qint64 time = Number(a, "t", t.times.empty() ? 0 : nextTime_);
        qint64 repeat = Number(a, "r", 0);
        if (d <= 0) return;
        // A negative repeat runs to the end of the period, which is not known here: one segment.
        if (repeat < 0) repeat = 0;
        for (qint64 k = 0; k <= repeat && t.times.size() < size_t(DashManifest::kMaxSegments); ++k) {
            t.times.push_back(time);
            time += d;
        }
        nextTime_ = time;
    }

    void finishRepresentation(const QString& base, const QString& id, qint64 bandwidth,
                              const std::optional<Template>& t, const List& list) {
        DashRepresentation r;
        r.id = id;
        // A SegmentList takes precedence over any template, and its addresses are taken as
        // written.
        if (list.present) {
            r.initAddress = ResolvedAddress(base, list.initialization);
            for (const QString& media : list.media) {
                const QString address = ResolvedAddress(base, media);
                if (!address.isEmpty()) r.segments << address;
            }
        } else if (t && !t->media.isEmpty()) {
            if (!t->initialization.isEmpty())
                r.initAddress = ResolvedAddress(base, Substitute(t->initialization, id, 0, bandwidth, 0));
            // -1 means the count is unknown: there is neither a timeline nor a duration with a
            // readable total.
            qint64 count = -1;
            if (t->hasTimeline) {
                count = qint64(t->times.size());
            } else if (t->duration > 0 && totalSeconds_ > 0) {
                // With a total of 10 seconds, a timescale of 90000 and a duration of 180000, this
                // gives ceil(10 × 90000 / 180000) = 5 segments.
                const double segments = std::ceil(totalSeconds_ * double(t->timescale) / double(t->duration));
                count = segments < DashManifest::kMaxSegments ? qint64(segments) : DashManifest::kMaxSegments;
            }
            r.countKnown = count >= 0;
            r.base = base;
            r.mediaTemplate = t->media;
            r.startNumber = t->startNumber;
            r.bandwidth = bandwidth;
            // With no count, the representation is kept with no segments; DashSegmentAddress uses
            // base, mediaTemplate and startNumber to address its segments by index.
            if (!r.countKnown) {
                out_.representations.push_back(std::move(r));
                return;
            }
            for (qint64 k = 0; k < count; ++k) {
                // Without a timeline, $Time$ is filled in with 0.
                const qint64 time = t->hasTimeline ? t->times[size_t(k)] : 0;
                r.segments << ResolvedAddress(base,
                                              Substitute(t->media, id, t->startNumber + k, bandwidth, time));
            }
        }
        // A representation that yields no addresses, from neither a list nor an expanded template,
        // is left out.
        if (!r.segments.isEmpty()) out_.representations.push_back(std::move(r));
    }

    QXmlStreamReader xml_;
    QString manifestAddress_;
    DashManifest out_;
    double totalSeconds_ = -1;
    qint64 nextTime_ = 0;
};

} // namespace

bool LooksLikeDashManifest(const QByteArray& head) {
    // Only the first 1024 bytes are searched for the root element.
    return head.left(1024).contains("<MPD");
}

QString DashSegmentAddress(const DashRepresentation& r, qint64 index) {
    // $Time$ is filled in with 0, so this matches only templates addressed by number or by
    // representation.
    return ResolvedAddress(r.base, Substitute(r.mediaTemplate, r.id, r.startNumber + index, r.bandwidth, 0));
}

DashManifest ParseDashManifest(const QByteArray& text, const QString& manifestAddress) {
    return Reader(text, manifestAddress).read();
}
