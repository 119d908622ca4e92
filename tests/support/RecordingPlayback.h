#pragma once

#include "player/PlaybackControl.h"

#include <QStringList>
#include <memory>

// A player that only records what the window asks of it. The call list outlives the player, so a test
// can read it after handing the player to the window.
class RecordingPlayback final : public PlaybackControl {
public:
    explicit RecordingPlayback(std::shared_ptr<QStringList> calls, bool playing = false)
        : calls_(std::move(calls)), playing_(playing) {}
    bool IsPlaying() const override { return playing_; }
    void StopPlayback() override {
        *calls_ << "stop";
        playing_ = false;
    }
    void PlayCurrent() override {
        *calls_ << "play";
        playing_ = true;
    }
    void SeekToSlider() override { *calls_ << "seek"; }
    void ApplyVolume() override { *calls_ << "volume"; }
    void lwFilesDblClick() override { *calls_ << "dblclick"; }

private:
    std::shared_ptr<QStringList> calls_;
    bool playing_;
};
