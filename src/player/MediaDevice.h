#pragma once

#include <QString>

class QObject;

// The media player the preview plays through: one file at a time, polled by the player. Times are in
// milliseconds. Play, Pause, Stop, Rewind, setPosition and Length are only called while a file is open.
class MediaDevice {
public:
    // The states a device reports; the player tests only Playing, Stopped and Paused.
    enum class Mode { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open };

    virtual ~MediaDevice() = default;

    // The file the next Open opens; after an Open it names the file that was opened (or tried).
    virtual QString fileName() const = 0;
    virtual void setFileName(const QString& path) = 0;

    // Closes the file that is open, then opens fileName() and waits (bounded) until it is loaded.
    // On failure nothing is open and error receives the media framework's text.
    virtual bool Open(QString& error) = 0;
    // Lets go of the file, so that it can be deleted or replaced; harmless when nothing is open.
    virtual void Close() = 0;
    virtual bool isOpen() const = 0;

    // Starts from the current position and returns at once; at the very end it starts from the beginning.
    virtual void Play() = 0;
    // Pauses a playing device, resumes a paused one; nothing in other modes.
    virtual void Pause() = 0;
    // Halts; the position stays.
    virtual void Stop() = 0;
    // Halts at position 0.
    virtual void Rewind() = 0;
    virtual qint64 Position() const = 0;
    // Halts at the new position.
    virtual void setPosition(qint64 ms) = 0;
    // The track length; 0 while the framework does not know it yet (it may learn it only while playing).
    virtual qint64 Length() const = 0;
    // NotReady when nothing is open.
    virtual Mode mode() const = 0;
    // 0 (silent) to 1000 (full level); kept for every file the device opens later.
    virtual void setVolume(int volume) = 0;
    // Where the picture of media with video goes (a QVideoWidget or a QVideoSink); null for nowhere. Kept
    // for every file the device opens later.
    virtual void setVideoOutput(QObject* output) = 0;
    // Whether the open file has a picture; false when nothing is open.
    virtual bool hasVideo() const = 0;
};
