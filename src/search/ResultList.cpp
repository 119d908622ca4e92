/*
 * Connects the result list's header, selection, pop-up menu, select-all and clear controls to
 * handlers working on the form's list and sort state. A header click takes every row out and puts
 * them back in the order RowOrder computes. It then rebuilds the selection and current row as
 * neighbour swaps would have left them. Selection changes refresh the shown row and the status-bar
 * count, and clearing removes the selected rows and refreshes that count.
 */
#include "search/ResultList.h"

#include "core/MainForm.h"
#include "core/ResultRow.h"
#include "search/RowOrder.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

namespace {
// The size column sorts by bytes and the date column by time; the other columns by their text.
RowOrder SortedRows(const QTreeWidget* list, int column, bool ascending) {
    // Keys are read by current top-level index, so the returned order refers to the list as it
    // stands before any row is moved.
    const int count = list->topLevelItemCount();
    if (column == ResultRow::ColumnOf(ResultRow::Size) || column == ResultRow::ColumnOf(ResultRow::Date)) {
        std::vector<qint64> keys(size_t(count), 0);
        for (int i = 0; i < count; ++i)
            keys[size_t(i)] = ResultRow::SortNumber(list->topLevelItem(i), column);
        return SortRowsByNumber(keys, ascending);
    }
    QStringList keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i)
        keys << list->topLevelItem(i)->text(column);
    return SortRowsByKey(keys, ascending);
}
} // namespace

ResultList::ResultList(MainForm& form) : f_(form) {
    connect(f_.lwFiles->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { lwFilesColumnClick(c); });
    connect(f_.lwFiles, &QTreeWidget::itemSelectionChanged, this, [this] { lwFilesSelectItem(); });
    connect(f_.lwFiles, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { f_.lwFilesPopup->popup(f_.lwFiles->viewport()->mapToGlobal(at)); });
    connect(f_.miSelectAll, &QAction::triggered, this, [this] { miSelectAllClick(); });
    connect(f_.bClear, &QAbstractButton::clicked, this, [this] { bClearClick(); });
    connect(f_.miClear, &QAction::triggered, this, [this] { miClearClick(); });
    EnablePopupItems(false);
}

void ResultList::lwFilesColumnClick(int column) {
    // The same column again flips the direction; any other column starts ascending, e.g. column 2
    // ascending, click 2 gives descending, then click 3 gives column 3 ascending.
    f_.SortAscending = column == f_.SortColumn ? !f_.SortAscending : true;
    f_.SortColumn = column;
    // RenameRow is reset here because the row indices are about to change.
    f_.RenameRow = -1;
    f_.lwFiles->header()->setSortIndicatorShown(true);
    f_.lwFiles->header()->setSortIndicator(column,
                                           f_.SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    QTreeWidget* list = f_.lwFiles;
    const int count = list->topLevelItemCount();
    // An empty or one-row list keeps its order, but the indicator above is still shown.
    if (count < 2) return;

    // Selection and current row are read by old index now, because taking the rows out drops them
    // from the selection model.
    const std::vector<bool> selected = SelectedRowFlags(list);
    const RowOrder sorted = SortedRows(list, column, f_.SortAscending);
    QTreeWidgetItem* const current = list->currentItem();
    const int currentIndex = current ? list->indexOfTopLevelItem(current) : -1;

    list->setUpdatesEnabled(false);
    // Blocks itemSelectionChanged while rows leave and return, so lwFilesSelectItem does not run
    // for each intermediate state.
    const QSignalBlocker quiet(list);
    QList<QTreeWidgetItem*> rows = list->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> reordered;
    reordered.reserve(count);
    for (int oldIndex : sorted.order)
        reordered << rows[oldIndex];
    list->addTopLevelItems(reordered);

    // A row moved up was taken out and put back: it is neither selected nor focused any more.
    QItemSelection keep;
    bool selectionLost = false;
    for (int k = 0; k < count; ++k) {
        // k is the new position and the flags are by old index; e.g. old rows "B" (selected) and
        // "A" sort ascending to order [1, 0], "A" is movedUp, and "B" keeps its selection at
        // position 1.
        const int oldIndex = sorted.order[k];
        if (!selected[oldIndex]) continue;
        if (sorted.movedUp[oldIndex]) {
            selectionLost = true;
        } else {
            const QModelIndex index = list->model()->index(k, 0);
            keep.select(index, index);
        }
    }
    QItemSelectionModel* selection = list->selectionModel();
    // The current row keeps focus only if it was never moved up; its new position is where its old
    // index appears in order.
    if (currentIndex >= 0 && !sorted.movedUp[currentIndex]) {
        const auto at = std::find(sorted.order.begin(), sorted.order.end(), currentIndex);
        selection->setCurrentIndex(list->model()->index(int(at - sorted.order.begin()), 0),
                                   QItemSelectionModel::NoUpdate);
    }
    selection->select(keep, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->setUpdatesEnabled(true);
    // Rows that only slid down changed no selection; the page stays without a row until the next change.
    if (selectionLost) lwFilesSelectItem();
}

void ResultList::lwFilesSelectItem() {
    f_.ShowCurrentRow();
    const std::vector<bool> flags = SelectedRowFlags(f_.lwFiles);
    const auto selected = std::count(flags.begin(), flags.end(), true);
    // %n takes the row count and %1 the number of selected rows.
    f_.sbPanel0->setText(tr("Выделено %1 из %n файлов", "", f_.lwFiles->topLevelItemCount()).arg(selected));
}

void ResultList::miSelectAllClick() {
    f_.lwFiles->selectAll();
}

void ResultList::bClearClick() {
    f_.RenameRow = -1;
    const std::vector<bool> selected = SelectedRowFlags(f_.lwFiles);
    // With nothing selected no row is removed and the status text stays as it was.
    if (std::find(selected.begin(), selected.end(), true) == selected.end()) return;
    RemoveFlaggedRows(f_.lwFiles, selected);
    lwFilesSelectItem();
}

void ResultList::miClearClick() {
    // Goes through the clear button so bClearClick runs, with the active page remembered before
    // and restored after.
    f_.RememberActivePage();
    f_.bClear->click();
    f_.RestoreActivePage();
}

void ResultList::EnablePopupItems(bool anySelected) {
    // All eight actions are enabled or disabled together by the one flag.
    for (QAction* item :
         {f_.N1, f_.miClear, f_.miCopy, f_.miOpen, f_.nPlay, f_.miErase, f_.miUseDate, f_.miTypeAnalyze}) {
        item->setEnabled(anySelected);
    }
}
