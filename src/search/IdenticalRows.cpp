#include "search/IdenticalRows.h"

#include "core/ResultRow.h"

#include <QCoreApplication>
#include <QTreeWidget>

QString IdenticalRows::earlierOf(quint64 generation, const QString& path, qint64 size, const ContentReader* open,
                                 std::optional<size_t> print, QTreeWidgetItem* row) {
    if (generation != generation_) {
        generation_ = generation;
        media_ = IdenticalMedia();
        rows_.clear();
    }
    const int same = media_.find(path, size, IdenticalMedia::Kind::Medium, open, print);
    if (same < 0) {
        media_.add(path, size);
        if (row) rows_.insert(path, row);
        return {};
    }
    // The row analysed again is no duplicate of itself.
    return media_.path(same) == path ? QString() : media_.path(same);
}

void MarkDuplicateRow(QTreeWidget* list, QTreeWidgetItem* duplicate, const QString& root, const QString& firstPath,
                      const QString& path, QTreeWidgetItem* firstRow) {
    constexpr int kTypeColumn = ResultRow::ColumnOf(ResultRow::AttributesOrType);
    ResultRow::SetCell(duplicate, ResultRow::AttributesOrType, QString());
    duplicate->setToolTip(kTypeColumn, QCoreApplication::translate("IdenticalRows", "повтор: %1").arg(firstPath));
    // The caption is compared first: the whole path is put together only for rows of the same name.
    const QString firstName = firstPath.mid(firstPath.lastIndexOf(u'/') + 1);
    const auto isFirst = [&](QTreeWidgetItem* row) {
        return row->text(ResultRow::kCaption) == firstName &&
               root + ResultRow::CellText(row, ResultRow::Folder) + row->text(ResultRow::kCaption) == firstPath;
    };
    const auto mark = [&](QTreeWidgetItem* row) {
        const QString tip = row->toolTip(ResultRow::kCaption);
        const QString line = QCoreApplication::translate("IdenticalRows", "тот же файл: %1").arg(path);
        row->setToolTip(ResultRow::kCaption, tip.isEmpty() ? line : tip + u'\n' + line);
    };
    // The remembered row is only trusted while the list still holds it (its pointer is compared, never
    // followed, until then) and it is still the first medium's row.
    if (firstRow && list->indexOfTopLevelItem(firstRow) >= 0 && isFirst(firstRow)) {
        mark(firstRow);
        return;
    }
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (!isFirst(row)) continue;
        mark(row);
        return;
    }
}
