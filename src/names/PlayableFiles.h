#pragma once

#include <QString>

// Which files the preview player plays: by the file's extension, or by the recognised type of a file
// whose own extension says nothing (then through a copy that carries the type as its extension).

struct Playability {
    bool playable = false;
    // The recognised type text, unchanged, when the file is played through a copy; empty otherwise.
    QString copyExt;
};

// fileName: the row's file name; typeCell: the row's last cell (a recognised type or attribute letters).
Playability PlayabilityOf(const QString& fileName, const QString& typeCell);
