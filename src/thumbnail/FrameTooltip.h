#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class Thumbnailer;

// The tooltip of a video row's name: its text (the web address, the pieces) and a frame of the medium.
// While the frame is being made the text alone is shown; the tooltip shows the frame as soon as it is
// ready, if the pointer is still on that name. A child of the list, which it goes with.
class FrameTooltip final : public QObject {
public:
    // pathOf gives the file of a row.
    FrameTooltip(QTreeWidget* list, std::function<QString(const QTreeWidgetItem*)> pathOf);

    Thumbnailer& thumbnailer() { return *thumbnailer_; }
    // The tooltip's rich text for a row's text and picture.
    static QString TooltipText(const QString& text, const QImage& picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool showFor(const QPoint& at);
    void pictureReady(const QString& path);

    QTreeWidget* list_;
    std::function<QString(const QTreeWidgetItem*)> pathOf_;
    Thumbnailer* thumbnailer_;
    // The row whose picture the tooltip waits for, and where the pointer was.
    QString waitingPath_;
    QPoint waitingAt_;
};
