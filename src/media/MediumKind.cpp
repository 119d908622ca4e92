#include "media/MediumKind.h"

#include "media/MediumKinds.h"

const MediumKind& OpenMedium(MediumOpening& opening) {
    static const JoinedStreamMedium stream;
    static const SparseEntryMedium sparse;
    static const StoreBodyMedium store;
    static const EntryBodyMedium entry;
    static const PlainFileMedium plain;
    // A stream's main file is an entry too, and a sparse entry's "_0" parses as one: the joined and the
    // sparse kinds come first; a plain file is what is left.
    static const MediumKind* const kinds[] = {&stream, &sparse, &store, &entry};
    for (const MediumKind* kind : kinds)
        if (kind->open(opening)) return *kind;
    plain.open(opening);
    return plain;
}
