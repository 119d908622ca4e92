#include "search/IdenticalRows.h"

#include "core/ResultRow.h"

#include <QCoreApplication>
#include <QTreeWidget>

QString IdenticalRows::earlierOf(quint64 generation, const QString& path, qint64 size, const ContentReader* open) {
    if (generation != generation_) {
        generation_ = generation;
        media_ = IdenticalMedia();
    }
    const int same = media_.find(path, size, IdenticalMedia::Kind::Medium, open);
    if (same < 0) {
        media_.add(path, size);
        return {};
    }
    // The row analysed again is no duplicate of itself.
    return media_.path(same) == path ? QString() : media_.path(same);
}

void MarkDuplicateRow(QTreeWidget* list, QTreeWidgetItem* duplicate, const QString& root, const QString& firstPath,
                      const QString& path) {
    constexpr int kTypeColumn = ResultRow::ColumnOf(ResultRow::AttributesOrType);
    ResultRow::SetCell(duplicate, ResultRow::AttributesOrType, QString());
    duplicate->setToolTip(kTypeColumn, QCoreApplication::translate("IdenticalRows", "повтор: %1").arg(firstPath));
    // The caption is compared first: the whole path is put together only for rows of the same name.
    const QString firstName = firstPath.mid(firstPath.lastIndexOf(u'/') + 1);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        if (row->text(ResultRow::kCaption) != firstName ||
            root + ResultRow::CellText(row, ResultRow::Folder) + row->text(ResultRow::kCaption) != firstPath)
            continue;
        const QString tip = row->toolTip(ResultRow::kCaption);
        const QString line = QCoreApplication::translate("IdenticalRows", "тот же файл: %1").arg(path);
        row->setToolTip(ResultRow::kCaption, tip.isEmpty() ? line : tip + u'\n' + line);
        return;
    }
}
