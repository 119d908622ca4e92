#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Reading a date or a time back from the settings file. It is written in the current locale's form
// (ShortDateFormat, LongTimeFormat), so a file written under another locale holds another form: the text
// is read in the current form first, then in the forms of the other locales the program is used under
// (the C locale's "17 Dec 2026", Russian "17.12.2026", English "12/17/2026" and "17/12/2026", ...),
// then as ISO 8601. Invalid when no form reads it.
QDate ReadStoredDate(const QString& text);
QTime ReadStoredTime(const QString& text);
