#include "names/PlayableFiles.h"

#include "names/FileNames.h"

#include <QStringList>

namespace {
// The classic audio kinds ("mid" is deliberately not one of them), then the audio and video containers
// of today's caches, which the media framework plays (sound and picture) just as well.
const QStringList& PlayableExts() {
    static const QStringList exts = {
        QStringLiteral("mp3"), QStringLiteral("midi"), QStringLiteral("wma"),  QStringLiteral("wav"),
        QStringLiteral("m4a"), QStringLiteral("mp4"),  QStringLiteral("webm"), QStringLiteral("mkv"),
        QStringLiteral("ogg"), QStringLiteral("flac"), QStringLiteral("aac"),  QStringLiteral("flv"),
    };
    return exts;
}
// Recognised types played through a copy: the above, and MPEG transport streams, which are recognised
// by their content only (a file called "*.ts" is as often a program's source).
bool IsPlayableType(const QString& type) {
    return PlayableExts().contains(type, Qt::CaseInsensitive) ||
           type.compare(u"ts", Qt::CaseInsensitive) == 0;
}
} // namespace

Playability PlayabilityOf(const QString& fileName, const QString& typeCell) {
    if (PlayableExts().contains(SplitFileName(fileName).extension)) return {true, QString()};
    if (IsPlayableType(typeCell)) return {true, typeCell};
    return {};
}
