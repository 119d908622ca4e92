/*
 * Turns stream request addresses into keys that stay the same across requests of one stream. A
 * slice address loses its byte range and its per-request parameters, and the range is kept apart.
 * A numbered address has its sequence number replaced by '#'. The common address then drops that
 * '#' together with the separators around it. Split strips the fragment and divides path from
 * query for both parsers.
 */
#include "media/StreamAddress.h"

#include <QStringList>
#include <QUrl>

namespace {

// Parameters a player changes with every request of the same stream.
bool PerRequestParameter(QStringView name) {
    static const char* const kNames[] = {"rn", "rbuf", "cpn", "alr", "ump", "srfvp", "_", "cb", "nocache"};
    for (const char* n : kNames) {
        if (name == QLatin1StringView(n)) return true;
    }
    return false;
}

// "a-b" or "a-": the first and the last byte; false for anything else. At most 18 digits each.
bool ParseByteRange(QStringView text, qint64& start, qint64& end) {
    const qsizetype dash = text.indexOf(u'-');
    // A dash at 0 rejects ranges without a start such as "-500". Eighteen digits stay below the
    // qint64 maximum. Examples: "0-499" gives 0 and 499, "100-" gives an end of -1, and "5-3"
    // fails.
    if (dash <= 0 || dash > 18 || text.size() - dash - 1 > 18) return false;
    bool ok = false;
    start = text.left(dash).toLongLong(&ok);
    if (!ok || start < 0) return false;
    const QStringView last = text.mid(dash + 1);
    if (last.isEmpty()) {
        end = -1;
        return true;
    }
    end = last.toLongLong(&ok);
    return ok && end >= start;
}

struct SplitAddress {
    QStringView path; // scheme, host and path
    QStringView query;
    bool hasQuery = false;
};

SplitAddress Split(const QString& address) {
    QStringView whole(address);
    const qsizetype hash = whole.indexOf(u'#');
    // The fragment goes first, so a '?' inside it is never taken for the query.
    if (hash >= 0) whole = whole.left(hash);
    SplitAddress out;
    const qsizetype question = whole.indexOf(u'?');
    out.path = question < 0 ? whole : whole.left(question);
    if (question >= 0) {
        out.query = whole.mid(question + 1);
        out.hasQuery = true;
    }
    return out;
}

} // namespace

QString NormalizedAddress(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative()) return {};
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

SliceAddress ParseSliceAddress(const QString& address) {
    SliceAddress out;
    const SplitAddress parts = Split(address);
    QString key;
    key.reserve(address.size());
    // The path, segment by segment: "bytes=a-b" and "range/a-b" name the range.
    const QList<QStringView> segments = parts.path.split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QStringView s = segments.at(i);
        qint64 start = 0, end = 0;
        // Only the first range found counts; any later one stays in the key. Both prefixes are six
        // characters long, hence mid(6).
        if (!out.ranged && (s.startsWith(u"bytes=") || s.startsWith(u"range=")) &&
            ParseByteRange(s.mid(6), start, end)) {
            out.ranged = true;
            out.start = start;
            out.end = end;
            continue;
        }
        if (!out.ranged && s == u"range" && i + 1 < segments.size() &&
            ParseByteRange(segments.at(i + 1), start, end)) {
            out.ranged = true;
            out.start = start;
            out.end = end;
            ++i;
            continue;
        }
        // A slash goes before every segment but the first, so the empty segment after "https:"
        // rebuilds the "//".
        if (i > 0) key += u'/';
        key += s;
    }
    QStringList kept;
    for (const QStringView parameter : parts.query.split(u'&')) {
        if (parameter.isEmpty()) continue;
        const qsizetype equals = parameter.indexOf(u'=');
        const QStringView name = equals < 0 ? parameter : parameter.left(equals);
        const QStringView value = equals < 0 ? QStringView() : parameter.mid(equals + 1);
        qint64 start = 0, end = 0;
        // A range in the query counts only if the path gave none.
        if ((name == u"range" || name == u"bytes") && !out.ranged && ParseByteRange(value, start, end)) {
            out.ranged = true;
            out.start = start;
            out.end = end;
            continue;
        }
        if (PerRequestParameter(name)) continue;
        // "clen" is recorded as the total but also stays in the key; a value that is too long or
        // not a number leaves the total unset.
        if (name == u"clen") {
            bool ok = false;
            const qint64 total = value.size() <= 18 ? value.toLongLong(&ok) : -1;
            if (ok && total >= 0) out.total = total;
        }
        kept << parameter.toString();
    }
    // The kept parameters keep their order, and a parameter without '=' is kept as it is.
    if (!kept.isEmpty()) key += u'?' + kept.join(u'&');
    out.key = key;
    return out;
}

NumberedAddress ParseNumberedAddress(const QString& address) {
    NumberedAddress out;
    const SplitAddress parts = Split(address);
    const qsizetype nameStart = parts.path.lastIndexOf(u'/') + 1;
    // The number is before the extension: "chunk-1-7.m4s" is number 7, not 4.
    const qsizetype dot = parts.path.lastIndexOf(u'.');
    // The dot counts only inside the file name. Non-digits are skipped backwards, so for
    // "v2init.mp4" the number is 2, while "init.mp4" has none.
    qsizetype end = dot > nameStart ? dot : parts.path.size();
    while (end > nameStart && !parts.path.at(end - 1).isDigit())
        --end;
    qsizetype start = end;
    while (start > nameStart && parts.path.at(start - 1).isDigit())
        --start;
    // Nine digits at most: more is an identifier, not a sequence number.
    if (start == end || end - start > 9) return out;
    bool ok = false;
    out.number = parts.path.mid(start, end - start).toLongLong(&ok);
    // isDigit also accepts non-ASCII digits; a first digit beyond '9' is refused.
    if (!ok || parts.path.at(start).unicode() > u'9') {
        out.number = -1;
        return out;
    }
    // Example: "/a/chunk-1-7.m4s?x=1" gives the key "/a/chunk-1-#.m4s?x=1".
    out.key = parts.path.left(start).toString() + u'#' + parts.path.mid(end);
    if (parts.hasQuery) out.key += u'?' + parts.query;
    return out;
}

QString CommonSegmentAddress(const QString& key) {
    const qsizetype question = key.indexOf(u'?');
    QString path = question < 0 ? key : key.left(question);
    const qsizetype mark = path.lastIndexOf(u'#');
    if (mark < 0) return path;
    // Separators are trimmed only within the file name that holds the '#'.
    const qsizetype nameStart = path.lastIndexOf(u'/', mark) + 1;
    qsizetype before = mark, after = mark + 1;
    const auto separator = [](QChar c) { return c == u'-' || c == u'_' || c == u'.' || c == u' '; };
    while (before > nameStart && separator(path.at(before - 1)))
        --before;
    // A separator before the extension's dot stays the dot.
    while (after < path.size() && separator(path.at(after)) && path.at(after) != u'.')
        ++after;
    // Example: "/a/chunk-1-#.m4s" loses "-#" and gives "/a/chunk-1.m4s".
    path = path.left(before) + path.mid(after);
    return path;
}
