#include "core/EventPump.h"

#include <QCoreApplication>

void EventPump::pump() {
    if (sinceLastRun_.elapsed() >= frameMs_) pumpNow();
}

void EventPump::pumpNow() {
    QCoreApplication::processEvents();
    sinceLastRun_.restart();
}
