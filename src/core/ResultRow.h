#pragma once

#include "names/ProposedName.h"

#include <QString>
#include <QStringList>
#include <limits>
#include <vector>

class Id3v1Tag;
class QTreeWidget;
class QTreeWidgetItem;

// A row of the result list: the file name as its caption (column 0) and seven text cells (columns 1..7):
// the five designed ones, then the medium's duration and its site.
namespace ResultRow {
constexpr int kCaption = 0;
enum Cell { NewName = 0, Folder = 1, Date = 2, Size = 3, AttributesOrType = 4, Duration = 5, Site = 6 };
constexpr int kCellCount = 7;
constexpr int kDesignedColumns = 6; // the caption and the five designed cells

constexpr int ColumnOf(Cell cell) {
    return int(cell) + 1;
}
QString CellText(const QTreeWidgetItem* row, Cell cell);
// The caption of the type column once types were analysed (the design's caption is "Атрибуты").
QString TypeCaption();
void SetCell(QTreeWidgetItem* row, Cell cell, const QString& text);
QTreeWidgetItem* Make(const QString& caption, const QStringList& cells);
// A found file's row also keeps its size in bytes and its modification time (seconds since the epoch),
// which the size and date columns sort by; data(column, kNumberRole) gives them.
QTreeWidgetItem* Make(const QString& caption, const QStringList& cells, qint64 sizeBytes,
                      qint64 modifiedSecs);
// Sets the row's size: its cell's text and the number it sorts by, so that the two never disagree.
void SetSize(QTreeWidgetItem* row, qint64 sizeBytes);
constexpr int kNumberRole = 0x0101; // Qt::UserRole + 1
// The caption's data in this role is true for a medium with a picture (the name's tooltip shows a frame).
constexpr int kVideoRole = 0x0102;
// The duration cell's text and the milliseconds it sorts by (negative or none: not known).
void SetDuration(QTreeWidgetItem* row, const QString& text, qint64 milliseconds);
constexpr qint64 kUnknownTime = std::numeric_limits<qint64>::min();
// The number the size, date or duration column sorts by: the row's own, or read from the cell's text for
// a row made without it (kilobytes times 1024; a date text that does not read sorts first; an unknown
// duration sorts first).
qint64 SortNumber(const QTreeWidgetItem* row, int column);
// A new name the user typed on the rename page is marked, so that an automatic search keeps it.
void MarkTypedName(QTreeWidgetItem* row);
bool HasTypedName(const QTreeWidgetItem* row);
// A medium the cache keeps only in part: how much of it is there, 0 to 100, or -1 when the whole's size is
// not known. kWhole for a medium kept whole (and for rows never analysed).
constexpr int kWhole = 101;
constexpr int kStoredPercentRole = 0x0103; // Qt::UserRole + 3, on the caption
void SetStoredPercent(QTreeWidgetItem* row, int percent);
int StoredPercent(const QTreeWidgetItem* row);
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
