#include "FuzzChecks.h"
#include "MemoryFile.h"

#include "base/ExtensionMask.h"
#include "base/FileNameCodec.h"
#include "names/FileNames.h"
#include "names/Id3v1Tag.h"
#include "base/IniFile.h"
#include "names/ProposedName.h"
#include "base/RowText.h"

#include <QList>
#include <QLocale>
#include <sys/mman.h>
#include <taglib/id3v1genres.h>
#include <unistd.h>
#include <vector>

namespace {

// Cuts an input into fields: a field is a length byte and that many bytes (fewer at the end).
class Cutter final {
public:
    explicit Cutter(QByteArrayView data) : data_(data) {}
    QByteArrayView take(int maxLength) {
        if (pos_ >= data_.size()) return {};
        const int wanted = uchar(data_[pos_]) % (maxLength + 1);
        ++pos_;
        const qsizetype length = std::min<qsizetype>(wanted, data_.size() - pos_);
        const QByteArrayView field = data_.sliced(pos_, length);
        pos_ += length;
        return field;
    }
    quint32 number() {
        quint32 value = 0;
        for (int i = 0; i < 4 && pos_ < data_.size(); ++i)
            value = value << 8 | uchar(data_[pos_++]);
        return value;
    }
    QByteArrayView rest() const { return pos_ < data_.size() ? data_.sliced(pos_) : QByteArrayView(); }

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
};

QString Shown(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate())
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return u'"' + out + u'"';
}

// ---------------------------------------------------------------------------------------------------
// Settings file

// Section and key names as the program writes them: letters, digits, "." and "_".
QString Name(QByteArrayView bytes) {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._";
    QString name;
    for (char b : bytes)
        name += QLatin1Char(kAlphabet[uchar(b) % 64]);
    return name.isEmpty() ? QStringLiteral("k") : name;
}

struct KeyRef {
    QString section;
    QString key;
};

// The section and key names the file shows, found with a plain reading of its lines.
std::vector<KeyRef> KeysPresent(const QByteArray& bytes) {
    std::vector<KeyRef> keys;
    QString section;
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            section = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        } else if (line.contains(u'=')) {
            keys.push_back({section, line.left(line.indexOf(u'=')).trimmed()});
        }
        if (keys.size() == 32) break;
    }
    return keys;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Every read kind of one key, as text; the reads' own agreements are checked on the way.
QString ReadAll(const IniFile& ini, const KeyRef& k, QString* failure) {
    const QString a = ini.readString(k.section, k.key, QStringLiteral("\x01no"));
    const QString b = ini.readString(k.section, k.key, QStringLiteral("\x02no"));
    if (a != b && !(a == QStringLiteral("\x01no") && b == QStringLiteral("\x02no")))
        *failure = QStringLiteral("readString depends on the default: ") + Shown(a) + u' ' + Shown(b);
    if (a.size() > IniFile::kMaxValueLength) *failure = QStringLiteral("value longer than the limit");
    const int number = ini.readInt(k.section, k.key, 12345);
    for (const bool fallback : {false, true}) {
        if (ini.readBool(k.section, k.key, fallback) != (ini.readInt(k.section, k.key, fallback) != 0))
            *failure = QStringLiteral("readBool disagrees with readInt for ") + Shown(a);
    }
    const QDate date = ini.readDate(k.section, k.key, QDate(1900, 1, 2));
    const QTime time = ini.readTime(k.section, k.key, QTime(1, 2, 3));
    return a + u'|' + QString::number(number) + u'|' + date.toString(Qt::ISODate) + u'|' +
           time.toString(Qt::ISODate);
}

QString ReadEverything(const IniFile& ini, const std::vector<KeyRef>& keys, QString* failure) {
    QString all;
    for (const KeyRef& k : keys)
        all += ReadAll(ini, k, failure) + u'\n';
    return all;
}

// After a write of `written`, every other key reads as before.
QString OthersUnchanged(const IniFile& before, const IniFile& after, const std::vector<KeyRef>& keys,
                        const KeyRef& written) {
    for (const KeyRef& k : keys) {
        if (SameName(k.section, written.section) && SameName(k.key, written.key)) continue;
        const QString was = before.readString(k.section, k.key, QStringLiteral("\x01no"));
        const QString now = after.readString(k.section, k.key, QStringLiteral("\x01no"));
        if (was != now) {
            return QStringLiteral("writing [%1] %2 changed [%3] %4 from %5 to %6")
                .arg(written.section, written.key, k.section, k.key, Shown(was), Shown(now));
        }
    }
    return {};
}

} // namespace

