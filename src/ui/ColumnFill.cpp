#include "ui/ColumnFill.h"

#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <numeric>

namespace {
constexpr int kSharingColumns = 3; // name, new name, path
}

ColumnFill::ColumnFill(QTreeWidget* list) : QObject(list), list_(list), viewport_(list->viewport()) {
    connect(list_->header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { sectionResized(column, newSize); });
    list_->viewport()->installEventFilter(this);
    // New rows may need wider cells: shared out again once the list has taken them.
    again_.setSingleShot(true);
    again_.setInterval(200);
    connect(&again_, &QTimer::timeout, this, [this] { share(); });
    connect(list_->model(), &QAbstractItemModel::rowsInserted, &again_, qOverload<>(&QTimer::start));
    connect(list_->model(), &QAbstractItemModel::dataChanged, &again_, qOverload<>(&QTimer::start));
}

int ColumnFill::OwnWidth(int column) const {
    const int shared = column >= 0 && column < int(shared_.size()) ? shared_[size_t(column)] : 0;
    return std::max(0, list_->columnWidth(column) - shared);
}

bool ColumnFill::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Resize) share();
    return QObject::eventFilter(watched, event);
}

void ColumnFill::sectionResized(int column, int newSize) {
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
    int room = std::max(0, list_->viewport()->width() - total);
    const int sharing = std::min(columns, kSharingColumns);
    std::fill(shared_.begin(), shared_.end(), 0);
    // First the other columns get what their texts need (a date, a type with its part), as far as the
    // room goes; the rest goes to the names and the path.
    for (int c = sharing; c < columns && room > 0; ++c) {
        if (list_->header()->isSectionHidden(c)) continue;
        const int needed = std::max(list_->header()->sectionSizeHint(c), static_cast<const QAbstractItemView*>(list_)->sizeHintForColumn(c));
        const int part = std::clamp(needed - own_[size_t(c)], 0, room);
        shared_[size_t(c)] = part;
        room -= part;
    }
    const int sharingWidth = std::accumulate(own_.begin(), own_.begin() + sharing, 0);
    int given = 0;
    for (int c = 0; c < sharing && room > 0 && sharingWidth > 0; ++c) {
        const int part = c == sharing - 1 ? room - given : int(qint64(room) * own_[size_t(c)] / sharingWidth);
        shared_[size_t(c)] = part;
        given += part;
    }
    const QScopedValueRollback guard(applying_, true);
    for (int c = 0; c < columns; ++c) {
        const int width = own_[size_t(c)] + shared_[size_t(c)];
        if (list_->columnWidth(c) != width) list_->setColumnWidth(c, width);
    }
}
