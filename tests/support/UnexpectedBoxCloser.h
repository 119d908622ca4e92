#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

// A box the test did not answer would wait for a click for ever. While this object lives, any modal
// window that opens is closed at once; MessageBox::shown() still lists it, so the test fails instead of
// hanging.
class UnexpectedBoxCloser final {
public:
    UnexpectedBoxCloser() {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};
