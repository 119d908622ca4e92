#pragma once

#include <QCoreApplication>
#include <QStyledItemDelegate>

// Draws the type cell of a medium the cache keeps only in part with how much of it is there ("MP4 · 18%",
// or "MP4 · частично" when the whole's size is not known), so that it is seen at a glance; the cell's text
// stays the type, which the rest of the program reads.
class TypeCellDelegate final : public QStyledItemDelegate {
    Q_DECLARE_TR_FUNCTIONS(TypeCellDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // What the cell of the index shows.
    static QString ShownText(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
