#include "core/EventPump.h"

#include <QCoreApplication>

namespace {
constexpr qint64 kFrameMs = 16;
}

void EventPump::pump() {
    if (sinceLastRun_.elapsed() >= kFrameMs) pumpNow();
}

void EventPump::pumpNow() {
    QCoreApplication::processEvents();
    sinceLastRun_.restart();
}
