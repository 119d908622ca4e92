#pragma once

// What other subsystems need of the preview player: whether it plays, stop it, play the current row,
// seek to the position slider, apply the volume slider, and the result list's double-click action.
class PlaybackControl {
public:
    virtual ~PlaybackControl() = default;
    virtual bool IsPlaying() const = 0;
    virtual void StopPlayback() = 0;
    virtual void PlayCurrent() = 0;
    virtual void SeekToSlider() = 0;
    virtual void ApplyVolume() = 0;
    virtual void lwFilesDblClick() = 0;
};

// Until a player is attached: nothing ever plays.
class SilentPlayback final : public PlaybackControl {
public:
    bool IsPlaying() const override { return false; }
    void StopPlayback() override {}
    void PlayCurrent() override {}
    void SeekToSlider() override {}
    void ApplyVolume() override {}
    void lwFilesDblClick() override {}
};
