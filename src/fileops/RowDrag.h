#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>

class QMimeData;
class MainForm;

// Dragging selected rows out of the result list: the rows drop as files under their proposed names (a
// cache entry as the body it holds, a medium kept only in part as "<name> (partial).<ext>" with the part
// that is there) and as text (the paths of those files, one a line) for terminals. The files are made only
// when the drop target asks for them, in a temporary folder that is removed when the drag is cancelled,
// and otherwise lives until the next drag or the end of the program, so that the target can copy from it;
// an interrupt removes it too.
class RowDrag final : public QObject {
public:
    explicit RowDrag(MainForm& form);
    ~RowDrag() override;

    // The drag's data for the selected rows, which makes the files when first asked for its URLs or text;
    // null when no row is selected.
    QMimeData* MakeDragData();
    // The drag is over: a cancelled one (Qt::IgnoreAction) leaves nothing behind.
    void DragEnded(Qt::DropAction result);
    // The folder the files of the last drag were made in; empty while none was made.
    QString folder() const;

    struct Files; // the files of one drag, shared with its data

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainForm& f_;
    std::shared_ptr<Files> files_;
    QPoint pressedAt_;
    bool pressedOnSelection_ = false; // the left button went down in the list and no drag ran yet
};
