/*
 * Pulls the facts that a stored response's headers carry: the status from the first plausible
 * status line, and Content-Length, Content-Range and Content-Encoding from header lines matched
 * without regard to case. Searches run on a lowered copy of the same length, so positions found
 * there index the original text, and the values keep their own case. A number that is absent or
 * malformed comes out as -1.
 */
#include "base/ResponseHeaders.h"

#include <QList>

namespace {

bool LineStart(const QByteArray& text, qsizetype at) {
    if (at == 0) return true;
    const char before = text.at(at - 1);
    return before == '\0' || before == '\n' || before == '\r';
}

// The value of the first header line "name: value" in the text (lowered: the text in lower case); a null
// array when there is none.
QByteArray HeaderValue(const QByteArray& text, const QByteArray& lowered, const QByteArray& name) {
    const QByteArray wanted = name.toLower() + ':';
    for (qsizetype at = lowered.indexOf(wanted); at >= 0; at = lowered.indexOf(wanted, at + 1)) {
        // A match inside another line, such as "x-content-length:", is skipped; a NUL before it
        // also counts as a line break.
        if (!LineStart(lowered, at)) continue;
        const qsizetype start = at + wanted.size();
        qsizetype end = start;
        while (end < text.size() && text.at(end) != '\0' && text.at(end) != '\r' && text.at(end) != '\n') ++end;
        return text.mid(start, end - start).trimmed();
    }
    return {};
}

// A decimal number of at most 18 digits (no sign, nothing else); -1 otherwise.
qint64 Number(const QByteArray& digits) {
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
        // The blank must follow "HTTP/" within 10 bytes and three bytes must follow the blank, so
        // "HTTP/1.1 206 Partial" gives 206.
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
    const QByteArray lowered = headers.toLower();
    facts.contentLength = Number(HeaderValue(headers, lowered, "Content-Length"));
    const QByteArray range = HeaderValue(headers, lowered, "Content-Range");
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
    QByteArray encoding = HeaderValue(headers, lowered, "Content-Encoding").toLower();
    // An empty encoding means the body is stored as it is.
    if (encoding == "identity") encoding.clear();
    facts.encoding = encoding;
    return facts;
}
