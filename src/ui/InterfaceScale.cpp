#include "ui/InterfaceScale.h"

#include <QFontInfo>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace InterfaceScale {
namespace {
// A desktop font larger than this many times the design's is taken as a mistake (a pixel size read as
// points, say): the window would no longer fit any screen.
constexpr double kLargestFactor = 4;

std::atomic<double> factor{1};
} // namespace

QFont Choose(const QFont& desktop) {
    // A size given in pixels is read back in points (QFontInfo); one given in points is taken as given,
    // not as the whole pixels it is drawn at.
    const double points = desktop.pointSizeF() > 0 ? desktop.pointSizeF() : QFontInfo(desktop).pointSizeF();
    const double chosen =
        std::isfinite(points) ? std::clamp(points / kDesignedPointSize, 1.0, kLargestFactor) : 1;
    factor.store(chosen);
    QFont font = desktop;
    if (chosen == 1) font.setPointSizeF(kDesignedPointSize);
    return font;
}

double Factor() {
    return factor.load();
}

int Scaled(int designed) {
    const double f = factor.load();
    return f == 1 ? designed : int(std::lround(designed * f));
}

QSize Scaled(const QSize& designed) {
    return {Scaled(designed.width()), Scaled(designed.height())};
}

QRect Scaled(const QRect& designed) {
    // Edges are scaled, not the width: neighbours that touch in the design still touch.
    const int left = Scaled(designed.x()), top = Scaled(designed.y());
    return {left, top, Scaled(designed.x() + designed.width()) - left,
            Scaled(designed.y() + designed.height()) - top};
}

} // namespace InterfaceScale
