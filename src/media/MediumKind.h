#pragma once

#include "cache/CacheEntry.h"
#include "media/Medium.h"
#include "media/MediumPieces.h"

#include <QString>

#include <memory>

struct AssembledStream;

// What opening a medium starts from: its main file, open as piece 0, and the entry it parses as.
struct MediumOpening {
    QString path;
    qint64 size = 0; // of the main file
    CacheEntry& entry;
    MediumLayout& layout; // its pieces start with path
    MediumPieces& pieces;
    // The joined stream the main file starts, when the caller knows it already; set by the kind that
    // opens a stream (media/AssembledMedia.h).
    std::shared_ptr<const AssembledStream> stream = {};
};

// One kind of medium a found file can be the main file of (media/MediumKinds.h): it recognises its kind
// and lays the medium out (its pieces, extents, size, encoding), which the content reader then reads.
class MediumKind {
public:
    virtual ~MediumKind() = default;
    // Lays the medium out and says true when the main file is of this kind; false leaves it to the next
    // kind (a kind may note what it found in the layout, as an encrypted stream does).
    virtual bool open(MediumOpening& opening) const = 0;
    // Whether a body the layout says is encoded is decoded as it is read (a joined stream's pieces are
    // joined as stored).
    virtual bool decodesBody() const { return true; }
};

// Lays out the medium of the opened main file: the kinds are asked in one fixed order, and the first that
// recognises it lays it out. The kind it is.
const MediumKind& OpenMedium(MediumOpening& opening);
