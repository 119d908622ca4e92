#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// The bytes a container's reader (media/MediaFacts.h) may look at: the medium's content, bounded: past
// kMostBytes read from the content every read fails, so a hostile file cannot keep a reader busy. A walk
// over many little headers close together (frames) reads through a window, so that it costs few reads.
class MediaBytes final {
public:
    using Read = std::function<bool(qint64 offset, qint64 count, char* out)>;
    static constexpr qint64 kMostBytes = 1024 * 1024;

    MediaBytes(qint64 size, Read read, qint64 mostBytes = kMostBytes);

    qint64 size() const { return size_; }
    // Exactly count bytes at offset; false when they are not all there, cannot be read, or the bound is
    // reached.
    bool readAt(qint64 offset, qint64 count, char* out);
    // The same through the window: the bytes that follow are read with them.
    bool readNear(qint64 offset, qint64 count, char* out);
    // The count bytes at offset, fewer at the end of the content; empty when none can be read.
    QByteArray bytesAt(qint64 offset, qint64 count);
    bool exhausted() const { return spent_ >= mostBytes_; }

private:
    static constexpr qint64 kWindow = 16 * 1024;
    bool fetch(qint64 offset, qint64 count, char* out);
    qint64 size_;
    Read read_;
    qint64 mostBytes_;
    qint64 spent_ = 0;
    QByteArray window_;
    qint64 windowStart_ = -1;
};

// Numbers as containers write them.
inline quint64 BigEndianAt(const char* p, int bytes) {
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | uchar(p[i]);
    return value;
}
inline quint64 LittleEndianAt(const char* p, int bytes) {
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | uchar(p[i]);
    return value;
}

// Durations longer than this (a week) are a broken or hostile header, not a medium.
constexpr double kLongestDuration = 7 * 24 * 3600.0;
// A duration when it is one a medium can have (positive, finite, at most kLongestDuration), else none.
inline bool PlausibleDuration(double seconds) {
    return seconds > 0 && seconds <= kLongestDuration;
}
