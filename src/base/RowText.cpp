/*
 * Builds and parses the texts of result cells. Dates and times use the system locale's formats,
 * adjusted once and cached. Times are written by TimeFormatter, which splits a format into parts
 * once, so that each row only copies text and writes digits into a buffer sized up front.
 * DateTimeText also keeps the last date's text per thread, since most rows of one search share a
 * date.
 */
#include "base/RowText.h"

#include <QLocale>
#include <algorithm>
#include <ctime>

QString SizeText(qint64 bytes) {
    const qint64 kb = bytes / 1024 + (bytes % 1024 > 0 ? 1 : 0);
    return QString::number(kb) + QStringLiteral(" kb");
}

namespace {
// Drops the time-zone token ("t", "tt", ...) and the blanks around it.
QString WithoutTimeZone(QString format) {
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') quoted = !quoted;
        // Every unquoted "t" is dropped, and simplified() then folds the blanks it leaves, so
        // "HH:mm:ss t" becomes "HH:mm:ss".
        if (!quoted && c == u't') continue;
        out += c;
    }
    return out.simplified();
}

QString WithFourDigitYear(QString format) {
    if (format.contains(QStringLiteral("yyyy"))) return format;
    // Only the first "yy" grows, so "dd.MM.yy" becomes "dd.MM.yyyy".
    qsizetype at = format.indexOf(QStringLiteral("yy"));
    if (at >= 0) format.replace(at, 2, QStringLiteral("yyyy"));
    return format;
}
} // namespace

TimeFormatter::TimeFormatter(const QString& format, const QLocale& locale)
    : amUpper_(locale.amText().toUpper()), pmUpper_(locale.pmText().toUpper()),
      amLower_(locale.amText().toLower()), pmLower_(locale.pmText().toLower()) {
    // The tokens of QLocale's time formats: h/hh/H/HH, m/mm, s/ss, z/zzz, AP/ap, 'quoted text'.
    const auto repeat = [&](qsizetype at) {
        qsizetype n = 1;
        while (at + n < format.size() && format[at + n] == format[at])
            ++n;
        return n;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            const qsizetype end = format.indexOf(u'\'', i + 1);
            // Two quotes in a row stand for one quote; a quote with no closing quote takes the
            // rest of the format as text.
            if (end == i + 1) {
                parts_.push_back({Part::Text, 0, QStringLiteral("'")});
                i += 2;
                continue;
            }
            parts_.push_back({Part::Text, 0, format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1)});
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (c == u'A' || c == u'a') { // "AP", "ap", "A", "a"
            parts_.push_back({c == u'A' ? Part::AmPmUpper : Part::AmPmLower, 0, {}});
            twelveHour_ = true;
            // The letter after A or a is taken along only when it is P or p; any am/pm part makes
            // "h" count in twelve hours.
            i += (i + 1 < format.size() && (format[i + 1] == u'P' || format[i + 1] == u'p')) ? 2 : 1;
            continue;
        }
        const qsizetype n = repeat(i);
        const int width = n >= 2 ? 2 : 1;
        Part::Kind kind = Part::Text;
        // Runs longer than the token are split, so "hhh" is "hh" followed by "h"; a letter outside
        // the tokens becomes one character of text.
        qsizetype used = std::min<qsizetype>(n, 2);
        switch (c.unicode()) {
        case u'H': kind = Part::Hour24; break;
        case u'h': kind = Part::Hour; break;
        case u'm': kind = Part::Minute; break;
        case u's': kind = Part::Second; break;
        case u'z':
            kind = Part::Millis;
            // "zzz" gives three padded digits; one or two z give unpadded parts, so "zz" becomes
            // two separate parts.
            used = n >= 3 ? 3 : 1;
            break;
        default: used = 1; break;
        }
        if (kind == Part::Text) {
            parts_.push_back({Part::Text, 0, QString(c)});
        } else {
            parts_.push_back({kind, kind == Part::Millis ? (used == 3 ? 3 : 1) : width, {}});
        }
        i += used;
    }
    // Sums an upper bound for the output, so that format() can write every part into one buffer.
    // Each number gets three places (hours need two, milliseconds three), and each am/pm part gets
    // the length of the longer upper-case text.
    maxLength_ = 0;
    for (const Part& part : parts_) {
        maxLength_ += part.kind == Part::Text ? part.text.size()
                      : (part.kind == Part::AmPmUpper || part.kind == Part::AmPmLower)
                          ? std::max(amUpper_.size(), pmUpper_.size())
                          : 3;
    }
}

