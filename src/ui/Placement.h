#pragma once

#include "ui/InterfaceScale.h"

#include <QString>

// Names a control after its member, puts it at its designed place (grown with the interface font, see
// InterfaceScale.h) and gives it its hint.
template <class W>
W* placed(W* widget, const QString& name, int x, int y, int w, int h, const QString& hint = {}) {
    widget->setObjectName(name);
    widget->setGeometry(InterfaceScale::Scaled(QRect(x, y, w, h)));
    if (!hint.isEmpty()) widget->setToolTip(hint);
    return widget;
}
