#pragma once

#include <QString>

struct ContentAnalysis;
struct MediaFacts;
class QTreeWidgetItem;

// "1280 × 720, VP9": what the container says of a video's picture; empty for media without one or when
// it says nothing.
QString PictureText(const MediaFacts& facts);

// Fills a row's duration and site cells from the analysis of its content: the duration's text and the
// milliseconds it sorts by, the picture in the duration cell's tooltip, and whether the medium is a video
// (the name's tooltip then shows a frame of it).
void ShowMediaFacts(QTreeWidgetItem* row, const ContentAnalysis& analysis);
