#pragma once

#include <QList>
#include <functional>

class QObject;
class QWidget;

// Enter (or Return) in one of the fields runs press; the key goes no further. An editable combo box
// takes the keys itself and hands them to its line edit by a direct call, so both are watched.
void PressOnEnter(QObject* owner, const QList<QWidget*>& fields, std::function<void()> press);
