#include "core/ResultRow.h"

#include "base/Id3v1Tag.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

namespace ResultRow {
QString CellText(const QTreeWidgetItem* row, Cell cell) { return row->text(ColumnOf(cell)); }
void SetCell(QTreeWidgetItem* row, Cell cell, const QString& text) {
    row->setText(ColumnOf(cell), text);
}
QTreeWidgetItem* Make(const QString& caption, const QStringList& cells) {
    QStringList columns;
    columns.reserve(kCellCount + 1);
    columns << caption << cells;
    while (columns.size() < kCellCount + 1) columns << QString();
    return new QTreeWidgetItem(columns);
}
} // namespace ResultRow

int SelectedRowIndex(const QTreeWidget* list) {
    int first = -1;
    for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
        if (range.isValid() && !range.parent().isValid() && (first < 0 || range.top() < first)) first = range.top();
    }
    return first;
}

std::vector<bool> SelectedRowFlags(const QTreeWidget* list) {
    std::vector<bool> flags(list->topLevelItemCount(), false);
    for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
        if (!range.isValid() || range.parent().isValid()) continue;
        for (int row = range.top(); row <= range.bottom() && row < int(flags.size()); ++row) flags[row] = true;
    }
    return flags;
}

void SetNewNameCell(QTreeWidgetItem* row, const QString& name) {
    ResultRow::SetCell(row, ResultRow::NewName, name == row->text(ResultRow::kCaption) ? QString() : name);
}

void SetNewNameCell(QTreeWidget* list, int row, const QString& name) {
    if (QTreeWidgetItem* item = list->topLevelItem(row)) SetNewNameCell(item, name);
}

QString TagDerivedName(Id3v1Tag& tag, const QString& path) {
    tag.clear();
    tag.load(path);
    const QString artist = tag.artist();
    const QString title = tag.title();
    QString name;
    if (!artist.isEmpty() && !title.isEmpty()) {
        name = artist + QStringLiteral(" - ") + title;
    } else {
        name = artist.isEmpty() ? title : artist;
    }
    if (!name.isEmpty()) name += QStringLiteral(".mp3");
    return name;
}
