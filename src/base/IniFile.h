#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

// An INI file read and written key by key with the private-profile rules: section and key names match
// without regard to case, values are trimmed and read up to 2047 characters, a missing key yields the
// caller's default. A write replaces the key's line in place or appends the key at the end of its section
// (the section at the end of the file); every other line stays as it was.
//
// A value that would not survive a line of its own (a line break or other control character, blanks at
// either end, a leading double quote) is written between double quotes with backslash escapes; a quoted
// value reads back as the text between the quotes.
class IniFile final {
public:
    static constexpr qsizetype kMaxValueLength = 2047;

    IniFile() = default;
    // Reads the file now; a missing or unreadable file reads as empty.
    explicit IniFile(const QString& path);
    // A file of the given bytes (UTF-8, or Windows-1251 where they are not valid UTF-8).
    static IniFile fromBytes(const QByteArray& bytes);

    QString path() const { return path_; }

    QString readString(QStringView section, QStringView key, const QString& defaultValue) const;
    // Decimal, or hexadecimal after "0x"; anything else (also a number that does not fit) is the default.
    int readInt(QStringView section, QStringView key, int defaultValue) const;
    // Read as an integer with default 1 or 0; any number but 0 is true.
    bool readBool(QStringView section, QStringView key, bool defaultValue) const;
    // The user's short date and long time formats; text that does not parse is the default.
    QDate readDate(QStringView section, QStringView key, QDate defaultValue) const;
    QTime readTime(QStringView section, QStringView key, QTime defaultValue) const;

    void writeString(QStringView section, QStringView key, const QString& value);
    void writeInt(QStringView section, QStringView key, int value);
    void writeBool(QStringView section, QStringView key, bool value);
    void writeDate(QStringView section, QStringView key, QDate value);
    void writeTime(QStringView section, QStringView key, QTime value);

    // The whole file as it would be written.
    QByteArray toBytes() const;
    // Writes the whole file to path() through a temporary file beside it, so that the file on disk is
    // either the old one or the complete new one. False, with the reason, when that fails.
    bool save(QString* error) const;

private:
    // Position of the line holding the key, or -1; sectionEnd gets the position after the section's last
    // line that is not blank (-1 when the section is missing).
    qsizetype findKey(QStringView section, QStringView key, qsizetype* sectionEnd) const;
    bool rawValue(QStringView section, QStringView key, QString* value) const;

    QString path_;
    QStringList lines_;
    QString lineEnd_ = QStringLiteral("\n");
};
