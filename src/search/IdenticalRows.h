#pragma once

#include "media/IdenticalMedia.h"

#include <QHash>
#include <QString>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// Media of identical content are one row: the first row found stays, and each later row of the same
// content is marked as its duplicate (no type, so that hiding unknown rows takes it out) and named in
// the first row's tooltip.
class IdenticalRows final {
public:
    // The path of an identical medium listed before path in the same search, or empty. A new search
    // (another generation) starts afresh.
    // open, when given, is a reader already open on path; print, when given, the medium's print
    // (IdenticalMedia::PrintOf). row is the medium's row, remembered when it is the first of its content.
    QString earlierOf(quint64 generation, const QString& path, qint64 size, const ContentReader* open = nullptr,
                      std::optional<size_t> print = {}, QTreeWidgetItem* row = nullptr);
    // The row remembered for the first medium of that path in the search, or null; it may have left the
    // list since.
    QTreeWidgetItem* rowOf(const QString& path) const { return rows_.value(path); }

private:
    quint64 generation_ = ~quint64(0);
    IdenticalMedia media_;
    QHash<QString, QTreeWidgetItem*> rows_;
};

// Marks the row as a duplicate of the row of the medium at firstPath (root + folder + caption). firstRow,
// when given, is where that row was (IdenticalRows::rowOf); it is used when it is still that row.
void MarkDuplicateRow(QTreeWidget* list, QTreeWidgetItem* duplicate, const QString& root, const QString& firstPath,
                      const QString& path, QTreeWidgetItem* firstRow = nullptr);
