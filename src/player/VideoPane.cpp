#include "player/VideoPane.h"

#include <QEvent>
#include <QTreeWidget>
#include <QVideoWidget>

#include <algorithm>

namespace {
// The picture's width as a part of the list's, within these bounds; 16:9, the shape of most videos.
constexpr double kWidthShare = 0.3;
constexpr int kMinWidth = 112;
constexpr int kMaxWidth = 360;
constexpr int kMargin = 4;
} // namespace

// The filters go on now: installed while the list delivers an event (the first play starts from a
// double-click), the list would hand that event to its filters once more.
VideoPane::VideoPane(QTreeWidget* list) : list_(list) {
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
}

VideoPane::~VideoPane() {
    delete video_;
}

QVideoWidget* VideoPane::widget() {
    if (video_) return video_;
    video_ = new QVideoWidget(list_->parentWidget());
    video_->setObjectName(QStringLiteral("vwPreview"));
    video_->setAspectRatioMode(Qt::KeepAspectRatio);
    video_->setAttribute(Qt::WA_StyledBackground);
    video_->setStyleSheet(QStringLiteral("background: black"));
    video_->hide();
    place();
    return video_;
}

void VideoPane::setShown(bool shown) {
    if (!video_) {
        if (!shown) return;
        widget();
    }
    if (shown == !video_->isHidden()) return;
    if (shown) {
        place();
        video_->raise();
    }
    video_->setVisible(shown);
}

bool VideoPane::isShown() const {
    return video_ && !video_->isHidden();
}

bool VideoPane::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show: place(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void VideoPane::place() {
    if (!video_) return;
    const QWidget* viewport = list_->viewport();
    int width = std::clamp(int(list_->width() * kWidthShare), kMinWidth, kMaxWidth);
    int height = width * 9 / 16;
    // Never more than the rows' area, so that the list's header and scroll bar stay free.
    const int roomHeight = viewport->height() - 2 * kMargin;
    if (height > roomHeight && roomHeight > 0) {
        height = roomHeight;
        width = height * 16 / 9;
    }
    const QPoint at =
        viewport->mapTo(list_->parentWidget(), QPoint(viewport->width() - width - kMargin, kMargin));
    video_->setGeometry(at.x(), at.y(), width, height);
}
