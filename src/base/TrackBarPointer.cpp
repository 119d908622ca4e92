#include "base/TrackBarPointer.h"

#include <cmath>
#include <limits>

int TrackBarPositionAt(int x, int width, int min, int max) {
    const int channel = width - 40;
    // A bar too narrow for a channel has no place between its ends: left half is the start, right the end.
    if (channel <= 0) return x < width / 2 ? 0 : max - min;
    const double position = double(x - 20) / double(channel) * double(max - min);
    // nearbyint in the default rounding mode: to the nearest, halves to the even neighbour.
    const double rounded = std::nearbyint(position);
    if (rounded >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (rounded <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(rounded);
}
