/*
 * Works out the text a type cell shows. The stored percentage is read from the caption column of
 * the same row. With no percentage, or a whole one, the plain type is shown, and an empty type
 * stays empty. Otherwise a part is appended: "частично" when the percentage is negative, so "MP4"
 * with 18 becomes "MP4 · 18%".
 */
#include "search/TypeCellDelegate.h"

#include "core/ResultRow.h"

#include <QTreeWidget>

QString TypeCellDelegate::ShownText(const QModelIndex& index) {
    const QString type = index.data(Qt::DisplayRole).toString();
    const QVariant stored = index.siblingAtColumn(ResultRow::kCaption).data(ResultRow::kStoredPercentRole);
    const int percent = stored.isValid() ? stored.toInt() : ResultRow::kWhole;
    if (type.isEmpty() || percent == ResultRow::kWhole) return type;
    const QString part = percent < 0 ? QCoreApplication::translate("TypeAnalysis", "частично")
                                     : QStringLiteral("%1%").arg(percent);
    return type + QStringLiteral(" · ") + part;
}

// Only the drawn text changes, so the model's display data still holds the bare type.
void TypeCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = ShownText(index);
}
