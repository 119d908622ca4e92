#pragma once

// What the sections on browser caches share: the bare walk that reads what the analysis reads, one
// search through the real window, and the heap the window holds.

#include <QString>
#include <QtGlobal>

#include <string>

// The least a search that analyses cache entries must do: list every folder, stat every entry, open each
// file and read its first 4 KiB (and its last 4 KiB when it is bigger), and read every sparse ranges file
// ("<16 hex>_s") whole, as the ranges' data is what a sparse medium is made of.
struct ReadingWalkTally {
    qint64 files = 0;
    qint64 folders = 0;
    qint64 bytes = 0;
};
void ReadingWalk(const std::string& path, ReadingWalkTally& tally);
// The figure of that walk over root, warmed up once (the page cache is warm, as for a user who searches
// a second time), checked to meet every one of the files each run.
struct Figure;
Figure MeasureReadingWalk(const QString& name, const QString& root, qint64 files, int repeats);

// What one search left in the list.
struct SearchOutcome {
    double ms = 0; // the click, until the search completed
    int rows = 0;
    int typed = 0;            // rows with a type
    int named = 0;            // rows with a proposed name
    int partial = 0;          // rows whose type tooltip says the medium is there only in part
    int duplicates = 0;       // rows marked as a repeat of an earlier one
    int withPieces = 0;       // rows whose name tooltip lists more than one line (pieces, address)
    QString status;           // the status text when it ended
    qint64 heapListed = -1;   // heap in use after a search without analysis in the same window
    qint64 heapAnalysed = -1; // and after the search with analysis, once its events ran
};

// Searches root ("*", subfolders, unknown rows kept) in a fresh window (offscreen), in a fresh working
// folder; only the click is timed. With measureHeap the window first searches without analysis and the
// heap in use after each search is recorded.
SearchOutcome SearchCacheInWindow(const QString& root, bool analyse, bool measureHeap = false);

// Bytes of the heap in use now (malloc's own count, unlike the resident size not blurred by pages
// malloc keeps).
qint64 HeapInUse();
