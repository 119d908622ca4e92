#include "core/EventPump.h"

#include <QCoreApplication>
#include <algorithm>

bool EventPump::due() const {
    if (frameMs_ <= 0) return true;
    // At least ten times a second, even after a run that took long (a box the user answered, a search
    // started from inside the loop), so that the window and "Стоп" never wait for long.
    constexpr qint64 kLongestWaitMs = 100;
    return sinceLastRun_.elapsed() >= std::min(std::max(frameMs_, 4 * lastRunMs_), kLongestWaitMs);
}

void EventPump::pump() {
    if (due()) pumpNow();
}

void EventPump::pumpNow() {
    QElapsedTimer run;
    run.start();
    QCoreApplication::processEvents();
    lastRunMs_ = run.elapsed();
    sinceLastRun_.restart();
}
