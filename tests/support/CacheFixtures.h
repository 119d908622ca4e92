#pragma once

// The caches written by real browsers (scripts/make-cache-fixtures.sh) and the files their server sent,
// as the tests that read them know them. TROVEGLEANER_TEST_DATA is the tests' data folder.
#include "TestTree.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>

#include <span>
#include <sys/stat.h>

namespace CacheFixtures {

inline QString Data(const QString& relative) {
    return QStringLiteral(TROVEGLEANER_TEST_DATA "/cache/") + relative;
}

// What each fetched address gives: the original the server sent, the type text and the proposed name.
struct Medium {
    const char* address; // the last part of the web address
    const char* original;
    const char* type;
    const char* name;
};
// The media first, then what was cached too and is no medium.
inline constexpr Medium kCached[] = {
    {"tagged-v2.mp3", "tagged-v2.mp3", "MP3", "Test Tones - Sine 440.mp3"},
    {"tagged-v1.mp3", "tagged-v1.mp3", "MP3", "Test Tones - Sine 660.mp3"},
    {"low-rate.mp3", "low-rate.mp3", "MP3", "low-rate.mp3"},
    {"tone.m4a", "tone.m4a", "M4A", "tone.m4a"},
    {"clip.mp4", "clip.mp4", "MP4", "clip.mp4"},
    {"videoplayback?id=3", "videoplayback.mp4", "MP4", "videoplayback.mp4"},
    {"movie.webm", "movie.webm", "WEBM", "movie.webm"},
    {"tone.ogg", "tone.ogg", "OGG", "tone.ogg"},
    {"tone.flac", "tone.flac", "FLAC", "tone.flac"},
    {"tone.wav", "tone.wav", "WAV", "tone.wav"},
    {"tone.aac", "tone.aac", "AAC", "tone.aac"},
    {"clip.flv", "clip.flv", "FLV", "clip.flv"},
    {"picture.png", "picture.png", "", ""},
    {"style.css", "style.css", "", ""},
};
inline constexpr int kMediaCount = 12;
inline constexpr std::span<const Medium> kMedia{kCached, kMediaCount};

// Every file below a folder with its bytes and modification time (to the nanosecond), to see that nothing
// was changed.
inline QMap<QString, QByteArray> Fingerprint(const QString& folder) {
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        out[path] = QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256) +
                    QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                    QByteArray::number(qint64(st.st_mtim.tv_nsec));
    }
    return out;
}

} // namespace CacheFixtures
