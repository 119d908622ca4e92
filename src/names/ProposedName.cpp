#include "names/ProposedName.h"

#include "media/FileContent.h"
#include "base/FileNameCodec.h"
#include "names/FileNames.h"
#include "names/Id3v1Tag.h"

#include "names/Id3v2NameReader.h"
#include "names/NameSanitizer.h"

#include <QUrl>

namespace {

// Tags are written by websites: the name made of them is sanitised as text from the web.
QString ArtistTitleName(const QString& artist, const QString& title) {
    QString name;
    if (!artist.isEmpty() && !title.isEmpty()) {
        name = artist + QStringLiteral(" - ") + title;
    } else {
        name = artist.isEmpty() ? title : artist;
    }
    return ProposedFileName(name, u".mp3", NameOrigin::FromWeb);
}

} // namespace

QString TagDerivedName(Id3v1Tag& tag, const QString& path) {
    return TagDerivedName(tag, ContentReader(path));
}

QString TagDerivedName(Id3v1Tag& tag, const ContentReader& content) {
    tag.clear();
    tag.load(content);
    if (tag.artist().isEmpty() && tag.title().isEmpty()) return Id3v2DerivedName(content);
    return ArtistTitleName(tag.artist(), tag.title());
}

QString Id3v2DerivedName(const QString& path) {
    return Id3v2DerivedName(ContentReader(path));
}

QString Id3v2DerivedName(const ContentReader& content) {
    if (!content.isOpen()) return {};
    const Id3v2Names names =
        ReadId3v2Names(content.size(), [&content](qint64 offset, qint64 count, char* out) {
            return content.readAt(offset, count, out);
        });
    return ArtistTitleName(names.artist, names.title);
}

QString AddressFileName(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString path = url.path(QUrl::FullyEncoded);
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

QString TypedFileName(const QString& fileName, const QString& address, const QString& type) {
    const QString dotExtension = u'.' + type.toLower();
    QString name =
        ProposedFileName(SplitFileName(AddressFileName(address)).baseName, dotExtension, NameOrigin::FromWeb);
    if (name.isEmpty())
        name = ProposedFileName(SplitFileName(fileName).baseName, dotExtension, NameOrigin::OnDisk);
    // A file called only by an extension (".mp3") still gets a name that is not hidden.
    if (name.isEmpty()) name = u'_' + dotExtension;
    return name;
}

QString TagProposedName(Id3v1Tag& tag, const QString& path) {
    return TagDerivedName(tag, path);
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
    return TypedFileName(fileName, NamingAddress(content), content.type);
}

QString NamingAddress(const RecognisedContent& content) {
    return content.medium.nameAddress.isEmpty() ? content.address : content.medium.nameAddress;
}
