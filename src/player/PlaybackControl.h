#pragma once

class QString;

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
    // The window closes: a playing device is stopped.
    virtual void FormClose() {}
    // The file at path is about to be deleted or replaced: a device holding it lets go of it first.
    virtual void ReleaseFile(const QString& path) {}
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
