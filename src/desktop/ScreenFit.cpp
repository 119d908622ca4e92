/*
 * Brings a window that reaches past its screen's available area back inside it, first shrinking
 * the window to the room left once its frame is taken off.
 */
#include "desktop/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void FitToScreen(QWidget* window) {
    const QRect frame = window->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // Does nothing when the window already fits, and also when the screen has no usable area.
    if (area.isEmpty() || area.contains(frame)) return;

    // The frame (title bar, borders) is known once the window manager framed the window; before, none.
    const QSize decoration = frame.size() - window->size();
    const QSize room = area.size() - decoration;
    // With an area of 1920x1040 and a 30-pixel title bar, the room is 1920x1010. A 1000x1200
    // window becomes 1000x1010, unless its minimum size is larger.
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    window->resize(size);
    const QSize outer = size + decoration;
    // The left edge is pulled in so that the whole frame fits, but never past the area's left
    // edge.
    const int x = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - outer.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - outer.height()));
    window->move(x, y);
}
