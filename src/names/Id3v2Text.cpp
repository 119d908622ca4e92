#include "names/Id3v2Text.h"

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <cerrno>
#include <sys/stat.h>

namespace {
void SetTextFrame(TagLib::ID3v2::Tag* tag, const char* id, const QString& text) {
    tag->removeFrames(id);
    if (text.isEmpty()) return;
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(id), TagLib::String::UTF8);
    frame->setText(TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8));
    tag->addFrame(frame);
}

// name is a regular file's name in the file system's bytes.
bool WriteInto(const QByteArray& name, const QString& artist, const QString& title) {
    TagLib::MPEG::File file(name.constData(), false);
    if (!file.isOpen() || file.readOnly()) return false;
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    SetTextFrame(tag, "TPE1", artist);
    SetTextFrame(tag, "TIT2", title);
    // Only the ID3v2 tag is written; the ID3v1 tag at the end stays byte for byte.
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                     TagLib::File::DoNotDuplicate);
}
} // namespace

int WriteId3v2ArtistTitleInto(int fd, const QString& artist, const QString& title) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    // The descriptor's own link in /proc opens the very file it is open on, also one without a name.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return WriteInto(self, artist, title) ? 0 : EIO;
}
