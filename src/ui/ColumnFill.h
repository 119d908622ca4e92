#pragma once

#include <QObject>
#include <QTimer>
#include <vector>

class QTreeWidget;

// The result list's columns use the list's width: room beyond the columns' own widths (the window made
// wider or maximised) goes first to the other columns as far as their texts need it (a long date, a type
// with its part), then to the name, new-name and path columns in proportion to their widths. A column's
// own width is what the user gave it (or the design); the room shared out is not part of it, so the widths
// stored in the settings do not grow with a maximised window.
class ColumnFill final : public QObject {
public:
    explicit ColumnFill(QTreeWidget* list);

    // The column's width without its share of the room.
    int OwnWidth(int column) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sectionResized(int column, int newSize);
    void share();

    QTreeWidget* list_;
    // Kept apart: the filter still sees events while the list is being destroyed, when it can no longer
    // be asked for its viewport.
    QObject* viewport_;
    std::vector<int> own_;
    std::vector<int> shared_;
    bool applying_ = false;
    QTimer again_;
};
