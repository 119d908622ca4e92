#include "base/ExtensionMask.h"

namespace {
QChar Fold(QChar c) {
    if (c.unicode() < 0x80) return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
    return c.toCaseFolded();
}

// Glob match of a folded pattern with "*" and "?" against a name, folding the name on the fly.
bool GlobMatch(QStringView pattern, QStringView name) {
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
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
