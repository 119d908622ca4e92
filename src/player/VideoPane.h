#pragma once

#include <QObject>
#include <QPointer>
#include <QVideoWidget>

class QTreeWidget;

// The picture of the medium the preview plays: a QVideoWidget named "vwPreview" in the top right corner
// of the result list, over its rows, so that it is seen whichever page is open and takes no room from
// the pages (they have none to spare at the window's smallest size). It is a fraction of the list's width
// and follows the list when the window is resized. Made on the first play (making it starts the media
// framework's video part); hidden unless a medium with a picture plays or is paused.
class VideoPane final : public QObject {
public:
    explicit VideoPane(QTreeWidget* list);
    ~VideoPane() override;

    // The widget, made when first asked for.
    QVideoWidget* widget();
    void setShown(bool shown);
    bool isShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QTreeWidget* list_;
    QPointer<QVideoWidget> video_;
};
