#pragma once

#include "player/MediaDevice.h"

#include <QCoreApplication>
#include <QObject>

class QAudioOutput;
class QMediaPlayer;

// The media device on Qt Multimedia (GStreamer on Linux). Making one starts the media framework, which
// takes far longer than building the whole window, so the player makes it on the first play. Without a
// sound server the framework plays into a null sink: nothing is heard, but the position advances.
class QtMediaDevice final : public QObject, public MediaDevice {
    Q_DECLARE_TR_FUNCTIONS(QtMediaDevice)

public:
    explicit QtMediaDevice(int openTimeoutMs = 5000);
    ~QtMediaDevice() override;

    QString fileName() const override { return fileName_; }
    void setFileName(const QString& path) override { fileName_ = path; }
    bool Open(QString& error) override;
    void Close() override;
    bool isOpen() const override { return open_; }
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Rewind() override;
    qint64 Position() const override;
    void setPosition(qint64 ms) override;
    qint64 Length() const override;
    Mode mode() const override;
    void setVolume(int volume) override;
    void setVideoOutput(QObject* output) override;
    bool hasVideo() const override;

private:
    void halt();
    void makePlayer();
    void endOfMedia();
    bool atEnd() const;

    int openTimeoutMs_;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* output_ = nullptr;
    QObject* videoOutput_ = nullptr;
    QString fileName_;
    bool open_ = false;
    // Qt's own stop would move back to the start, so a stop is a pause that reports itself as stopped.
    bool halted_ = false;
    // A play from the start that ends with nothing played is started once more (see endOfMedia).
    bool restartIfCutShort_ = false;
    // This player has shown a picture: the next file gets a new player (see Open).
    mutable bool pictureSeen_ = false;
};
