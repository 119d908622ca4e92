#pragma once

#include "player/MediaDevice.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <memory>

// What a scripted device did and what it will answer; shared with the test, which keeps it after the
// player made (and owns) the device.
struct FakeDeviceState {
    // Script: open errors by file name, lengths by file name (else defaultLength).
    QHash<QString, QString> openErrors;
    QHash<QString, qint64> lengths;
    qint64 defaultLength = 185700;
    // Files that have a picture, by name.
    QStringList withVideo;
    // The length reads 0 until this many Length() calls after the first Play (-1: known at once).
    int lengthUnknownReads = -1;

    // What happened, one entry per call that changes something: "open <path>", "play", "pause", ...
    QStringList log;
    // For every Close: whether the file it held still existed at that moment.
    QList<bool> fileExistedAtClose;
    int devicesMade = 0;

    // Live values; a test moves position to where playback would be.
    QString fileName;
    bool open = false;
    MediaDevice::Mode mode = MediaDevice::Mode::NotReady;
    qint64 position = 0;
    qint64 length = 0;
    int volume = -1;
    bool played = false;
    QObject* videoOutput = nullptr;
};

class FakeMediaDevice final : public MediaDevice {
public:
    explicit FakeMediaDevice(std::shared_ptr<FakeDeviceState> state) : s_(std::move(state)) {
        ++s_->devicesMade;
    }

    QString fileName() const override { return s_->fileName; }
    void setFileName(const QString& path) override { s_->fileName = path; }
    bool Open(QString& error) override {
        Close();
        s_->log << QStringLiteral("open ") + s_->fileName;
        if (s_->openErrors.contains(s_->fileName)) {
            error = s_->openErrors.value(s_->fileName);
            return false;
        }
        s_->open = true;
        s_->mode = Mode::Stopped;
        s_->position = 0;
        s_->played = false;
        s_->length = s_->lengths.value(s_->fileName, s_->defaultLength);
        return true;
    }
    void Close() override {
        if (!s_->open) return;
        s_->log << QStringLiteral("close");
        s_->fileExistedAtClose << QFile::exists(s_->fileName);
        s_->open = false;
        s_->mode = Mode::NotReady;
    }
    bool isOpen() const override { return s_->open; }
    void Play() override {
        s_->log << QStringLiteral("play");
        if (s_->position >= s_->length && s_->length > 0) s_->position = 0;
        s_->mode = Mode::Playing;
        s_->played = true;
    }
    void Pause() override {
        if (s_->mode == Mode::Playing) {
            s_->log << QStringLiteral("pause");
            s_->mode = Mode::Paused;
        } else if (s_->mode == Mode::Paused) {
            s_->log << QStringLiteral("resume");
            s_->mode = Mode::Playing;
        }
    }
    void Stop() override {
        s_->log << QStringLiteral("stop");
        s_->mode = Mode::Stopped;
    }
    void Rewind() override {
        s_->log << QStringLiteral("rewind");
        s_->mode = Mode::Stopped;
        s_->position = 0;
    }
    qint64 Position() const override { return s_->open ? s_->position : 0; }
    void setPosition(qint64 ms) override {
        s_->log << QStringLiteral("seek %1").arg(ms);
        s_->mode = Mode::Stopped;
        s_->position = ms;
    }
    qint64 Length() const override {
        if (!s_->open) return 0;
        if (s_->lengthUnknownReads >= 0) {
            if (!s_->played) return 0;
            if (s_->lengthUnknownReads > 0) {
                --s_->lengthUnknownReads;
                return 0;
            }
        }
        return s_->length;
    }
    Mode mode() const override { return s_->open ? s_->mode : Mode::NotReady; }
    void setVolume(int volume) override {
        s_->log << QStringLiteral("volume %1").arg(volume);
        s_->volume = volume;
    }

    void setVideoOutput(QObject* output) override { s_->videoOutput = output; }
    bool hasVideo() const override { return s_->open && s_->withVideo.contains(s_->fileName); }

private:
    std::shared_ptr<FakeDeviceState> s_;
};
