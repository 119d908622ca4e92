#pragma once

class QWidget;

// Places and sizes a window so that it lies within the available area of a screen (the one under the
// window's centre, else the primary one): a stored place from a monitor that is gone, or a size from
// another scale factor, must not leave the window off the screen. A window that fits stays as it is.
void FitToScreen(QWidget* window);
