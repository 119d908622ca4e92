#include "core/EventPump.h"

#include <QCoreApplication>
#include <algorithm>

bool EventPump::due() const {
    if (frameMs_ <= 0) return true;
    return sinceLastRun_.elapsed() >= std::max(frameMs_, 4 * lastRunMs_);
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
