/*
 * Opens a medium joined from a stream's pieces, using the stream given or one found by path.
 * Encrypted streams are refused but marked as encrypted. Later pieces that are no regular file are
 * counted as missing, and their extents are dropped.
 */
#include "media/AssembledMedia.h"
#include "media/MediumKinds.h"

#include "base/FileNameCodec.h"

#include <sys/stat.h>

bool JoinedStreamMedium::open(MediumOpening& m) const {
    const auto stream = m.stream ? m.stream : AssembledMedia::find(m.path);
    if (!stream) return false;
    if (stream->layout.encrypted) {
        m.layout.encrypted = true;
        return false;
    }
    m.stream = stream;
    m.layout = stream->layout;
    m.layout.entry = m.entry;
    m.pieces.reserveJoined(size_t(stream->layout.pieces.size()));
    std::vector<bool> gone(size_t(stream->layout.pieces.size()), false);
    // Piece 0 is never checked.
    for (qsizetype i = 1; i < stream->layout.pieces.size(); ++i) {
        struct stat st;
        if (::stat(FileNameCodec::encode(stream->layout.pieces.at(i)).constData(), &st) == 0 &&
            S_ISREG(st.st_mode))
            continue;
        gone[size_t(i)] = true;
        ++m.layout.missingPieces;
    }
    std::erase_if(m.layout.extents, [&gone](const MediumExtent& e) { return gone[size_t(e.piece)]; });
    return true;
}
