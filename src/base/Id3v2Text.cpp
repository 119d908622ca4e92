/*
 * Sets the artist and title frames of an MP3 file's ID3v2 tag and saves only that tag as version
 * 4; false when the path is no regular file, cannot be opened for writing, or the save fails.
 */
#include "base/Id3v2Text.h"

#include "base/FileNameCodec.h"

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <sys/stat.h>

namespace {
// Every frame of the id is dropped first, so at most one stays; empty text only removes.
void SetTextFrame(TagLib::ID3v2::Tag* tag, const char* id, const QString& text) {
    tag->removeFrames(id);
    if (text.isEmpty()) return;
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), TagLib::String::UTF8);
    frame->setText(TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8));
    tag->addFrame(frame);
}
} // namespace

bool WriteId3v2ArtistTitle(const QString& path, const QString& artist, const QString& title) {
    const QByteArray name = FileNameCodec::encode(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    TagLib::MPEG::File file(name.constData(), false);
    if (!file.isOpen() || file.readOnly()) return false;
    // True creates the tag when the file has none.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    SetTextFrame(tag, "TPE1", artist);
    SetTextFrame(tag, "TIT2", title);
    // Only the ID3v2 tag is written; the ID3v1 tag at the end stays byte for byte.
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                     TagLib::File::DoNotDuplicate);
}
