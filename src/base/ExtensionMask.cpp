#include "base/ExtensionMask.h"

namespace {
// The character at text[i] and its length in UTF-16 units: surrogate pairs are one character.
char32_t CodePointAt(QStringView text, qsizetype i, qsizetype* length) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *length = 1;
    return c.unicode();
}

char32_t Fold(char32_t c) {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Glob match of a folded pattern with "*" and "?" against a name, folding the name on the fly; both are
// walked by characters, so "?" takes a whole character and letters beyond the BMP fold too.
bool GlobMatch(QStringView pattern, QStringView name) {
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        qsizetype pLength = 1;
        qsizetype nLength = 1;
        const char32_t pc = p < pattern.size() ? CodePointAt(pattern, p, &pLength) : 0;
        const char32_t nc = Fold(CodePointAt(name, n, &nLength));
        if (p < pattern.size() && pc == U'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pc == U'?' || pc == nc)) {
            p += pLength;
            n += nLength;
        } else if (starP >= 0) {
            p = starP + 1;
            CodePointAt(name, starN, &nLength);
            starN += nLength;
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}
} // namespace

ExtensionMask::ExtensionMask(const QString& extension) {
    if (extension.isEmpty()) {
        kind_ = Kind::NoExtension;
    } else if (extension.count(u'*') == extension.size()) {
        kind_ = Kind::Everything;
    } else {
        kind_ = Kind::Pattern;
        pattern_ = QStringLiteral("*.") + extension.toCaseFolded();
    }
}

bool ExtensionMask::matches(QStringView fileName) const {
    switch (kind_) {
    case Kind::Everything: return true;
    case Kind::NoExtension: return !fileName.contains(u'.');
    case Kind::Pattern: return GlobMatch(pattern_, fileName);
    }
    return false;
}
