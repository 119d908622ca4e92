/*
 * Extracts the status, Content-Length, Content-Range and Content-Encoding from a cache's raw
 * header text. HeaderValues scans the lines once for several names, Number parses strict decimal
 * fields, and StatusCode searches for an HTTP status line anywhere in the text; ReadResponseFacts
 * combines them, leaving -1 or 0 for anything absent or malformed.
 */
#include "cache/ResponseHeaders.h"

#include <QByteArrayView>
#include <QList>

#include <array>

namespace {

// The values of the first header lines "name: value" (any case) of the wanted names, in one pass over the
// lines of the text (lines end at "\r", "\n" or "\0"); a null array for a name without a line.
template <size_t N>
std::array<QByteArray, N> HeaderValues(const QByteArray& text, const std::array<QByteArrayView, N>& names) {
    std::array<QByteArray, N> values;
    std::array<bool, N> found{};
    // Counts names not yet found, so the scan stops as soon as every one has a value.
    size_t left = N;
    const char* const end = text.constData() + text.size();
    for (const char* line = text.constData(); line < end && left > 0;) {
        const char* stop = line;
        while (stop < end && *stop != '\0' && *stop != '\r' && *stop != '\n')
            ++stop;
        const QByteArrayView view(line, stop - line);
        for (size_t k = 0; k < N; ++k) {
            const qsizetype length = names[k].size();
            // A line matches only when the name is followed directly by ':' with no space between;
            // the size check guarantees that position exists, and only the first matching line per
            // name counts.
            if (found[k] || view.size() <= length || view.at(length) != ':' ||
                view.first(length).compare(names[k], Qt::CaseInsensitive) != 0)
                continue;
            values[k] = view.sliced(length + 1).trimmed().toByteArray();
            found[k] = true;
            --left;
            break;
        }
        if (stop == end) break;
        line = stop + 1;
    }
    return values;
}

// A decimal number of at most 18 digits (no sign, nothing else); -1 otherwise.
qint64 Number(const QByteArray& digits) {
    // Eighteen digits stay below 2^63, so n cannot overflow; e.g. "0042" gives 42, while "+5" or
    // "5 " give -1.
    if (digits.isEmpty() || digits.size() > 18) return -1;
    qint64 n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

int StatusCode(const QByteArray& text) {
    for (qsizetype at = text.indexOf("HTTP/"); at >= 0; at = text.indexOf("HTTP/", at + 1)) {
        const qsizetype blank = text.indexOf(' ', at);
        // The blank must lie within ten bytes of "HTTP/" and have three bytes after it; an
        // occurrence failing this, or a code outside 100 to 599, moves the search to the next
        // "HTTP/".
        if (blank < 0 || blank - at > 10 || blank + 4 > text.size()) continue;
        const qint64 code = Number(text.mid(blank + 1, 3));
        if (code >= 100 && code <= 599) return int(code);
    }
    return 0;
}

} // namespace

ResponseFacts ReadResponseFacts(const QByteArray& headers) {
    ResponseFacts facts;
    facts.status = StatusCode(headers);
    const auto values = HeaderValues<3>(headers, {"Content-Length", "Content-Range", "Content-Encoding"});
    facts.contentLength = Number(values[0]);
    const QByteArray& range = values[1];
    if (range.toLower().startsWith("bytes ")) {
        const QByteArray spec = range.mid(6).trimmed();
        const qsizetype slash = spec.indexOf('/');
        if (slash >= 0) {
            facts.rangeTotal = Number(spec.mid(slash + 1).trimmed());
            const QList<QByteArray> ends = spec.left(slash).split('-');
            if (ends.size() == 2) {
                facts.rangeStart = Number(ends.at(0).trimmed());
                facts.rangeEnd = Number(ends.at(1).trimmed());
            }
        }
    }
    QByteArray encoding = values[2].toLower();
    if (encoding == "identity") encoding.clear();
    facts.encoding = encoding;
    return facts;
}
