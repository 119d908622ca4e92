#pragma once

// What other subsystems need of the preview player: whether it plays, stop it, play the current row.
class PlaybackControl {
public:
    virtual ~PlaybackControl() = default;
    virtual bool IsPlaying() const = 0;
    virtual void StopPlayback() = 0;
    virtual void PlayCurrent() = 0;
};

// Until a player is attached: nothing ever plays.
class SilentPlayback final : public PlaybackControl {
public:
    bool IsPlaying() const override { return false; }
    void StopPlayback() override {}
    void PlayCurrent() override {}
};
