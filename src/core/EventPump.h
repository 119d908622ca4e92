#pragma once

#include <QElapsedTimer>

// Lets the window breathe inside a long loop. Called after every file; it runs the event loop only
// when about one frame (16 ms) has passed since it last did, or four times as long as the last run took
// (repainting a long list costs more, but never more than 100 ms), so repaints do not dominate the loop.
class EventPump final {
public:
    EventPump() { sinceLastRun_.start(); }
    void pump();
    // Whether the next pump() runs the event loop.
    bool due() const;
    // Runs the event loop now, whatever the time.
    void pumpNow();
    // Tests set 0 to run the event loop after every file, as a slow machine would.
    void setFrameMs(qint64 ms) { frameMs_ = ms; }

private:
    QElapsedTimer sinceLastRun_;
    qint64 frameMs_ = 16;
    qint64 lastRunMs_ = 0;
};
