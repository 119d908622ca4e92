/*
 * Builds the result list's rows and works on the list's rows and selection as a whole. A row keeps
 * its caption and five cells in a fixed array, and may also keep its size in bytes and its
 * modification time for sorting. SortNumber takes those numbers when the row has them and
 * otherwise reads them from the cell text. RemoveFlaggedRows rebuilds the list in one pass and
 * restores the selection and the current row afterwards.
 */
#include "core/ResultRow.h"

#include "names/Id3v1Tag.h"
#include "base/RowText.h"

#include <QItemSelectionModel>
#include <QTreeWidget>
#include <algorithm>

namespace {
// A row keeps its six texts in a plain array instead of a list of role values: a search makes one row
// per found file, and this is most of what a row costs.
class ResultItem final : public QTreeWidgetItem {
public:
    // Cells beyond the fifth are ignored and missing ones stay empty; a size of -1 and
    // kUnknownTime mean the number is not known.
    ResultItem(const QString& caption, const QStringList& cells, qint64 sizeBytes = -1,
               qint64 modifiedSecs = ResultRow::kUnknownTime)
        : sizeBytes_(sizeBytes), modifiedSecs_(modifiedSecs) {
        texts_[0] = caption;
        for (int i = 0; i < ResultRow::kCellCount && i < int(cells.size()); ++i)
            texts_[i + 1] = cells[i];
    }
    QVariant data(int column, int role) const override {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 &&
            column <= ResultRow::kCellCount)
            return texts_[column];
        // The size and the time behind the texts, for sorting.
        if (role == ResultRow::kNumberRole) {
            // With the current layout, the size number answers for column 4 and the time for
            // column 3.
            if (column == ResultRow::ColumnOf(ResultRow::Size) && sizeBytes_ >= 0) return sizeBytes_;
            if (column == ResultRow::ColumnOf(ResultRow::Date) && modifiedSecs_ != ResultRow::kUnknownTime)
                return modifiedSecs_;
            // An empty value for any other column makes SortNumber fall back to the cell's text.
            return {};
        }
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant& value) override {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0 &&
            column <= ResultRow::kCellCount) {
            const QString text = value.toString();
            // Setting the same text again sends no change signal, so the view does not repaint for
            // it.
            if (text == texts_[column]) return;
            texts_[column] = text;
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }
    QTreeWidgetItem* clone() const override {
        // The copy gets no cells at first; the loop then fills all five from this row.
        auto* copy = new ResultItem(texts_[0], {}, sizeBytes_, modifiedSecs_);
        for (int i = 1; i <= ResultRow::kCellCount; ++i)
            copy->texts_[i] = texts_[i];
        return copy;
    }

private:
    QString texts_[ResultRow::kCellCount + 1];
    qint64 sizeBytes_;
    qint64 modifiedSecs_;
};
} // namespace

namespace ResultRow {
QString CellText(const QTreeWidgetItem* row, Cell cell) {
    return row->text(ColumnOf(cell));
}
void SetCell(QTreeWidgetItem* row, Cell cell, const QString& text) {
    row->setText(ColumnOf(cell), text);
}
QTreeWidgetItem* Make(const QString& caption, const QStringList& cells) {
    return new ResultItem(caption, cells);
}
qint64 SortNumber(const QTreeWidgetItem* row, int column) {
    const QVariant number = row->data(column, kNumberRole);
    if (number.isValid()) return number.toLongLong();
    const QString text = row->text(column);
    // Only the first word of the size text is read. For example, a text starting with "12" gives
    // 12 * 1024 = 12288, and a text that does not read gives -1.
    if (column == ColumnOf(Size)) {
        qint64 kilobytes = 0;
        return ParseWholeNumber(text.section(u' ', 0, 0), kilobytes) ? kilobytes * 1024 : -1;
    }
    // Every column other than the size column is read as a date; a text that does not read gives
    // kUnknownTime, the smallest value.
    const QDateTime moment = ParseDateTimeText(text);
    return moment.isValid() ? moment.toSecsSinceEpoch() : kUnknownTime;
}
QTreeWidgetItem* Make(const QString& caption, const QStringList& cells, qint64 sizeBytes,
                      qint64 modifiedSecs) {
    return new ResultItem(caption, cells, sizeBytes, modifiedSecs);
}
} // namespace ResultRow

int SelectedRowIndex(const QTreeWidget* list) {
    int first = -1;
    for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
        // Only ranges of top-level rows count, and the smallest top among them is taken.
        if (range.isValid() && !range.parent().isValid() && (first < 0 || range.top() < first))
            first = range.top();
    }
    return first;
}

std::vector<bool> SelectedRowFlags(const QTreeWidget* list) {
    std::vector<bool> flags(list->topLevelItemCount(), false);
    for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
        if (!range.isValid() || range.parent().isValid()) continue;
        // Rows outside the flag vector are skipped, so a range past the last row cannot write out
        // of bounds.
        for (int row = range.top(); row <= range.bottom() && row < int(flags.size()); ++row)
            flags[row] = true;
    }
    return flags;
}

void RemoveFlaggedRows(QTreeWidget* list, const std::vector<bool>& remove) {
    // remove needs one entry for every row of the list.
    if (std::find(remove.begin(), remove.end(), true) == remove.end()) return;
    const std::vector<bool> selected = SelectedRowFlags(list);
    const QTreeWidgetItem* current = list->currentItem();
    list->setUpdatesEnabled(false);
    {
        const QSignalBlocker quiet(list);
        // All rows come out at once, so removing them sends no signal per row.
        const QList<QTreeWidgetItem*> rows = list->invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem*> kept;
        std::vector<bool> keptSelected;
        int currentAt = -1;
        for (int i = 0; i < int(rows.size()); ++i) {
            if (remove[i]) {
                delete rows[i];
                continue;
            }
            if (rows[i] == current) currentAt = int(kept.size());
            kept << rows[i];
            keptSelected.push_back(selected[i]);
        }
        list->addTopLevelItems(kept);

        QItemSelectionModel* selection = list->selectionModel();
        QAbstractItemModel* model = list->model();
        QItemSelection keep;
        // Adjacent selected rows become one range: kept flags [1,1,0,1] give the ranges 0..1 and
        // 3..3.
        for (int k = 0; k < int(keptSelected.size());) {
            if (!keptSelected[k]) {
                ++k;
                continue;
            }
            int last = k;
            while (last + 1 < int(keptSelected.size()) && keptSelected[last + 1])
                ++last;
            keep.select(model->index(k, 0), model->index(last, 0));
            k = last + 1;
        }
        if (currentAt >= 0)
            selection->setCurrentIndex(model->index(currentAt, 0), QItemSelectionModel::NoUpdate);
        // The ranges cover only column 0; the Rows flag widens them to whole rows.
        selection->select(keep, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    list->setUpdatesEnabled(true);
}

void SetNewNameCell(QTreeWidgetItem* row, const QString& name) {
    // A name equal to the caption clears the cell: for "a.mp3" the name "a.mp3" leaves the cell
    // empty, while "A.mp3" is kept.
    ResultRow::SetCell(row, ResultRow::NewName, name == row->text(ResultRow::kCaption) ? QString() : name);
}

void SetNewNameCell(QTreeWidget* list, int row, const QString& name) {
    // A row number with no row behind it changes nothing.
    if (QTreeWidgetItem* item = list->topLevelItem(row)) SetNewNameCell(item, name);
}
