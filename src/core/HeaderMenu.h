#pragma once

#include <QObject>

class QMenu;
class QTreeWidget;

// Showing and hiding the result list's columns. A hidden column keeps the width it had, so that showing
// it again (and the settings file) gives that width back.
namespace ListColumns {
void SetShown(QTreeWidget* list, int column, bool shown);
// The column's width, also while it is hidden.
int WidthOf(const QTreeWidget* list, int column);
} // namespace ListColumns

// The pop-up menu of the result list's header: one check item per column, which shows or hides it. The
// name column always stays.
class HeaderMenu final : public QObject {
public:
    explicit HeaderMenu(QTreeWidget* list);
    QMenu* menu() const { return menu_; }

private:
    void refresh();

    QTreeWidget* list_;
    QMenu* menu_;
};
