#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with bytes: they are written to a new hidden file in the same folder, flushed
// to the disk and renamed over the old file, so that a failure at any point (a full disk, a write error, a
// crash) leaves the old file as it was and no partial file behind. A link at path is followed: the file it
// leads to is replaced and the link stays. A replaced file keeps its permissions. False, with the system's
// reason, when anything fails.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
