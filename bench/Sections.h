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

// Extracts a cache of 3,000 entries made from the real fixtures, and 5,000 cache entries in 500 folders of 10
// on the machine's cores and on one thread, with --extract, against `cp -r`.
bool RunExtractSection(const BenchOptions& options);

// Searches with analysis 50,000 real-layout cache entries of which a fifth are sparse Chromium entries or
// encoded bodies, through the window and as a dry-run extraction, against a walk reading the same bytes;
// prints the heap each listed row costs beyond a row without analysis.
bool RunPlayedSection(const BenchOptions& options);

// Searches with analysis many small folders (5,000 cache entries of distinct media in 500 folders of 10,
// 50,000 plain files in 500 folders of 100) against a walk reading the same bytes, on the machine's cores
// and on one thread.
bool RunFoldersSection(const BenchOptions& options);

// Searches with analysis a Chromium cache of 20,000 segment entries of 200 streams (HLS segments with
// their playlists, range slices) against a walk reading the same bytes.
bool RunStreamSection(const BenchOptions& options);

// Makes the tooltip's frame of a 100 MB video (made with ffmpeg; skipped without it) through the window's
// thumbnailer, and the window's longest pause meanwhile.
bool RunFrameSection(const BenchOptions& options);
// The built program's --watch: from a medium whole on disk to its copy, processor time while 50,000
// entries are watched and nothing changes, memory after 10,000 media saved.
bool RunWatchSection(const BenchOptions& options);

// Starts the program's window and a bare QMainWindow, each in a fresh process, until shown and idle.
bool RunStartupSection(const BenchOptions& options);
// The child side of that section: this executable started again to show one window and report.
bool IsStartupChild(int argc, char** argv);
int RunStartupChild(int argc, char** argv);
