#pragma once

#include <QString>
#include <QtGlobal>

class Id3v1Tag;

// How many bytes writing the tags of newName adds to a copy of the content at openPath: what a dry run
// adds to the size it prints, so that it prints what a real run would save. The tags are written, as a
// real run writes them, into a stand-in in memory that holds the content's both ends at their places
// (the tags live there) and is sparse in between. 0 when the content cannot be read or the tags not be
// written (a real run reports that).
qint64 TaggedCopyGrowth(Id3v1Tag& tag, const QString& openPath, const QString& newName);
