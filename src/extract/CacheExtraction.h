#pragma once

#include <cstdio>

struct ExtractRequest;

// Saves every recognised medium of the source folder and its subfolders into the destination folder,
// with the window's recognition, proposed names and copy, and without any window system. Files whose
// content is not recognised, and files the filters leave out, are not saved. A taken name gets " (2)",
// " (3)", ... before its extension; nothing is ever replaced. The destination is created when missing
// (not in a dry run) and is never walked itself.
// Prints one line per medium to out: type, size of the saved content in bytes, saved name, source path,
// separated by tabs; then a count. Each file that could not be read or saved goes to err with the reason.
// Returns 0 when every medium found was saved, 1 when some were not, 2 when the destination cannot be
// used (then nothing is saved).
int RunExtraction(const ExtractRequest& request, std::FILE* out, std::FILE* err);