QString CheckIniFileInput(QByteArrayView data) {
    Cutter in(data);
    const KeyRef target{Name(in.take(12)), Name(in.take(12))};
    const QString value = QString::fromUtf8(in.take(80));
    const quint32 number = in.number();
    const QByteArray file = in.rest().toByteArray();

    const IniFile ini = IniFile::fromBytes(file);
    const std::vector<KeyRef> keys = KeysPresent(ini.toBytes());
    QString failure;
    const QString before = ReadEverything(ini, keys, &failure);
    if (!failure.isEmpty()) return failure;
    // The file as written reads as the file as found.
    const IniFile reread = IniFile::fromBytes(ini.toBytes());
    if (ReadEverything(reread, keys, &failure) != before)
        return QStringLiteral("a key reads differently after the file is written and read again");

    // A text value reads back as written, also from the written file, and touches no other key.
    IniFile ini2 = ini;
    ini2.writeString(target.section, target.key, value);
    const QString expected = value.left(IniFile::kMaxValueLength);
    const IniFile written = IniFile::fromBytes(ini2.toBytes());
    for (const IniFile* f : {static_cast<const IniFile*>(&ini2), &written}) {
        const QString got = f->readString(target.section, target.key, QStringLiteral("\x01missing"));
        if (got != expected) {
            return QStringLiteral("[%1] %2 written as %3 reads back as %4%5")
                .arg(target.section, target.key, Shown(value), Shown(got),
                     f == &written ? QStringLiteral(" from the written file") : QString());
        }
    }
    for (const IniFile* f : {static_cast<const IniFile*>(&ini2), &written}) {
        failure = OthersUnchanged(ini, *f, keys, target);
        if (!failure.isEmpty()) return failure;
    }

    // The other kinds, each read back from the written file.
    IniFile ini3 = ini;
    const QString s = target.section;
    const QString kInt = target.key + QStringLiteral("_int");
    const QString kBool = target.key + QStringLiteral("_bool");
    const QString kDate = target.key + QStringLiteral("_date");
    const QString kTime = target.key + QStringLiteral("_time");
    const int whole = int(number);
    const bool flag = number & 1;
    // Dates and times as the pickers hold them: 14 Sep 1752 to 31 Dec 9999, whole seconds.
    const qint64 firstDay = QDate(1752, 9, 14).toJulianDay();
    const QDate date =
        QDate::fromJulianDay(firstDay + number % (QDate(9999, 12, 31).toJulianDay() - firstDay + 1));
    const QTime time = QTime(0, 0).addSecs(int(number % 86400));
    ini3.writeInt(target.section, kInt, whole);
    ini3.writeBool(target.section, kBool, flag);
    ini3.writeDate(target.section, kDate, date);
    ini3.writeTime(target.section, kTime, time);
    const IniFile back = IniFile::fromBytes(ini3.toBytes());
    if (back.readInt(s, kInt, ~whole) != whole)
        return QStringLiteral("the number %1 does not read back").arg(whole);
    if (back.readBool(s, kBool, !flag) != flag)
        return QStringLiteral("the flag %1 does not read back").arg(flag);
    const QDate dateBack = back.readDate(s, kDate, QDate());
    if (dateBack != date) {
        return QStringLiteral("the date %1 reads back as %2")
            .arg(date.toString(Qt::ISODate), dateBack.toString(Qt::ISODate));
    }
    const QTime timeBack = back.readTime(s, kTime, QTime());
    if (timeBack != time) {
        return QStringLiteral("the time %1 reads back as %2")
            .arg(time.toString(Qt::ISODate), timeBack.toString(Qt::ISODate));
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------
// ID3v1 tag

namespace {

QString Fields(const Id3v1Tag& t) {
    return QStringLiteral("title %1, artist %2, album %3, year %4, comment %5, track %6, genre %7")
        .arg(Shown(t.title()), Shown(t.artist()), Shown(t.album()), Shown(t.year()), Shown(t.comment()))
        .arg(t.track())
        .arg(t.genre());
}

} // namespace

QString CheckId3v1Input(QByteArrayView data) {
    static MemoryFile input;
    static MemoryFile copy;
    if (!input.fill(data)) return QStringLiteral("cannot write the input to a memory file");

    Id3v1Tag tag;
    tag.clear();
    const QString empty = Fields(tag);
    const bool found = tag.load(input.path());
    if (!found && Fields(tag) != empty)
        return QStringLiteral("a failed read changed the tag: ") + Fields(tag);
    if (found) {
        for (const QString& text : {tag.title(), tag.artist(), tag.album(), tag.comment()}) {
            if (text.size() > 30) return QStringLiteral("a field longer than 30 characters: ") + Fields(tag);
        }
        if (tag.track() < 0 || tag.track() > 255 || tag.genre() < 0 || tag.genre() > 255)
            return QStringLiteral("track or genre out of range: ") + Fields(tag);
        // What was read is written to another file and reads back the same: a copy's tag keeps it.
        static const QByteArray audio(256, '\0');
        if (!copy.fill(audio)) return QStringLiteral("cannot write the copy");
        if (!tag.save(copy.path())) return QStringLiteral("the tag could not be written: ") + Fields(tag);
        Id3v1Tag back;
        back.clear();
        // TagLib writes no tag where every field is empty; reading none gives the same empty fields.
        // The code page's one unassigned byte (0x98) reads as U+FFFD and is written back as "?".
        // Nor where only a genre number without a name is set: that tag counts as empty to TagLib too.
        const QString expected = Fields(tag).replace(QChar(0xFFFD), u'?');
        const bool onlyUnnamedGenre = tag.title().isEmpty() && tag.artist().isEmpty() &&
                                      tag.album().isEmpty() && tag.year().isEmpty() &&
                                      tag.comment().isEmpty() && tag.track() == 0 &&
                                      TagLib::ID3v1::genre(tag.genre()).isEmpty();
        const bool loaded = back.load(copy.path());
        if (!(!loaded && onlyUnnamedGenre) && ((!loaded && Fields(tag) != empty) || Fields(back) != expected))
            return QStringLiteral("written as ") + Fields(tag) + QStringLiteral(", read back as ") +
                   Fields(back);
    }

    // The proposed name is a single file name ending in ".mp3", short enough for the file system.
    Id3v1Tag nameTag;
    QString name = TagDerivedName(nameTag, input.path());
    SanitizeFileName(name);
    if (!name.isEmpty()) {
        if (name.contains(u'/') || name.contains(QChar(0)))
            return QStringLiteral("proposed name with a \"/\" or a zero: ") + Shown(name);
        if (!name.endsWith(QStringLiteral(".mp3")))
            return QStringLiteral("proposed name without .mp3: ") + Shown(name);
        if (FileNameCodec::encode(name).size() > 255)
            return QStringLiteral("proposed name longer than 255 bytes: ") + Shown(name);
        if (name == QStringLiteral(".mp3")) return QStringLiteral("proposed name without a base name");
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------
// Extension mask

namespace {

// "*." + extension matched the plain way: letter case folded over the whole texts, one character (code
// point) at a time, "*" any run of characters, "?" exactly one.
bool ReferenceGlob(const QList<uint>& pattern, const QList<uint>& name) {
    // match[j]: the pattern so far matches the first j characters of the name.
    std::vector<char> match(size_t(name.size()) + 1, 0);
    match[0] = 1;
    for (const uint p : pattern) {
        std::vector<char> next(match.size(), 0);
        for (size_t j = 0; j < match.size(); ++j) {
            if (p == '*') {
                next[j] = match[j] || (j > 0 && next[j - 1]);
            } else if (j > 0) {
                next[j] = match[j - 1] && (p == '?' || p == name[qsizetype(j - 1)]);
            }
        }
        match.swap(next);
    }
    return match.back();
}

bool ReferenceMatches(const QString& extension, const QString& name) {
    // "*." matches the names without an extension, "*.*" (and "*.**" ...) every name.
    if (extension.isEmpty()) return !name.contains(u'.');
    if (extension.count(u'*') == extension.size()) return true;
    return ReferenceGlob(QString(QStringLiteral("*.") + extension).toCaseFolded().toUcs4(),
                         name.toCaseFolded().toUcs4());
}

} // namespace

QString CheckExtensionMaskInput(QByteArrayView data) {
    Cutter in(data);
    // An extension as the search takes it from the list: no blanks, no commas.
    QString extension = QString::fromUtf8(in.take(16));
    extension.remove(u' ');
    extension.remove(u',');
    // A file name as the folder listing gives it: any bytes but "/" and zero, at most 255.
    QByteArray bytes = in.rest().first(std::min<qsizetype>(in.rest().size(), 255)).toByteArray();
    bytes.replace('/', '_');
    bytes.replace('\0', '_');
    if (bytes.isEmpty()) bytes = "x";
    const QString name = FileNameCodec::decode(bytes);
    const bool got = ExtensionMask(extension).matches(name);
    if (got != ReferenceMatches(extension, name)) {
        return QStringLiteral("mask \"*.%1\" %2 %3")
            .arg(extension, got ? QStringLiteral("matches") : QStringLiteral("does not match"), Shown(name));
    }
    return {};
}
