/*
 * Rounds up to whole seconds before splitting, so 61001 ms is 62 s, which gives "1:02".
 */
#include "base/PlayTime.h"

QString FormatPlayTime(qint64 ms) {
    const quint32 value = quint32(ms);
    const quint32 seconds = value / 1000 + (value % 1000 != 0 ? 1 : 0);
    const quint32 rest = seconds % 60;
    return QString::number(seconds / 60) + u':' + (rest < 10 ? QStringLiteral("0") : QString()) +
           QString::number(rest);
}
