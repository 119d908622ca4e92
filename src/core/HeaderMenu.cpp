/*
 * Shows and hides the result list's columns, and offers that as the header's pop-up menu. While a
 * column is hidden, its width is kept in a map stored as a property of the header, keyed by the
 * column number as text, so that WidthOf and a later SetShown can read it back. HeaderMenu keeps
 * one checkable action per column, and each toggle calls SetShown; refresh brings the captions and
 * checks in line with the header before every pop-up.
 */
#include "core/HeaderMenu.h"

#include "core/ResultRow.h"
#include "ui/InterfaceScale.h"
#include "ui/MainWindowUi.h"

#include <QHeaderView>
#include <QMap>
#include <QMenu>
#include <QTreeWidget>
#include <QVariant>

namespace {
// Name of the header property that holds the widths of hidden columns; a column has an entry only
// while it is hidden, because showing it takes the entry out.
const char* const kHiddenWidths = "hiddenColumnWidths";
} // namespace

namespace ListColumns {
void SetShown(QTreeWidget* list, int column, bool shown) {
    QHeaderView* header = list->header();
    // Nothing is written when the column already has the wanted state, so hiding a hidden column
    // again cannot store over its remembered width.
    if (shown == !header->isSectionHidden(column)) return;
    QVariantMap widths = header->property(kHiddenWidths).toMap();
    const QString key = QString::number(column);
    if (shown) {
        int width = widths.take(key).toInt();
        // A column hidden at no width would come back invisible: it comes back at its designed width.
        if (width <= 0 && column < kListColumnCount) width = DesignedColumnWidth(list, column);
        header->showSection(column);
        // A column past the designed ones with no stored width keeps the size the header gives it.
        if (width > 0) header->resizeSection(column, width);
    } else {
        widths.insert(key, header->sectionSize(column));
        header->hideSection(column);
    }
    header->setProperty(kHiddenWidths, widths);
}

int WidthOf(const QTreeWidget* list, int column) {
    const QHeaderView* header = list->header();
    if (!header->isSectionHidden(column)) return header->sectionSize(column);
    return header->property(kHiddenWidths).toMap().value(QString::number(column)).toInt();
}
} // namespace ListColumns

HeaderMenu::HeaderMenu(QTreeWidget* list) : QObject(list), list_(list), menu_(new QMenu(list)) {
    menu_->setObjectName(QStringLiteral("lwFilesHeaderPopup"));
    QHeaderView* header = list_->header();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        refresh();
        menu_->popup(list_->header()->mapToGlobal(at));
    });
    refresh();
}

// The captions follow the header (the last designed column reads "Атрибуты" or "Тип").
void HeaderMenu::refresh() {
    const int columns = list_->columnCount();
    while (menu_->actions().size() < columns) {
        const int column = int(menu_->actions().size());
        QAction* item = menu_->addAction(QString());
        item->setObjectName(QStringLiteral("miColumn%1").arg(column));
        item->setCheckable(true);
        // The caption column's item is disabled, so the name column cannot be hidden.
        item->setEnabled(column != ResultRow::kCaption);
        connect(item, &QAction::toggled, this,
                [this, column](bool on) { ListColumns::SetShown(list_, column, on); });
    }
    for (int column = 0; column < columns; ++column) {
        QAction* item = menu_->actions().at(column);
        item->setText(list_->headerItem()->text(column));
        // With the signals blocked, matching the check to the header does not call SetShown.
        const QSignalBlocker quiet(item);
        item->setChecked(!list_->header()->isSectionHidden(column));
    }
}
