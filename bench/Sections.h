#pragma once

#include "BenchSupport.h"

// One function per section; each builds its own data, measures, checks and prints its table.

// Searches a synthetic browser-cache tree through the main window, against a bare directory walk.
bool RunScanSection(const BenchOptions& options);