QString TimeFormatter::format(QTime time, QStringView prefix) const {
    // One buffer, one string: this runs once for every row a search adds.
    QString out(prefix.size() + maxLength_, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    const char16_t* const begin = p;
    const auto copy = [&p](QStringView text) {
        for (QChar c : text)
            *p++ = c.unicode();
    };
    const auto digits = [&p](int value, int width) {
        // Writes values of up to three digits; width 2 pads a single digit with a zero, so 7 gives
        // "07" at width 2 and "7" at width 1, and 450 ms gives "450".
        if (value >= 100) *p++ = char16_t(u'0' + value / 100 % 10);
        if (value >= 10 || width >= 2) *p++ = char16_t(u'0' + value / 10 % 10);
        *p++ = char16_t(u'0' + value % 10);
    };
    copy(prefix);
    for (const Part& part : parts_) {
        switch (part.kind) {
        case Part::Text: copy(part.text); break;
        case Part::Hour24: digits(time.hour(), part.width); break;
        case Part::Hour: {
            int h = time.hour();
            // On the twelve-hour clock hour 0 shows as 12, hour 13 as 1 and hour 12 as 12.
            if (twelveHour_) h = h % 12 == 0 ? 12 : h % 12;
            digits(h, part.width);
            break;
        }
        case Part::Minute: digits(time.minute(), part.width); break;
        case Part::Second: digits(time.second(), part.width); break;
        case Part::Millis:
            if (part.width == 3) {
                *p++ = char16_t(u'0' + time.msec() / 100);
                *p++ = char16_t(u'0' + time.msec() / 10 % 10);
                *p++ = char16_t(u'0' + time.msec() % 10);
            } else {
                digits(time.msec(), 1);
            }
            break;
        case Part::AmPmUpper: copy(time.hour() < 12 ? amUpper_ : pmUpper_); break;
        case Part::AmPmLower: copy(time.hour() < 12 ? amLower_ : pmLower_); break;
        }
    }
    out.truncate(p - begin);
    return out;
}

QString ShortDateFormatOf(const QLocale& locale) {
    return WithFourDigitYear(locale.dateFormat(QLocale::ShortFormat));
}

QString LongTimeFormatOf(const QLocale& locale) {
    return WithoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

QString ShortDateFormat() {
    // Read from the system locale at first use and kept for the rest of the run.
    static const QString format = ShortDateFormatOf(QLocale::system());
    return format;
}

QString LongTimeFormat() {
    static const QString format = LongTimeFormatOf(QLocale::system());
    return format;
}

namespace {
QString DateTimeText(QDate date, QTime time) {
    // Files of one cache share few dates: the last date text is reused.
    thread_local QDate lastDate;
    thread_local QString lastDateText;
    thread_local QString lastDatePrefix; // the date and the blank before the time
    if (date != lastDate) {
        lastDateText = QLocale::system().toString(date, ShortDateFormat());
        lastDatePrefix = lastDateText + u' ';
        lastDate = date;
    }
    // Exactly midnight shows the date alone, which ParseDateTimeText reads back as midnight.
    if (time == QTime(0, 0)) return lastDateText;
    // Built once, from the cached long time format, the first time it is needed.
    static const TimeFormatter timeFormat(LongTimeFormat(), QLocale::system());
    return timeFormat.format(time, lastDatePrefix);
}
} // namespace

QString DateTimeText(const QDateTime& moment) {
    return DateTimeText(moment.date(), moment.time());
}

QString DateTimeText(qint64 secondsSinceEpoch) {
    const time_t secs = time_t(secondsSinceEpoch);
    struct tm local {};
    // When the C library cannot convert the moment, Qt's conversion is used instead.
    if (!localtime_r(&secs, &local)) return DateTimeText(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch));
    // Seconds are capped at 59, because a leap second's 60 is not a valid QTime.
    return DateTimeText(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                        QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)));
}

QDateTime ParseDateTimeText(const QString& text) {
    const QLocale locale = QLocale::system();
    // The full form is tried first, then the date alone, as DateTimeText writes it at midnight.
    QDateTime moment = locale.toDateTime(text, ShortDateFormat() + u' ' + LongTimeFormat());
    if (moment.isValid()) return moment;
    const QDate date = locale.toDate(text, ShortDateFormat());
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QString AttributeLetters(bool readOnly, bool hidden) {
    QString letters;
    // Both flags together give "R H".
    if (readOnly) letters += QStringLiteral("R ");
    if (hidden) letters += u'H';
    return letters;
}

bool ParseWholeNumber(const QString& text, qint64& value) {
    qsizetype i = 0;
    // Only spaces may come before the sign. Empty text, or text of spaces and a sign alone, gives
    // false, and so does any trailing character.
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    if (i == text.size()) return false;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return false;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > quint64(std::numeric_limits<qint64>::max())) return false;
    }
    value = negative ? -qint64(magnitude) : qint64(magnitude);
    return true;
}

QString NotAnIntegerMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}
