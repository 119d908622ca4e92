#pragma once

#include <QString>
#include <QStringList>

struct MediumLayout;

// How a stream joined from pieces (media/StreamAssembly.h) shows in its row: the lines of its name's
// tooltip that say how many pieces it was joined from, name its files (the first kListedFiles) and how
// many pieces the cache lacks.
constexpr int kListedFiles = 40;
QStringList StreamPiecesText(const MediumLayout& medium);
