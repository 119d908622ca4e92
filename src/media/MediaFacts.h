#pragma once

#include <QString>

#include <functional>
#include <optional>

class ContentReader;

// What a medium's container says of it that a user tells media apart by, read from the container's own
// headers (never by decoding), bounded per file like every other reader.
struct MediaFacts {
    std::optional<double> durationSeconds; // the playing time; empty when the container does not say it
    bool hasVideo = false;
    int width = 0; // the picture's size where the container says it, else 0
    int height = 0;
    QString videoCodec; // as a user knows it ("VP9", "H.264", ...); empty when not known
};

// The facts of the content reader's medium, whose recognised type (media/MediaSignatures.h, media/FileHead.h)
// is type: MP3, AAC, MP4, M4A, WEBM, MKV, OGG, FLAC, WAV, TS, FLV; none for other types. At most about a
// mebibyte of the content is read, usually a few KiB.
MediaFacts ReadMediaFacts(const ContentReader& reader, const QString& type);
// The same of content of that size read through read (the fuzz target, tests on bytes in memory).
MediaFacts ReadMediaFactsOf(qint64 size,
                            const std::function<bool(qint64 offset, qint64 count, char* out)>& read,
                            const QString& type);

// "3:07", "1:02:15": a duration for the list's cell; empty when not known.
QString FormatDuration(const std::optional<double>& seconds);
