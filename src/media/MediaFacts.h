#pragma once

#include <QString>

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

// The facts of the content reader's medium, whose recognised type (media/MediaSignatures.h) is type.
MediaFacts ReadMediaFacts(const ContentReader& reader, const QString& type);

// "3:07", "1:02:15": a duration for the list's cell; empty when not known.
QString FormatDuration(const std::optional<double>& seconds);
