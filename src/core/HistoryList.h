#pragma once

#include <QString>

class QComboBox;

// A combo box's item list used as a most-recently-used list whose first pinnedLast + 1 entries never move.

// The selected position: the current item while the edit text still shows it, -1 once the user typed
// something else (the box then stands for typed text, not for a listed entry).
int SelectedPosition(const QComboBox* box);

void HistoryPush(const QString& text, int pinnedLast, QComboBox* box);
void HistoryRemoveCurrent(QComboBox* box);
