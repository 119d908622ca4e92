#include "base/RowText.h"

#include <QLocale>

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
        if (!quoted && c == u't') continue;
        out += c;
    }
    return out.simplified();
}

QString WithFourDigitYear(QString format) {
    if (format.contains(QStringLiteral("yyyy"))) return format;
    qsizetype at = format.indexOf(QStringLiteral("yy"));
    if (at >= 0) format.replace(at, 2, QStringLiteral("yyyy"));
    return format;
}
} // namespace

QString ShortDateFormat() {
    static const QString format = WithFourDigitYear(QLocale::system().dateFormat(QLocale::ShortFormat));
    return format;
}

QString LongTimeFormat() {
    static const QString format = WithoutTimeZone(QLocale::system().timeFormat(QLocale::LongFormat));
    return format;
}

QString DateTimeText(const QDateTime& moment) {
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(moment.date(), ShortDateFormat());
    if (moment.time() == QTime(0, 0)) return date;
    return date + u' ' + locale.toString(moment.time(), LongTimeFormat());
}

QDateTime ParseDateTimeText(const QString& text) {
    const QLocale locale = QLocale::system();
    QDateTime moment = locale.toDateTime(text, ShortDateFormat() + u' ' + LongTimeFormat());
    if (moment.isValid()) return moment;
    const QDate date = locale.toDate(text, ShortDateFormat());
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QString AttributeLetters(bool readOnly, bool hidden) {
    QString letters;
    if (readOnly) letters += QStringLiteral("R ");
    if (hidden) letters += u'H';
    return letters;
}

bool ParseWholeNumber(const QString& text, qint64& value) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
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
