#include "base/ProposedName.h"

#include "base/FileContent.h"
#include "base/FileNameCodec.h"
#include "base/FileNames.h"
#include "base/Id3v1Tag.h"

#include <QUrl>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>

namespace {

// Base name and extension, with the base cut at a character so that the name fits into the 255 bytes a
// file name may have: a long tag or address must not propose a name no copy can be made under.
QString FittingFileName(QString base, const QString& dotExtension) {
    constexpr qsizetype kMaxNameBytes = 255;
    qsizetype used = FileNameCodec::encode(dotExtension).size();
    qsizetype end = 0; // characters of the base that fit, counted from the start (a tag may be megabytes)
    while (end < base.size()) {
        const qsizetype length =
            base[end].isHighSurrogate() && end + 1 < base.size() && base[end + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype bytes = FileNameCodec::encode(base.mid(end, length)).size();
        if (used + bytes > kMaxNameBytes) break;
        used += bytes;
        end += length;
    }
    base.truncate(end);
    return base + dotExtension;
}

QString ArtistTitleName(const QString& artist, const QString& title) {
    QString name;
    if (!artist.isEmpty() && !title.isEmpty()) {
        name = artist + QStringLiteral(" - ") + title;
    } else {
        name = artist.isEmpty() ? title : artist;
    }
    if (!name.isEmpty()) name = FittingFileName(name, QStringLiteral(".mp3"));
    return name;
}

QString FromTagLib(const TagLib::String& s) {
    return QString::fromUtf8(s.toCString(true)).trimmed();
}

// ID3v2 tags are read whole into memory; a tag that claims more than this is not read.
constexpr qint64 kId3v2Limit = qint64(16) << 20;

} // namespace

QString TagDerivedName(Id3v1Tag& tag, const QString& path) {
    tag.clear();
    const ContentReader content(path);
    tag.load(content);
    if (tag.artist().isEmpty() && tag.title().isEmpty()) return Id3v2DerivedName(content);
    return ArtistTitleName(tag.artist(), tag.title());
}

QString Id3v2DerivedName(const QString& path) {
    return Id3v2DerivedName(ContentReader(path));
}

QString Id3v2DerivedName(const ContentReader& content) {
    char header[10];
    if (!content.isOpen() || !content.readAt(0, 10, header) || std::memcmp(header, "ID3", 3) != 0) return {};
    // The size is a 28-bit number in four bytes of seven bits each; a footer adds 10 bytes.
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (uchar(header[i]) & 0x80) return {};
        size = size << 7 | uchar(header[i]);
    }
    size += 10 + ((uchar(header[5]) & 0x10) ? 10 : 0);
    size = std::min(size, content.size());
    if (size > kId3v2Limit) return {};
    TagLib::ByteVector bytes(uint(size), 0);
    if (!content.readAt(0, size, bytes.data())) return {};
    TagLib::ByteVectorStream stream(bytes);
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    const TagLib::ID3v2::Tag* v2 = file.isValid() ? file.ID3v2Tag(false) : nullptr;
    if (!v2) return {};
    return ArtistTitleName(FromTagLib(v2->artist()), FromTagLib(v2->title()));
}

QString AddressFileName(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString path = url.path(QUrl::FullyEncoded);
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

QString TypedFileName(const QString& fileName, const QString& address, const QString& type) {
    QString base = SplitFileName(AddressFileName(address)).baseName;
    if (base.isEmpty()) base = SplitFileName(fileName).baseName;
    QString name = FittingFileName(base, u'.' + type.toLower());
    SanitizeFileName(name);
    return name;
}

QString TagProposedName(Id3v1Tag& tag, const QString& path) {
    QString name = TagDerivedName(tag, path);
    SanitizeFileName(name);
    return name;
}

QString ProposedMediaName(Id3v1Tag& tag, const QString& path, const QString& fileName,
                          const RecognisedContent& content) {
    if (content.type.isEmpty()) return {};
    // The window's steps: the search names a file called "*.mp3" from its tags, the analysis names MP3
    // content from its tags, and a name equal to the file's own counts as none.
    if (content.type == QStringLiteral("MP3") || SplitFileName(fileName).extension == QStringLiteral("mp3")) {
        const QString fromTags = TagProposedName(tag, path);
        if (!fromTags.isEmpty() && fromTags != fileName) return fromTags;
    }
    return TypedFileName(fileName, content.address, content.type);
}
