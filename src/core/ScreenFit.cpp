#include "core/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

void FitToScreen(QWidget* window) {
    const QRect frame = window->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (area.isEmpty() || area.contains(frame)) return;

    // The frame (title bar, borders) is known once the window manager framed the window; before that, room
    // is left for a usual one, so that the bottom of the window is not pushed off the screen.
    QSize decoration = frame.size() - window->size();
    if (decoration.isEmpty()) {
        const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        decoration = QSize(2 * border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border);
    }
    const QSize room = area.size() - decoration;
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    window->resize(size);
    const QSize outer = size + decoration;
    const int x = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - outer.height()));
    window->move(x, y);
}
