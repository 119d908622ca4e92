#include "fileops/RowDrag.h"

#include "names/FileNames.h"
#include "core/MainForm.h"
#include "core/ResultRow.h"
#include "media/ContentCopy.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

RowDrag::RowDrag(MainForm& form) : f_(form) {
    // With dragging on, a press on a selected row keeps the selection until the button is released, so
    // that several rows can be dragged; the drag itself is ours (see eventFilter).
    f_.lwFiles->setDragEnabled(true);
    f_.lwFiles->setDragDropMode(QAbstractItemView::DragOnly);
    f_.lwFiles->viewport()->installEventFilter(this);
}

RowDrag::~RowDrag() = default;

QMimeData* RowDrag::MakeDragData() {
    const std::vector<bool> selected = SelectedRowFlags(f_.lwFiles);
    if (std::find(selected.begin(), selected.end(), true) == selected.end()) return nullptr;
    folder_ = std::make_unique<QTemporaryDir>();
    if (!folder_->isValid()) return nullptr;
    const QString folder = WithTrailingBackslash(folder_->path());

    QList<QUrl> urls;
    QStringList paths;
    QSet<QString> made;
    for (int i = 0; i < int(selected.size()); ++i) {
        if (!selected[i]) continue;
        const QTreeWidgetItem* row = f_.lwFiles->topLevelItem(i);
        const QString caption = row->text(ResultRow::kCaption);
        const QString newName = ResultRow::CellText(row, ResultRow::NewName);
        const QString name = newName.isEmpty() ? caption : newName;
        if (!IsPlainFileName(name)) continue;
        const QString free = FreeFileName(folder, name, made);
        if (free.isEmpty()) continue;
        const QString source = f_.SearchRoot + ResultRow::CellText(row, ResultRow::Folder) + caption;
        const QString target = folder + free;
        // A file that vanished since the search, or cannot be read, is left out of the drop.
        if (!CopyContentFile(source, target, ExistingTarget::Keep).copied()) continue;
        made.insert(target);
        urls << QUrl::fromLocalFile(target);
        paths << target;
    }
    if (urls.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setText(paths.join(u'\n'));
    return data;
}

bool RowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != f_.lwFiles->viewport()) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        pressedOnSelection_ = press->button() == Qt::LeftButton;
        pressedAt_ = press->position().toPoint();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        pressedOnSelection_ = false;
        return false;
    }
    if (event->type() != QEvent::MouseMove || !pressedOnSelection_) return false;
    // The view has handled the press by now: a press on a row not selected before selected it.
    const auto* move = static_cast<QMouseEvent*>(event);
    const QTreeWidgetItem* item = f_.lwFiles->itemAt(pressedAt_);
    if (!(move->buttons() & Qt::LeftButton) || !item || !item->isSelected()) {
        pressedOnSelection_ = false;
        return false;
    }
    // Every move of a press on the selection is ours, so that the view never starts a drag of its own.
    if ((move->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return true;
    pressedOnSelection_ = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QMimeData* data = MakeDragData();
    QApplication::restoreOverrideCursor();
    if (!data) return true;
    auto* drag = new QDrag(f_.lwFiles);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
    return true;
}
