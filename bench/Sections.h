#pragma once

#include "BenchSupport.h"

// One function per section; each builds its own data, measures, checks and prints its table.

// Searches a synthetic browser-cache tree through the main window, against a bare directory walk.
bool RunScanSection(const BenchOptions& options);

// Searches the same tree 50 times in one window and prints the resident memory before and after.
bool RunSoakSection(const BenchOptions& options);

// Sorts 100,000 result rows by name and by size through a header click, against std::stable_sort.
bool RunSortSection(const BenchOptions& options);

// Copies 1,000 small files and one 1 GiB file through the copy run, against `cp`.
bool RunCopySection(const BenchOptions& options);
