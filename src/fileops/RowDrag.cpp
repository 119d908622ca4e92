#include "fileops/RowDrag.h"

#include "base/FileNameCodec.h"
#include "names/FileNames.h"
#include "media/Medium.h"
#include "core/MainForm.h"
#include "core/ResultRow.h"
#include "media/ContentCopy.h"
#include "platform/InterruptCleanup.h"
#include "names/NameSanitizer.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
const QString kUriList = QStringLiteral("text/uri-list");
const QString kPlainText = QStringLiteral("text/plain");
} // namespace

struct RowDrag::Files {
    struct Source {
        QString path; // the found file
        QString name; // the name it drops under
    };
    std::vector<Source> sources;
    bool made = false;
    bool cancelled = false;
    std::optional<QTemporaryDir> folder;
    std::optional<RegisteredFolder> registration;
    QList<QUrl> urls;
    QStringList paths;

    // Makes the files once; a file that vanished since the search, or cannot be read, is left out.
    void make() {
        if (made || cancelled) return;
        made = true;
        folder.emplace();
        if (!folder->isValid()) return;
        registration.emplace(FileNameCodec::encode(folder->path()));
        const QString target = WithTrailingBackslash(folder->path());
        QSet<QString> taken;
        for (const Source& source : sources) {
            if (!copy(source.path, target, source.name, MediumPart::Whole, taken))
                // Only a part of the medium is kept: the part there is, named as such.
                copy(source.path, target, PartialMediumName(source.name), MediumPart::UpToFirstGap, taken);
        }
    }

    // False only when the medium is not whole.
    bool copy(const QString& source, const QString& folderPath, const QString& name, MediumPart part,
              QSet<QString>& taken) {
        const QString free = FreeFileName(folderPath, name, taken);
        if (free.isEmpty()) return true;
        const QString target = folderPath + free;
        const ContentCopyResult result = CopyContentFile(source, target, ExistingTarget::Keep, {}, {}, part);
        if (!result.copied()) return result.problem != ContentCopyResult::Problem::NotWhole;
        taken.insert(target);
        urls << QUrl::fromLocalFile(target);
        paths << target;
        return true;
    }

    void remove() {
        cancelled = true;
        registration.reset();
        folder.reset(); // removes the folder with its files
    }
};

namespace {
// The drag's data: the files are made when a drop target first asks for the URLs or the text.
class DragData final : public QMimeData {
public:
    explicit DragData(std::shared_ptr<RowDrag::Files> files) : files_(std::move(files)) {}

    QStringList formats() const override { return {kUriList, kPlainText}; }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (!hasFormat(mimeType)) return {};
        files_->make();
        if (mimeType == kUriList) {
            if (type.id() == QMetaType::QVariantList || type.id() == QMetaType::QUrl) {
                QVariantList list;
                for (const QUrl& url : files_->urls)
                    list << url;
                return list;
            }
            QByteArray bytes;
            for (const QUrl& url : files_->urls)
                bytes += url.toEncoded() + "\r\n";
            return bytes;
        }
        const QString text = files_->paths.join(u'\n');
        if (type.id() == QMetaType::QString) return text;
        return text.toUtf8();
    }

private:
    std::shared_ptr<RowDrag::Files> files_;
};
} // namespace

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
    // The files of the last drag make room for this one's.
    if (files_ && files_->made) files_->remove();
    files_ = std::make_shared<Files>();
    for (int i = 0; i < int(selected.size()); ++i) {
        if (!selected[i]) continue;
        const QTreeWidgetItem* row = f_.lwFiles->topLevelItem(i);
        const QString caption = row->text(ResultRow::kCaption);
        const QString newName = ResultRow::CellText(row, ResultRow::NewName);
        const QString name = newName.isEmpty() ? caption : newName;
        if (!IsPlainFileName(name)) continue;
        files_->sources.push_back(
            {f_.SearchRoot + ResultRow::CellText(row, ResultRow::Folder) + caption, name});
    }
    return new DragData(files_);
}

void RowDrag::DragEnded(Qt::DropAction result) {
    if (result == Qt::IgnoreAction && files_) files_->remove();
}

QString RowDrag::folder() const {
    return files_ && files_->folder && files_->folder->isValid() ? files_->folder->path() : QString();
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
    QMimeData* data = MakeDragData();
    if (!data) return true;
    auto* drag = new QDrag(f_.lwFiles);
    drag->setMimeData(data);
    DragEnded(drag->exec(Qt::CopyAction));
    return true;
}
