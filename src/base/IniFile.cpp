/*
 * Keeps an INI file as its list of text lines, so writing a key changes or inserts one line while
 * comments, blank lines and order are saved back as they were. Reading strips a UTF-8 byte order
 * mark and falls back to Windows1251::decode when the bytes are not valid UTF-8. Sections and keys
 * match without regard to case; lookups use the first matching header and the first matching key
 * after it. Values that need it are written quoted with backslash escapes and unquoted on reading,
 * and save writes the whole text atomically to the path given at construction.
 */
#include "base/IniFile.h"

#include "base/FileNameCodec.h"
#include "base/RowText.h"
#include "base/StoredMoment.h"
#include "base/Windows1251.h"
#include "base/AtomicFile.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

namespace {

// The section name of a header line ("[name]", blanks allowed around it), or a null string.
QStringView sectionName(QStringView line) {
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(u'[')) return {};
    qsizetype close = trimmed.indexOf(u']');
    // A header without "]" takes the rest of the line: "[Main" gives "Main".
    if (close < 0) close = trimmed.size();
    QStringView name = trimmed.mid(1, close - 1).trimmed();
    // An empty name is returned as a non-null empty view, so "[]" still counts as a header.
    return name.isNull() ? QStringView(u"") : name;
}

// The key of a "key=value" line, or a null view when the line has no "=".
QStringView keyOf(QStringView line) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return {};
    QStringView key = line.left(eq).trimmed();
    // Likewise "=x" has a non-null empty key, unlike a line with no "=".
    return key.isNull() ? QStringView(u"") : key;
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool needsQuotes(const QString& value) {
    if (value.isEmpty()) return false;
    // Values that would change on reading are quoted: outer blanks would be trimmed, a leading
    // quote would be taken as quoting, and control characters would break the line.
    if (value.front().isSpace() || value.back().isSpace() || value.front() == u'"') return true;
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    }
    return false;
}

QString quoted(const QString& value) {
    QString out = QStringLiteral("\"");
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            // Other control characters become two hex digits: 0x01 is written "\x01".
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0');
            else
                out += c;
        }
    }
    return out + u'"';
}

// The text between the quotes of a quoted value, escapes resolved; an unknown escape stays as written.
QString unquoted(QStringView inner) {
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        // A lone backslash at the end stays as it is.
        if (c != u'\\' || i + 1 == inner.size()) {
            out += c;
            continue;
        }
        const QChar next = inner[i + 1];
        switch (next.unicode()) {
        case '\\':
            out += u'\\';
            ++i;
            break;
        case '"':
            out += u'"';
            ++i;
            break;
        case 'n':
            out += u'\n';
            ++i;
            break;
        case 'r':
            out += u'\r';
            ++i;
            break;
        case 't':
            out += u'\t';
            ++i;
            break;
        case 'x': {
            bool ok = false;
            // Exactly two hex digits follow "\x": "\x41" gives "A"; anything else keeps the
            // backslash.
            const uint code = inner.mid(i + 2, 2).toUInt(&ok, 16);
            if (ok && i + 3 < inner.size()) {
                out += QChar(char16_t(code));
                i += 3;
            } else {
                out += c;
            }
            break;
        }
        default: out += c; break;
        }
    }
    return out;
}

QString decodeText(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    // Stateless decoding reports any invalid byte through hasError.
    if (!utf8.hasError()) return text;
    // A file written by an older program in the Windows code page of the interface.
    return Windows1251::decode(view.data(), view.size());
}

} // namespace

IniFile::IniFile(const QString& path) : path_(path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) *this = fromBytes(file.readAll());
    // The assignment above also copied fromBytes's path, so the path is set again; a file that
    // cannot be opened leaves no lines.
    path_ = path;
}

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile ini;
    const QString text = decodeText(bytes);
    const qsizetype firstBreak = text.indexOf(u'\n');
    // The line ending is judged by the first line only: "a\r\nb\n" is written back with "\r\n".
    if (firstBreak > 0 && text[firstBreak - 1] == u'\r') ini.lineEnd_ = QStringLiteral("\r\n");
    ini.lines_ = text.split(u'\n');
    // The last element is what follows the last line break: empty for a file that ends in one.
    if (!ini.lines_.isEmpty() && ini.lines_.back().isEmpty()) ini.lines_.removeLast();
    for (QString& line : ini.lines_) {
        if (line.endsWith(u'\r')) line.chop(1);
    }
    return ini;
}

