/*
 * Reads stored dates and times by trying locales in turn. The system locale comes first, with its
 * adjusted formats, then each locale of a fixed list with its own adjusted formats, and last ISO
 * 8601. The first form that yields a valid value wins, so the order of the list decides texts that
 * read in more than one form.
 */
#include "base/StoredMoment.h"

#include "base/RowText.h"

#include <QList>
#include <QLocale>

namespace {
// The locales tried after the current one, in this order (a text that reads in two of them, such as
// "05/06/2026", takes the first).
const QList<QLocale>& OtherLocales() {
    // Built once, on first use; the C locale comes first.
    static const QList<QLocale> locales{
        QLocale::c(),
        QLocale(QLocale::Russian, QLocale::Russia),
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::Ukrainian, QLocale::Ukraine),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France),
    };
    return locales;
}
} // namespace

QDate ReadStoredDate(const QString& text) {
    // Blanks around the text are dropped before any form is tried.
    const QString value = text.trimmed();
    QDate date = QLocale::system().toDate(value, ShortDateFormat());
    if (date.isValid()) return date;
    for (const QLocale& locale : OtherLocales()) {
        date = locale.toDate(value, ShortDateFormatOf(locale));
        if (date.isValid()) return date;
    }
    return QDate::fromString(value, Qt::ISODate);
}

QTime ReadStoredTime(const QString& text) {
    const QString value = text.trimmed();
    QTime time = QLocale::system().toTime(value, LongTimeFormat());
    if (time.isValid()) return time;
    for (const QLocale& locale : OtherLocales()) {
        time = locale.toTime(value, LongTimeFormatOf(locale));
        if (time.isValid()) return time;
    }
    return QTime::fromString(value, Qt::ISODate);
}
