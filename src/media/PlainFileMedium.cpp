/*
 * Lays out a plain file; a Firefox entry path has an unknown end.
 */
#include "media/MediumKinds.h"

bool PlainFileMedium::open(MediumOpening& m) const {
    LayOutPlainFile(m.layout, m.size);
    m.layout.endUnknown = IsFirefoxEntryPath(m.path);
    return true;
}
