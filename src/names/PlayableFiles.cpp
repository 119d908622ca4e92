#include "names/PlayableFiles.h"

#include "names/FileNames.h"

#include <QStringList>

namespace {
// The classic audio kinds ("mid" is deliberately not one of them), then the audio and video containers
// of today's caches, which the media framework plays (their sound) just as well.
const QStringList& PlayableExts() {
    static const QStringList exts = {
        QStringLiteral("mp3"), QStringLiteral("midi"), QStringLiteral("wma"),  QStringLiteral("wav"),
        QStringLiteral("m4a"), QStringLiteral("mp4"),  QStringLiteral("webm"), QStringLiteral("mkv"),
        QStringLiteral("ogg"), QStringLiteral("flac"), QStringLiteral("aac"),
    };
    return exts;
}
} // namespace

Playability PlayabilityOf(const QString& fileName, const QString& typeCell) {
    if (PlayableExts().contains(SplitFileName(fileName).extension)) return {true, QString()};
    if (PlayableExts().contains(typeCell, Qt::CaseInsensitive)) return {true, typeCell};
    return {};
}