// Returns the line of key in the first header matching section, or -1. sectionEnd is one past the
// section's last non-blank line, for inserting: with "[A]", "x=1", "", "[B]" it is 2, so a new key
// goes before the blank; -1 when the section is missing.
qsizetype IniFile::findKey(QStringView section, QStringView key, qsizetype* sectionEnd) const {
    *sectionEnd = -1;
    qsizetype i = 0;
    for (; i < lines_.size(); ++i) {
        const QStringView name = sectionName(lines_[i]);
        if (!name.isNull() && sameName(name, section)) break;
    }
    if (i == lines_.size()) return -1;
    *sectionEnd = i + 1;
    for (++i; i < lines_.size(); ++i) {
        if (!sectionName(lines_[i]).isNull()) break;
        if (!lines_[i].trimmed().isEmpty()) *sectionEnd = i + 1;
        const QStringView lineKey = keyOf(lines_[i]);
        if (!lineKey.isNull() && sameName(lineKey, key)) return i;
    }
    return -1;
}

bool IniFile::rawValue(QStringView section, QStringView key, QString* value) const {
    qsizetype sectionEnd;
    const qsizetype at = findKey(section, key, &sectionEnd);
    if (at < 0) return false;
    const QString& line = lines_[at];
    // The value is what follows the first "=", trimmed; only a value quoted at both ends is
    // unescaped.
    QStringView text = QStringView(line).mid(line.indexOf(u'=') + 1).trimmed();
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        *value = unquoted(text.mid(1, text.size() - 2));
    else
        *value = text.toString();
    value->truncate(kMaxValueLength);
    return true;
}

QString IniFile::readString(QStringView section, QStringView key, const QString& defaultValue) const {
    QString value;
    return rawValue(section, key, &value) ? value : defaultValue;
}

int IniFile::readInt(QStringView section, QStringView key, int defaultValue) const {
    QString value;
    if (!rawValue(section, key, &value)) return defaultValue;
    bool ok = false;
    int number;
    if (value.size() > 2 &&
        (value.startsWith(QStringLiteral("0x")) || value.startsWith(QStringLiteral("0X")))) {
        // Hexadecimal values are 32-bit patterns: "0xFFFFFFFF" is -1.
        const uint bits = QStringView(value).mid(2).toUInt(&ok, 16);
        number = int(bits);
    } else {
        // Decimal otherwise; text that is not a whole number gives the default.
        number = value.toInt(&ok, 10);
    }
    return ok ? number : defaultValue;
}

bool IniFile::readBool(QStringView section, QStringView key, bool defaultValue) const {
    // Any non-zero number is true.
    return readInt(section, key, defaultValue ? 1 : 0) != 0;
}

QDate IniFile::readDate(QStringView section, QStringView key, QDate defaultValue) const {
    QString value;
    if (!rawValue(section, key, &value)) return defaultValue;
    const QDate date = ReadStoredDate(value);
    return date.isValid() ? date : defaultValue;
}

QTime IniFile::readTime(QStringView section, QStringView key, QTime defaultValue) const {
    QString value;
    if (!rawValue(section, key, &value)) return defaultValue;
    const QTime time = ReadStoredTime(value);
    return time.isValid() ? time : defaultValue;
}

void IniFile::writeString(QStringView section, QStringView key, const QString& value) {
    // The key is written as given and replaces the whole old line, including its old spelling and
    // spacing.
    const QString line = key.toString() + u'=' + (needsQuotes(value) ? quoted(value) : value);
    qsizetype sectionEnd;
    const qsizetype at = findKey(section, key, &sectionEnd);
    if (at >= 0) {
        lines_[at] = line;
    } else if (sectionEnd >= 0) {
        lines_.insert(sectionEnd, line);
    } else {
        // A missing section is added with its key at the end of the file.
        lines_ << u'[' + section.toString() + u']' << line;
    }
}

void IniFile::writeInt(QStringView section, QStringView key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(QStringView section, QStringView key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeDate(QStringView section, QStringView key, QDate value) {
    // Written in the system locale's short date format, and read back through ReadStoredDate in
    // readDate.
    writeString(section, key, QLocale::system().toString(value, ShortDateFormat()));
}

void IniFile::writeTime(QStringView section, QStringView key, QTime value) {
    writeString(section, key, QLocale::system().toString(value, LongTimeFormat()));
}

QByteArray IniFile::toBytes() const {
    QString text;
    for (const QString& line : lines_)
        text += line + lineEnd_;
    // Every line, the last too, is followed by lineEnd_, and the text is saved as UTF-8 without a
    // byte order mark.
    return text.toUtf8();
}

bool IniFile::save(QString* error) const {
    return WriteFileAtomically(path_, toBytes(), error);
}
