#pragma once

#include <QSlider>

// A horizontal track bar whose mouse events are handed to the window instead of the platform's own
// handling: a click does not page towards the pointer and a drag does not move the thumb by itself; the
// handlers place the thumb under the pointer. Movements are reported also without a button held. The
// channel is drawn thin (the style's plain slider groove, without a selection range).
class TThinTrackBar final : public QSlider {
    Q_OBJECT
public:
    explicit TThinTrackBar(QWidget* parent = nullptr);

signals:
    void MouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
