#pragma once

#include "base/IdenticalMedia.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Media of identical content are one row: the first row found stays, and each later row of the same
// content is marked as its duplicate (no type, so that hiding unknown rows takes it out) and named in
// the first row's tooltip.
class IdenticalRows final {
public:
    // The path of an identical medium listed before path in the same search, or empty. A new search
    // (another generation) starts afresh.
    // open, when given, is a reader already open on path.
    QString earlierOf(quint64 generation, const QString& path, qint64 size, const ContentReader* open = nullptr);

private:
    quint64 generation_ = ~quint64(0);
    IdenticalMedia media_;
};

// Marks the row as a duplicate of the row of the medium at firstPath (root + folder + caption).
void MarkDuplicateRow(QTreeWidget* list, QTreeWidgetItem* duplicate, const QString& root, const QString& firstPath,
                      const QString& path);
