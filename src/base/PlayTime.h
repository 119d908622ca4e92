#pragma once

#include <QString>

// "m:ss" for a playing time in milliseconds. The value is taken as an unsigned 32-bit number; any
// fraction of a second counts as a further second; minutes are neither padded nor limited.
QString FormatPlayTime(qint64 ms);
