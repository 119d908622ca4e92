/*
 * Reads the text of the --types, --min-size and --newer-than options into request values. Each
 * parser writes its output argument only on success; otherwise it returns the user's message and
 * leaves the argument as it was. The type list is checked against RecognisedTypeTexts.
 */
#include "extract/ExtractOptions.h"

#include <QDateTime>

QStringList RecognisedTypeTexts() {
    // The classic table first, then today's media (media/FileHead.h, media/MediaSignatures.h).
    return {QStringLiteral("FLV"), QStringLiteral("MP3"), QStringLiteral("SWF"),  QStringLiteral("EXE"),
            QStringLiteral("WMV"), QStringLiteral("M4A"), QStringLiteral("MP4"),  QStringLiteral("WEBM"),
            QStringLiteral("MKV"), QStringLiteral("OGG"), QStringLiteral("FLAC"), QStringLiteral("WAV"),
            QStringLiteral("AAC"), QStringLiteral("TS")};
}

QString ParseTypeList(const QString& text, QStringList& types) {
    const QStringList known = RecognisedTypeTexts();
    QStringList result;
    // Splitting on commas and skipping empty pieces reads "mp3,,M4A, " as MP3 and M4A. A repeat
    // such as "mp3,MP3" is kept once, in the order first seen.
    for (const QString& part : text.split(u',')) {
        const QString type = part.trimmed().toUpper();
        if (type.isEmpty()) continue;
        if (!known.contains(type)) {
            return QStringLiteral("unknown type \"%1\" in --types; the types are %2.")
                .arg(part.trimmed(), known.join(QStringLiteral(", ")).toLower());
        }
        if (!result.contains(type)) result << type;
    }
    if (result.isEmpty()) return QStringLiteral("--types names no type.");
    types = result;
    return {};
}

QString ParseMinimumSize(const QString& text, qint64& bytes) {
    bool ok = false;
    const qint64 kilobytes = text.trimmed().toLongLong(&ok);
    // The upper bound keeps kilobytes * 1024 from overflowing qint64. For example, 5 becomes 5120
    // bytes.
    if (!ok || kilobytes < 0 || kilobytes > std::numeric_limits<qint64>::max() / 1024)
        return QStringLiteral("--min-size needs a whole number of kilobytes, not \"%1\".").arg(text);
    bytes = kilobytes * 1024;
    return {};
}

QString ParseNewerThan(const QString& text, qint64& boundSecs) {
    const QString trimmed = text.trimmed();
    QDateTime when = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm"));
    // The full date and time is tried first; a bare date counts from its local start of day.
    if (!when.isValid()) {
        const QDate day = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid()) when = day.startOfDay();
    }
    if (!when.isValid())
        return QStringLiteral("--newer-than needs \"YYYY-MM-DD\" or \"YYYY-MM-DD HH:MM\", not \"%1\".")
            .arg(text);
    boundSecs = when.toSecsSinceEpoch();
    return {};
}
