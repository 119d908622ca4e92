/*
 * Turns each press, move and release on the horizontal slider into a signal carrying the pointer's
 * position in widget coordinates, and accepts the event, so the slider's own handling never runs.
 */
#include "ui/ThinTrackBar.h"

#include <QMouseEvent>

TThinTrackBar::TThinTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // Without tracking, moves would reach mouseMoveEvent only while a button is held.
    setMouseTracking(true);
    setTickPosition(QSlider::NoTicks);
}

void TThinTrackBar::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), event->buttons(), at.x(), at.y());
    event->accept();
}

void TThinTrackBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseMove(event->buttons(), at.x(), at.y());
    event->accept();
}

void TThinTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseUp(event->button(), event->buttons(), at.x(), at.y());
    event->accept();
}
