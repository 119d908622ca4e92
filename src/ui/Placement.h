#pragma once

#include <QString>

// Names a control after its member, puts it at its designed place and gives it its hint.
template <class W>
W* placed(W* widget, const QString& name, int x, int y, int w, int h, const QString& hint = {}) {
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    if (!hint.isEmpty()) widget->setToolTip(hint);
    return widget;
}
