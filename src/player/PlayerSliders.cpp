// The position and volume sliders of the preview player.
#include "player/PreviewPlayer.h"

#include "base/TrackBarPointer.h"
#include "core/MainForm.h"
#include "player/MpVolume.h"

#include <QCoreApplication>
#include <QSlider>

namespace {
void SetFromPointer(QSlider* slider, int x) {
    slider->setValue(TrackBarPositionAt(x, slider->width(), slider->minimum(), slider->maximum()));
}
} // namespace

void PreviewPlayer::SeekToSlider() {
    if (!f_.PlayerLoaded) return;
    // The seek itself waits for the next tick, so a drag gives at most one seek per tick; the device
    // is paused meanwhile (once, at the first request).
    if (!f_.SeekPending && Mode() == MediaDevice::Mode::Playing) mp().Pause();
    f_.SeekPending = true;
}

void PreviewPlayer::ApplyVolume() {
    const int volume = f_.tbVolume->value();
    // Without a device the level waits for the first play, which makes the device at the slider's level.
    if (mp_) SetPlayerVolume(*mp_, volume);
    f_.tbVolume->setToolTip(
        QCoreApplication::translate("PreviewPlayer", "Громкость %1% (клавиши +/-) ").arg(volume / 10));
}

void PreviewPlayer::tbPosMouseDown(Qt::MouseButton, int x, int) {
    SetFromPointer(f_.tbPos, x);
    SeekToSlider();
}

void PreviewPlayer::tbPosMouseMove(Qt::MouseButtons buttons, int x, int) {
    if (!(buttons & Qt::LeftButton)) return;
    SetFromPointer(f_.tbPos, x);
    SeekToSlider();
}

void PreviewPlayer::tbVolumeMouseDown(Qt::MouseButton, int x, int) {
    SetFromPointer(f_.tbVolume, x);
    ApplyVolume();
}

void PreviewPlayer::tbVolumeMouseMove(Qt::MouseButtons buttons, int x, int) {
    if (buttons & Qt::LeftButton) SetFromPointer(f_.tbVolume, x);
    ApplyVolume();
}
