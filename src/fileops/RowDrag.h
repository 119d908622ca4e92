#pragma once

#include <QObject>
#include <QPoint>
#include <QTemporaryDir>
#include <memory>

class QMimeData;
class MainForm;

// Dragging selected rows out of the result list: the rows drop as files under their proposed names (a
// cache entry as the body it holds), made when the drag starts in a temporary folder, and as text (the
// paths of those files, one a line) for terminals. The folder lives until the next drag or the end of
// the program, so that the drop target can copy from it.
class RowDrag final : public QObject {
public:
    explicit RowDrag(MainForm& form);
    ~RowDrag() override;

    // The files of the selected rows, made anew in a fresh temporary folder; null when no row is
    // selected or none could be made.
    QMimeData* MakeDragData();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainForm& f_;
    std::unique_ptr<QTemporaryDir> folder_;
    QPoint pressedAt_;
    bool pressedOnSelection_ = false; // the left button went down in the list and no drag ran yet
};
