/*
 * Makes the first three columns (fewer if the list has fewer) fill the viewport. Each column's
 * width is its own part, which the user or the settings set, plus a shared part of the room left
 * over. A viewport resize calls share(), which recomputes both parts. sectionResized records a new
 * own part unless share() itself caused the resize.
 */
#include "search/ColumnFill.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <numeric>

namespace {
constexpr int kSharingColumns = 3; // name, new name, path
}

ColumnFill::ColumnFill(QTreeWidget* list) : QObject(list), list_(list) {
    connect(list_->header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { sectionResized(column, newSize); });
    list_->viewport()->installEventFilter(this);
}

int ColumnFill::OwnWidth(int column) const {
    const int shared = column >= 0 && column < int(shared_.size()) ? shared_[size_t(column)] : 0;
    return std::max(0, list_->columnWidth(column) - shared);
}

bool ColumnFill::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) share();
    return QObject::eventFilter(watched, event);
}

void ColumnFill::sectionResized(int column, int newSize) {
    // applying_ is set while share() sets widths, so its own changes are not taken for the user's.
    if (applying_ || column < 0) return;
    // The user (or the settings) gave the column a width: that is its own, with what it was given on top.
    if (column >= int(shared_.size())) shared_.resize(size_t(column) + 1, 0);
    if (column >= int(own_.size())) own_.resize(size_t(column) + 1, 0);
    own_[size_t(column)] = std::max(0, newSize - shared_[size_t(column)]);
}

void ColumnFill::share() {
    const int columns = list_->columnCount();
    own_.resize(size_t(columns), 0);
    shared_.resize(size_t(columns), 0);
    for (int c = 0; c < columns; ++c)
        own_[size_t(c)] = OwnWidth(c);
    const int total = std::accumulate(own_.begin(), own_.end(), 0);
    // When the own parts already exceed the viewport, room is 0 and every column shrinks back to
    // its own part.
    const int room = std::max(0, list_->viewport()->width() - total);
    const int sharing = std::min(columns, kSharingColumns);
    const int sharingWidth = std::accumulate(own_.begin(), own_.begin() + sharing, 0);
    const QScopedValueRollback guard(applying_, true);
    int given = 0;
    for (int c = 0; c < columns; ++c) {
        int part = 0;
        if (c < sharing && room > 0 && sharingWidth > 0) {
            // Shares follow the own parts, and the last sharing column takes the remainder, so
            // rounding loses nothing: room 100 over own widths 50, 100, 150 gives 16, 33 and 51.
            // qint64 keeps room times width from overflowing.
            part = c == sharing - 1 ? room - given : int(qint64(room) * own_[size_t(c)] / sharingWidth);
            given += part;
        }
        shared_[size_t(c)] = part;
        // Only changed widths are set, sparing needless header resize signals.
        if (list_->columnWidth(c) != own_[size_t(c)] + part) list_->setColumnWidth(c, own_[size_t(c)] + part);
    }
}
