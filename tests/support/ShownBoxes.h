#pragma once

#include "core/MessageBox.h"

#include <QStringList>

// The message boxes shown so far, as "text|title".
inline QStringList ShownBoxes() {
    QStringList out;
    for (const MessageBox::Shown& s : MessageBox::shown())
        out << s.text + u'|' + s.title;
    return out;
}
