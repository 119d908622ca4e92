#include "names/Id3v1Tag.h"

#include "media/FileContent.h"
#include "base/FileNameCodec.h"
#include "base/Windows1251.h"

#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString FromTagLib(const TagLib::String& s) {
    return QString::fromUtf8(s.toCString(true));
}
TagLib::String ToTagLib(const QString& s) {
    return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8);
}

// ID3v1 fields are Windows-1251 bytes padded with zeros or blanks.
QString FieldText(const char* data, int size) {
    int length = 0;
    while (length < size && data[length] != 0)
        ++length;
    return Windows1251::decode(data, length).trimmed();
}

class Cp1251Handler final : public TagLib::ID3v1::StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return ToTagLib(FieldText(data.data(), int(data.size())));
    }
    TagLib::ByteVector render(const TagLib::String& s) const override {
        const QByteArray bytes = Windows1251::encode(FromTagLib(s));
        return TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()));
    }
};

// Reads a tag block of 128 bytes with TagLib's own parser.
class ParsedTag final : public TagLib::ID3v1::Tag {
public:
    explicit ParsedTag(const TagLib::ByteVector& block) { parse(block); }
};

constexpr int kTagSize = 128;

// The last 128 bytes of the open file into block; their offset when they are a tag, otherwise -1.
qint64 ReadTagBlock(int fd, char* block) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size < kTagSize) return -1;
    const qint64 at = qint64(st.st_size) - kTagSize;
    qint64 got = 0;
    while (got < kTagSize) {
        const ssize_t n = ::pread(fd, block + got, size_t(kTagSize - got), off_t(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        got += n;
    }
    return std::memcmp(block, "TAG", 3) == 0 ? at : -1;
}

bool IsRegularFile(const QByteArray& name) {
    struct stat st;
    return ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

void InstallCodePage() {
    static const Cp1251Handler handler;
    static const bool installed = (TagLib::ID3v1::Tag::setStringHandler(&handler), true);
    (void)installed;
}

} // namespace

Id3v1Tag::Id3v1Tag() {
    InstallCodePage();
}

void Id3v1Tag::clear() {
    title_.clear();
    artist_.clear();
    album_.clear();
    year_.clear();
    comment_.clear();
    genre_ = 255;
    track_ = 0;
}

bool Id3v1Tag::load(const QString& path) {
    // The tag is the last 128 bytes of the content: the file, or the body of a browser's cache entry.
    // Only regular files are opened, and without blocking, so a pipe or device among cached files
    // cannot stall the program.
    return load(ContentReader(path));
}

bool Id3v1Tag::load(const ContentReader& content) {
    char block[kTagSize];
    const bool read = content.isOpen() && content.size() >= kTagSize &&
                      content.readAt(content.size() - kTagSize, kTagSize, block);
    return read && loadBlock(block);
}

bool Id3v1Tag::load(int fd) {
    char block[kTagSize];
    return ReadTagBlock(fd, block) >= 0 && loadBlock(block);
}

int Id3v1Tag::saveInto(int fd) const {
    char block[kTagSize];
    const qint64 existing = ReadTagBlock(fd, block);
    qint64 at = existing;
    if (at < 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0) return errno;
        at = st.st_size;
    }
    TagLib::ID3v1::Tag tag;
    tag.setTitle(ToTagLib(title_));
    tag.setArtist(ToTagLib(artist_));
    tag.setAlbum(ToTagLib(album_));
    tag.setYear(year_.toUInt());
    tag.setComment(ToTagLib(comment_));
    tag.setTrack(unsigned(track_));
    tag.setGenreNumber(unsigned(genre_));
    TagLib::ByteVector rendered = tag.render();
    if (rendered.size() != kTagSize) return EINVAL;
    QByteArray bytes(rendered.data(), kTagSize);
    // As in save(): without a track the comment has all 30 bytes.
    const QByteArray comment = Windows1251::encode(comment_).left(30);
    if (track_ == 0 && comment.size() > 28) bytes.replace(97, comment.size(), comment);
    for (qint64 done = 0; done < kTagSize;) {
        const ssize_t put = ::pwrite(fd, bytes.constData() + done, size_t(kTagSize - done), off_t(at + done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        done += put;
    }
    return 0;
}

bool Id3v1Tag::loadBlock(const char* block) {
    if (std::memcmp(block, "TAG", 3) != 0) return false;
    const ParsedTag tag(TagLib::ByteVector(block, kTagSize));
    title_ = FromTagLib(tag.title());
    artist_ = FromTagLib(tag.artist());
    album_ = FromTagLib(tag.album());
    year_ = tag.year() ? QString::number(tag.year()) : QString();
    // TagLib reads a comment of all 30 bytes (a tag without a track) as Latin-1, past the code page.
    const bool hasTrack = block[125] == 0 && block[126] != 0;
    comment_ = FieldText(block + 97, hasTrack ? 28 : 30);
    track_ = int(tag.track());
    genre_ = int(tag.genreNumber());
    return true;
}

bool Id3v1Tag::save(const QString& path) const {
    const QByteArray name = FileNameCodec::encode(path);
    if (!IsRegularFile(name)) return false;
    TagLib::MPEG::File file(name.constData(), false);
    if (!file.isOpen() || file.readOnly()) return false;
    TagLib::ID3v1::Tag* tag = file.ID3v1Tag(true);
    tag->setTitle(ToTagLib(title_));
    tag->setArtist(ToTagLib(artist_));
    tag->setAlbum(ToTagLib(album_));
    tag->setYear(year_.toUInt());
    tag->setComment(ToTagLib(comment_));
    tag->setTrack(unsigned(track_));
    tag->setGenreNumber(unsigned(genre_));
    if (!file.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v4,
                   TagLib::File::DoNotDuplicate))
        return false;
    // TagLib always writes the ID3v1.1 layout, whose comment holds 28 bytes before the track. Without a
    // track the field has all 30 bytes, so a longer comment is written whole into the tag at the end.
    const QByteArray comment = Windows1251::encode(comment_).left(30);
    if (track_ == 0 && comment.size() > 28) {
        file.seek(-128 + 97, TagLib::File::End);
        file.writeBlock(TagLib::ByteVector(comment.constData(), unsigned(comment.size())));
    }
    return true;
}
