#include "desktop/HintSwitch.h"

#include <QCoreApplication>
#include <QEvent>

HintSwitch::HintSwitch(QObject* owner) : QObject(owner) {
    // Every tool tip starts as a ToolTip event to the widget under the mouse, which the application's
    // filters see first.
    QCoreApplication::instance()->installEventFilter(this);
}

bool HintSwitch::eventFilter(QObject* watched, QEvent* event) {
    if (!shown_ && event->type() == QEvent::ToolTip) return true;
    return QObject::eventFilter(watched, event);
}
