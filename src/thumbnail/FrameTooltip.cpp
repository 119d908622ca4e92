/*
 * Shows a frame in the tooltip of video rows' names. eventFilter watches the list's viewport, and
 * showFor builds the tooltip from the row's own tooltip text and the Thumbnailer's picture. When
 * the picture is not made yet, the path and pointer position are remembered. When the Thumbnailer
 * calls back for that path, pictureReady shows the tooltip again. Pointer leaving, clicks and
 * wheel turns drop what is waited for.
 */
#include "thumbnail/FrameTooltip.h"

#include "core/ResultRow.h"
#include "thumbnail/Thumbnailer.h"

#include <QBuffer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeWidget>

FrameTooltip::FrameTooltip(QTreeWidget* list, std::function<QString(const QTreeWidgetItem*)> pathOf)
    : QObject(list), list_(list), pathOf_(std::move(pathOf)), thumbnailer_(new Thumbnailer(this)) {
    thumbnailer_->ready = [this](const QString& path) { pictureReady(path); };
    list_->viewport()->installEventFilter(this);
}

// The text is escaped and its line breaks become <br>, while white-space:pre keeps its spacing.
// The picture is embedded as a base64 PNG data URI with its size stated. With neither, the result
// is empty.
QString FrameTooltip::TooltipText(const QString& text, const QImage& picture) {
    QString html;
    if (!text.isEmpty())
        html += QStringLiteral("<p style=\"white-space:pre\">") +
                text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</p>");
    if (!picture.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        html +=
            QStringLiteral("<p><img src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64()) +
            QStringLiteral("\" width=\"%1\" height=\"%2\"></p>").arg(picture.width()).arg(picture.height());
    }
    return html;
}

bool FrameTooltip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip:
        // Returning true consumes the event, so Qt's default tooltip for the item is not shown on
        // top of it.
        if (showFor(static_cast<QHelpEvent*>(event)->pos())) return true;
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    // Any later callback for the old path is then ignored, so a tooltip does not pop up after the
    // pointer has moved away.
    case QEvent::Wheel: waitingPath_.clear(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool FrameTooltip::showFor(const QPoint& at) {
    // Each new request replaces the previous wait, so only the latest hovered name can get a late
    // picture.
    waitingPath_.clear();
    const QTreeWidgetItem* row = list_->itemAt(at);
    // Only the caption column of rows marked as video is handled. Returning false lets the default
    // tooltip handling go on.
    if (!row || list_->header()->logicalIndexAt(at.x()) != ResultRow::kCaption ||
        !row->data(ResultRow::kCaption, ResultRow::kVideoRole).toBool())
        return false;
    const QString path = pathOf_(row);
    const QImage picture = thumbnailer_->picture(path);
    // picture() has just queued the request. A file known to have failed gets no wait, so its text
    // alone is shown for good.
    if (picture.isNull() && !thumbnailer_->failed(path)) {
        waitingPath_ = path;
        waitingAt_ = at;
    }
    const QString text = row->toolTip(ResultRow::kCaption);
    // Nothing to show, but the event is still consumed, so a tooltip left from another row is
    // hidden.
    if (picture.isNull() && text.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // Passing the row's rectangle makes the tooltip close once the pointer leaves that row.
    QToolTip::showText(list_->viewport()->mapToGlobal(at), TooltipText(text, picture), list_->viewport(),
                       list_->visualItemRect(row));
    return true;
}

void FrameTooltip::pictureReady(const QString& path) {
    if (path != waitingPath_) return;
    const QPoint at = waitingAt_;
    // The pointer is still on the name: the tooltip shows the picture now.
    if (!list_->isVisible() || list_->itemAt(at) == nullptr || pathOf_(list_->itemAt(at)) != path) {
        waitingPath_.clear();
        return;
    }
    // The cache now answers for the path. If the picture failed, showFor shows the text alone and
    // waits no more.
    showFor(at);
}
