/*
 * Records what the user did with the rows before an automatic search clears the list: each row's
 * typed new name, the selected rows and the current row. Each row is keyed by its full path, and
 * RestoreNames and RestoreSelection give these back to the rows of the new list that have the same
 * path. Take must read the old list before it is cleared. The restore calls must use the same
 * root, or no path matches.
 */
#include "search/ListMemory.h"

#include "core/ResultRow.h"

#include <QItemSelection>
#include <QTreeWidget>

namespace {
// Plain concatenation with no separator added: root, then the folder cell, then the caption, the
// same form MarkDuplicateRow builds for firstPath.
QString PathOf(const QTreeWidgetItem* row, const QString& root) {
    return root + ResultRow::CellText(row, ResultRow::Folder) + row->text(ResultRow::kCaption);
}
} // namespace

ListMemory ListMemory::Take(const QTreeWidget* list, const QString& root) {
    ListMemory memory;
    const std::vector<bool> selected = SelectedRowFlags(list);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        const bool typed = ResultRow::HasTypedName(row);
        // Only rows with something to remember cost a path; a row that is both typed and selected
        // is stored in both collections.
        if (!typed && !selected[size_t(i)]) continue;
        const QString path = PathOf(row, root);
        if (typed) memory.typedNames_.insert(path, ResultRow::CellText(row, ResultRow::NewName));
        if (selected[size_t(i)]) memory.selected_.insert(path);
    }
    if (const QTreeWidgetItem* current = list->currentItem()) memory.current_ = PathOf(current, root);
    return memory;
}

void ListMemory::RestoreNames(QTreeWidget* list, const QString& root) const {
    if (typedNames_.isEmpty()) return;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        // A path absent from the new list is simply skipped, and paths new to this list get
        // nothing.
        const auto typed = typedNames_.constFind(PathOf(row, root));
        if (typed == typedNames_.constEnd()) continue;
        ResultRow::SetCell(row, ResultRow::NewName, *typed);
        ResultRow::MarkTypedName(row);
    }
}

void ListMemory::RestoreSelection(QTreeWidget* list, const QString& root) const {
    // Nothing remembered leaves the refilled list's selection untouched.
    if (selected_.isEmpty() && current_.isEmpty()) return;
    QItemSelection selection;
    QModelIndex current;
    QAbstractItemModel* model = list->model();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QString path = PathOf(list->topLevelItem(i), root);
        const QModelIndex index = model->index(i, 0);
        if (selected_.contains(path)) selection.select(index, index);
        if (path == current_) current = index;
    }
    QItemSelectionModel* model_ = list->selectionModel();
    if (current.isValid()) model_->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    // ClearAndSelect replaces whatever selection the refill left in one change, so an empty
    // selection still clears it; the current index was set with NoUpdate so setting it selects
    // nothing on its own.
    model_->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
