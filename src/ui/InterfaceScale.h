#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

// The windows were laid out for an 8 pt interface font. A larger desktop font is used as it is, and every
// designed place and size grows with it in proportion, so that its texts keep fitting; a smaller one gives
// way to the design's 8 pt. The factor is chosen once, as the first window is made, and holds for every
// window after it.
namespace InterfaceScale {

constexpr double kDesignedPointSize = 8;

// The interface font for the desktop's font; sets the factor the designed places grow by.
QFont Choose(const QFont& desktop);
// How much the designed places grow: 1 at the design's font.
double Factor();

int Scaled(int designed);
QSize Scaled(const QSize& designed);
QRect Scaled(const QRect& designed);

} // namespace InterfaceScale
