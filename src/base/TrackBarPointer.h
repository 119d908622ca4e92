#pragma once

// The position a click or drag at x sets on a track bar of the given width and limits: the channel runs
// from 20 pixels after the left edge to 20 pixels before the right edge; the value is rounded to the
// nearest integer (halves to the even neighbour) and not yet clamped to the limits.
int TrackBarPositionAt(int x, int width, int min, int max);
