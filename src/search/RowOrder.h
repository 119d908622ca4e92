#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The outcome of sorting rows by a text key the way neighbour-swapping passes would: the stable order of
// the keys, and for every row whether it was ever moved up past a neighbour on the way (such a row is
// taken out and put back, and loses its selection). A row is moved up exactly when some row before it
// must come after it, so both are found in O(n log n) without running the passes.
struct RowOrder {
    std::vector<int> order;    // order[k] = the old index of the row that ends at position k
    std::vector<bool> movedUp; // by old index
};

// Text order by code point (the order of the UTF-8 bytes), case-sensitive; a prefix sorts first.
int CompareCodePoints(QStringView a, QStringView b);

// Keys compare as text, character by character, case-sensitive; a prefix sorts first.
RowOrder SortRowsByKey(const QStringList& keys, bool ascending);

// The same for numbers (sizes in bytes, times in seconds).
RowOrder SortRowsByNumber(const std::vector<qint64>& keys, bool ascending);
