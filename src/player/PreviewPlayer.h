#pragma once

#include "player/MediaDevice.h"
#include "player/PlaybackControl.h"

#include <QObject>
#include <functional>
#include <memory>

class MainForm;

// The preview player of the rename page: plays the current row's file (or, for a file known only by its
// recognised type, a copy that carries the type as its extension), polls the device twice a second,
// and runs the position and volume sliders. The device is made on the first play.
class PreviewPlayer final : public QObject, public PlaybackControl {
public:
    using DeviceFactory = std::function<std::unique_ptr<MediaDevice>()>;

    // Without a factory the player plays through Qt Multimedia.
    explicit PreviewPlayer(MainForm& form, DeviceFactory makeDevice = {});
    ~PreviewPlayer() override;

    // What the rest of the window calls.
    bool IsPlaying() const override;
    void StopPlayback() override;
    void PlayCurrent() override;
    void SeekToSlider() override;
    void ApplyVolume() override;
    void lwFilesDblClick() override;
    void FormClose() override;
    void ReleaseFile(const QString& path) override;

    bool IsPlayableRow(QString& copyExt) const;
    void PausePlayback();
    void RefreshPlayerDisplay();
    void PlayerTimerTimer();
    void optDblClickClick();
    void optAutoStopClick();

    // The slider handlers; x and y in the slider's own coordinates.
    void tbPosMouseDown(Qt::MouseButton button, int x, int y);
    void tbPosMouseMove(Qt::MouseButtons buttons, int x, int y);
    void tbVolumeMouseDown(Qt::MouseButton button, int x, int y);
    void tbVolumeMouseMove(Qt::MouseButtons buttons, int x, int y);

    // The device, or null before the first play.
    MediaDevice* device() const { return mp_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MediaDevice& mp();
    MediaDevice::Mode Mode() const;
    QString CurrentPath() const;
    void ShowPlaying(bool playing);
    void TakeLengthFromDevice();
    void FailedOpen(const QString& error);

    MainForm& f_;
    DeviceFactory makeDevice_;
    std::unique_ptr<MediaDevice> mp_;
    // Length of the open track as last shown; 0 while the device does not know it.
    qint64 lengthMs_ = 0;
    // Keeps the refresh inside StopPlayback from stopping again (a track shorter than a second).
    bool stopping_ = false;
};
