#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <vector>

// The texts of the result list's cells, and reading them back.

// Whole kilobytes rounded up, then " kb": 0 -> "0 kb", 1..1024 -> "1 kb", 1025 -> "2 kb".
QString SizeText(qint64 bytes);

// The user's short date, a blank and the long time (the time left out at exactly midnight).
QString DateTimeText(const QDateTime& moment);
// The same for a moment in seconds since the epoch, in local time (fast: no time-zone lookups per call).
QString DateTimeText(qint64 secondsSinceEpoch);
// Reads a text made by DateTimeText back; invalid when it does not parse.
QDateTime ParseDateTimeText(const QString& text);

// The date and time formats used for cells and stored values. The year is always written with four
// digits (a two-digit year would not read back to the same century), and no time-zone part is used.
QString ShortDateFormat();
QString LongTimeFormat();
// The same forms for any locale.
QString ShortDateFormatOf(const QLocale& locale);
QString LongTimeFormatOf(const QLocale& locale);

// Writes times in a QLocale time format without parsing the format for every time: the cells of a
// search need one time text per file. Gives what QLocale::toString(time, format) gives.
class TimeFormatter final {
public:
    TimeFormatter(const QString& format, const QLocale& locale);
    // The prefix is written before the time, in the same string.
    QString format(QTime time, QStringView prefix = {}) const;

private:
    struct Part {
        enum Kind { Text, Hour24, Hour, Minute, Second, Millis, AmPmUpper, AmPmLower } kind;
        int width;
        QString text;
    };
    std::vector<Part> parts_;
    QString amUpper_, pmUpper_, amLower_, pmLower_;
    qsizetype maxLength_ = 0;
    bool twelveHour_ = false;
};

// "R " for a file nobody may write, "H" for a hidden (dot) file; Linux knows no archive or system flag.
QString AttributeLetters(bool readOnly, bool hidden);

// A whole number as the size field holds it: optional blanks before an optional sign and decimal
// digits. False when the text is not such a number or does not fit into 64 bits.
bool ParseWholeNumber(const QString& text, qint64& value);
// The message of a size field that is not a whole number.
QString NotAnIntegerMessage(const QString& text);
