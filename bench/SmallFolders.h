#pragma once

// Trees of many small folders, shared by the sections that search or extract them.

#include <QString>

// folders × each files under root/fNNN/: Chromium "_0" entries of distinct media (MP3, MP4, WebM and Ogg
// in turn, each with its address), or plain files named by their type (every other one without an
// extension). False when a file cannot be written.
bool BuildSmallFolders(const QString& root, int folders, int each, bool entries);
