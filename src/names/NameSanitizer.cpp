#include "names/NameSanitizer.h"

#include "base/FileNameCodec.h"

namespace {

constexpr char16_t kReplacement = u'_';

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Characters that change how the text around them is shown without being seen themselves.
bool IsInvisibleFormat(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x200B && c <= 0x200D) || c == 0xFEFF;
}

bool IsNameEscape(char32_t c) {
    return c >= 0xF780 && c <= 0xF7FF;
}

bool IsBlank(char32_t c) {
    return c == u' ' || QChar::category(c) == QChar::Separator_Space;
}

char16_t LookAlike(char16_t c) {
    switch (c) {
    case u'\\':
    case u'/':
    case u'?': return kReplacement;
    case u':': return u';';
    case u'"': return u'\'';
    case u'<': return u'[';
    case u'>': return u']';
    case u'|': return u'#';
    default: return c;
    }
}

// Controls, hidden characters and unpaired surrogates out; look-alikes in.
QString CleanCharacters(QStringView text, NameOrigin origin) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || IsControl(u) || (origin == NameOrigin::FromWeb && IsNameEscape(u))) {
            out += kReplacement;
        } else if (!IsInvisibleFormat(u)) {
            out += LookAlike(u);
        }
    }
    return out;
}

QString CollapseBlanks(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool afterBlank = false;
    for (const QChar c : text) {
        const bool blank = IsBlank(c.unicode());
        if (blank && afterBlank) continue;
        out += blank ? QChar(u' ') : c;
        afterBlank = blank;
    }
    return out;
}

} // namespace

bool IsHiddenOrControl(char32_t c) {
    return IsControl(c) || IsInvisibleFormat(c);
}

QString SanitizedName(QStringView text, NameOrigin origin) {
    // Normalised once the hidden characters are gone, so that what they kept apart is composed.
    QString name = CollapseBlanks(CleanCharacters(text, origin).normalized(QString::NormalizationForm_C));
    if (!name.isEmpty() && (name[0] == u'.' || name[0] == u'-' || name[0] == u' ')) name[0] = kReplacement;
    return name;
}

QString FittingFileName(QStringView base, QStringView dotExtension) {
    qsizetype used = FileNameCodec::encode(dotExtension.toString()).size();
    qsizetype end = 0; // characters of the base that fit, counted from the start (a tag may be megabytes)
    while (end < base.size()) {
        const qsizetype length =
            base[end].isHighSurrogate() && end + 1 < base.size() && base[end + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype bytes = FileNameCodec::encode(base.mid(end, length).toString()).size();
        if (used + bytes > kMaxNameBytes) break;
        used += bytes;
        end += length;
    }
    return base.left(end).toString() + dotExtension;
}

QString ProposedFileName(QStringView base, QStringView dotExtension, NameOrigin origin) {
    const QString clean = SanitizedName(base, origin);
    if (clean.isEmpty()) return {};
    return FittingFileName(clean, dotExtension);
}

QString NumberedName(const QString& name, int n) {
    if (n <= 1) return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    QStringView base = QStringView(name).left(dot <= 0 ? name.size() : dot);
    // A base that ends in a blank ("Title .mp3") does not make two with the number's.
    while (base.size() > 1 && base.back() == u' ')
        base.chop(1);
    const QString tail = dot <= 0 ? suffix : suffix + QStringView(name).mid(dot);
    // Cut so that the number fits; a cut that ends in a blank is cut back to the character before it.
    QString numbered = FittingFileName(base, tail);
    qsizetype end = numbered.size() - tail.size();
    while (end > 1 && numbered[end - 1] == u' ')
        --end;
    return numbered.left(end) + tail;
}

QString PartialMediumName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString tail = QStringLiteral(" (partial)") + (dot <= 0 ? QString() : name.mid(dot));
    QStringView base = QStringView(name).left(dot <= 0 ? name.size() : dot);
    // The mark is part of the name: the base is cut so that it fits with the number a taken name gets.
    QString fitted = FittingFileName(base, QString(tail + QString(kNumberRoom, u'_')));
    fitted.chop(kNumberRoom + tail.size());
    while (fitted.size() > 1 && fitted.back() == u' ')
        fitted.chop(1);
    return fitted + tail;
}
