#pragma once

#include "names/ProposedName.h"

#include <QString>
#include <QStringList>
#include <limits>
#include <vector>

class Id3v1Tag;
class QTreeWidget;
class QTreeWidgetItem;

// A row of the result list: the file name as its caption (column 0) and five text cells (columns 1..5).
namespace ResultRow {
constexpr int kCaption = 0;
enum Cell { NewName = 0, Folder = 1, Date = 2, Size = 3, AttributesOrType = 4 };
constexpr int kCellCount = 5;

constexpr int ColumnOf(Cell cell) {
    return int(cell) + 1;
}
QString CellText(const QTreeWidgetItem* row, Cell cell);
void SetCell(QTreeWidgetItem* row, Cell cell, const QString& text);
QTreeWidgetItem* Make(const QString& caption, const QStringList& cells);
// A found file's row also keeps its size in bytes and its modification time (seconds since the epoch),
// which the size and date columns sort by; data(column, kNumberRole) gives them.
QTreeWidgetItem* Make(const QString& caption, const QStringList& cells, qint64 sizeBytes,
                      qint64 modifiedSecs);
constexpr int kNumberRole = 0x0101; // Qt::UserRole + 1
constexpr qint64 kUnknownTime = std::numeric_limits<qint64>::min();
// The number the size or date column sorts by: the row's own, or read from the cell's text for a row
// made without it (kilobytes times 1024; a date text that does not read sorts first).
qint64 SortNumber(const QTreeWidgetItem* row, int column);
} // namespace ResultRow

// Position of the first selected row from the top, or -1.
int SelectedRowIndex(const QTreeWidget* list);
// Whether each row is selected, read from the selection's ranges (linear, however scattered it is).
std::vector<bool> SelectedRowFlags(const QTreeWidget* list);

// Takes the flagged rows out of the list in one go, without a selection signal per row: all rows come out,
// the removed ones are destroyed, the rest go back in their order with their selection and the current
// row as they were. The caller updates the page and the status once afterwards.
void RemoveFlaggedRows(QTreeWidget* list, const std::vector<bool>& remove);

// Cell 0 takes the name, or stays empty when the name is the file's own name (exact comparison).
void SetNewNameCell(QTreeWidgetItem* row, const QString& name);
void SetNewNameCell(QTreeWidget* list, int row, const QString& name);
