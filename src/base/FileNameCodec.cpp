#include "base/FileNameCodec.h"

#include <QStringDecoder>

namespace {
constexpr char16_t kEscapeBase = 0xF700; // byte b (0x80..0xFF) <-> U+F700 + b
bool IsEscape(char16_t c) {
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

// Length of the valid UTF-8 sequence starting at p, or 0 when the byte there starts none.
int ValidSequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = p[0];
    int length;
    char32_t min;
    char32_t cp;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) {
        length = 2, min = 0x80, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, min = 0x800, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, cp = b & 0x07;
    } else {
        return 0;
    }
    if (end - p < length) return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    // A character of the escape range itself is escaped byte by byte, so it comes back as it was.
    if (IsEscape(char16_t(cp)) && cp <= 0xFFFF) return 0;
    return length;
}
} // namespace

namespace FileNameCodec {

QString decode(const char* bytes, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + size;
    // Fast path: plain ASCII, the usual case for cache file names.
    bool ascii = true;
    for (const auto* q = p; q < end; ++q) {
        if (*q >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return QString::fromLatin1(bytes, size);

    QString out;
    out.reserve(size);
    const auto* runStart = p;
    while (p < end) {
        const int length = ValidSequenceLength(p, end);
        if (length > 0) {
            p += length;
            continue;
        }
        out += QString::fromUtf8(reinterpret_cast<const char*>(runStart), p - runStart);
        out += QChar(char16_t(kEscapeBase + *p));
        ++p;
        runStart = p;
    }
    out += QString::fromUtf8(reinterpret_cast<const char*>(runStart), p - runStart);
    return out;
}

QByteArray encode(const QString& name) {
    bool escaped = false;
    for (QChar c : name) {
        if (IsEscape(c.unicode())) {
            escaped = true;
            break;
        }
    }
    if (!escaped) return name.toUtf8();

    QByteArray out;
    out.reserve(name.size() * 2);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!IsEscape(c)) continue;
        out += QStringView(name).mid(runStart, i - runStart).toUtf8();
        out += char(c - kEscapeBase);
        runStart = i + 1;
    }
    out += QStringView(name).mid(runStart).toUtf8();
    return out;
}

} // namespace FileNameCodec
