#pragma once

#include <QDateTime>
#include <QString>

// The texts of the result list's cells, and reading them back.

// Whole kilobytes rounded up, then " kb": 0 -> "0 kb", 1..1024 -> "1 kb", 1025 -> "2 kb".
QString SizeText(qint64 bytes);

// The user's short date, a blank and the long time (the time left out at exactly midnight).
QString DateTimeText(const QDateTime& moment);
// Reads a text made by DateTimeText back; invalid when it does not parse.
QDateTime ParseDateTimeText(const QString& text);

// The date and time formats used for cells and stored values. The year is always written with four
// digits (a two-digit year would not read back to the same century), and no time-zone part is used.
QString ShortDateFormat();
QString LongTimeFormat();

// "R " for a file nobody may write, "H" for a hidden (dot) file; Linux knows no archive or system flag.
QString AttributeLetters(bool readOnly, bool hidden);

// A whole number as the size field holds it: optional blanks before an optional sign and decimal
// digits. False when the text is not such a number or does not fit into 64 bits.
bool ParseWholeNumber(const QString& text, qint64& value);
// The message of a size field that is not a whole number.
QString NotAnIntegerMessage(const QString& text);
