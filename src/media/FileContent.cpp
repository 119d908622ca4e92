#include "media/FileContent.h"

#include "base/FileNameCodec.h"
#include "cache/BodyDecoder.h"
#include "cache/ByteSource.h"
#include "media/FileHead.h"
#include "media/MediaSignatures.h"
#include "media/MediumKind.h"
#include "media/Mp4Boxes.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What is not a regular file (a pipe, a device, a folder) is read from its start as it comes, as ever.
QByteArray ReadStream(const QString& path, int count) {
    const QByteArray name = FileNameCodec::encode(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw FileReadError(path, Reason(errno));
    QByteArray head(count, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, head.data() + got, size_t(count - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw FileReadError(path, Reason(error));
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    head.truncate(got);
    return head;
}

} // namespace

CacheEntry CacheEntryOf(int fd, qint64 size) {
    FileSource source(fd, size);
    return ParseCacheEntry(source);
}

ContentReader::ContentReader(const QString& path) {
    const QByteArray name = FileNameCodec::encode(path);
    qint64 size = 0;
    const int fd = OpenRegularFile(name, size, openError_);
    if (fd >= 0) open(path, fd, size, {});
}

ContentReader::ContentReader(const QString& path, int fd, qint64 size) {
    open(path, fd, size, {});
}

ContentReader::ContentReader(const QString& path, const std::shared_ptr<const AssembledStream>& stream) {
    const QByteArray name = FileNameCodec::encode(path);
    qint64 size = 0;
    const int fd = OpenRegularFile(name, size, openError_);
    if (fd >= 0) open(path, fd, size, stream);
}

void ContentReader::open(const QString& path, int fd, qint64 size,
                         const std::shared_ptr<const AssembledStream>& stream) {
    pieces_.add(fd, size);
    layout_.pieces << path;
    entry_ = ParseCacheEntry(*pieces_.source(0, layout_.pieces));
    MediumOpening opening{path, size, entry_, layout_, pieces_, stream};
    const MediumKind& kind = OpenMedium(opening);
    stream_ = std::move(opening.stream);
    if (kind.decodesBody() && !layout_.encoding.isEmpty()) {
        decoded_ = std::make_unique<DecodedBody>(
            layout_.encoding, layout_.prefixSize(),
            [this](qint64 offset, qint64 count, char* out) { return readStored(offset, count, out); });
    }
}

ContentReader::~ContentReader() = default;

qint64 ContentReader::size() const {
    if (!isOpen()) return 0;
    if (!decoded_) return layout_.prefixSize();
    decoded_->decodeTo(std::numeric_limits<qint64>::max());
    return decoded_->error().isEmpty() ? decoded_->decodedSize() : 0;
}

bool ContentReader::isWhole() const {
    return isOpen() && layout_.whole() && problem().isEmpty();
}

QString ContentReader::problem() const {
    if (!decoded_) return {};
    decoded_->decodeTo(std::numeric_limits<qint64>::max());
    return decoded_->error();
}

bool ContentReader::readStored(qint64 offset, qint64 count, char* out) const {
    if (offset < 0 || count < 0) return false;
    // The first extent that ends after offset: a stream has thousands.
    auto first = std::upper_bound(layout_.extents.begin(), layout_.extents.end(), offset,
                                  [](qint64 at, const MediumExtent& e) { return at < e.offset; });
    if (first != layout_.extents.begin()) --first;
    for (auto it = first; it != layout_.extents.end(); ++it) {
        const MediumExtent& e = *it;
        if (count == 0) return true;
        const qint64 end = e.offset + e.length;
        if (offset >= end) continue;
        if (offset < e.offset) return false; // a gap
        const qint64 n = std::min(count, end - offset);
        FileSource* source = pieces_.source(e.piece, layout_.pieces);
        if (!source || !source->readAt(e.fileOffset + (offset - e.offset), n, out)) return false;
        offset += n;
        count -= n;
        out += n;
    }
    return count == 0;
}

bool ContentReader::readAt(qint64 offset, qint64 count, char* out) const {
    if (!isOpen() || offset < 0 || count < 0) return false;
    if (decoded_) return decoded_->error().isEmpty() && decoded_->readAt(offset, count, out);
    if (offset > layout_.prefixSize() || count > layout_.prefixSize() - offset) return false;
    return readStored(offset, count, out);
}

QByteArray ContentReader::head(qint64 count) const {
    if (!isOpen() || count <= 0) return {};
    qint64 available = 0;
    if (decoded_) {
        if (!decoded_->decodeTo(count) || !decoded_->error().isEmpty()) return {};
        available = std::min(count, decoded_->decodedSize());
    } else {
        available = std::min(count, layout_.prefixSize());
    }
    QByteArray out(available, Qt::Uninitialized);
    if (available > 0 && !readAt(0, available, out.data())) return {};
    return out;
}

int ContentReader::stretchFd(const Stretch& stretch) const {
    if (stretch.fd >= 0) return stretch.fd;
    if (stretch.piece < 0 || size_t(stretch.piece) >= pieces_.count()) return -1;
    return pieces_.fd(stretch.piece, layout_.pieces);
}

std::vector<ContentReader::Stretch> ContentReader::stretches() const {
    std::vector<Stretch> out;
    if (!isOpen()) return out;
    if (decoded_) {
        const qint64 size = this->size();
        // The copy reads a descriptor: a body decoded in memory goes to its temporary file now (a
        // failure there shows in problem()).
        const int fd = problem().isEmpty() && size > 0 ? decoded_->fd() : -1;
        if (fd >= 0) out.push_back({fd, 0, size});
        return out;
    }
    qint64 end = 0;
    for (const MediumExtent& e : layout_.extents) {
        if (e.offset != end) break;
        // A joined stream's pieces are opened one by one as the copy reads them.
        out.push_back(
            {layout_.joinedPieces > 0 ? -1 : pieces_.openFd(e.piece), e.fileOffset, e.length, e.piece});
        end += e.length;
    }
    return out;
}

namespace {

// No file at path: what is gone is no failure to read.
bool Missing(const ContentReader& reader) {
    return !reader.isOpen() && (reader.openError() == ENOENT || reader.openError() == ENOTDIR);
}

ContentHead HeadOf(const ContentReader& reader, const QString& path, int count) {
    ContentHead result;
    if (!reader.isOpen()) {
        if (reader.openError() != -1) throw FileReadError(path, Reason(reader.openError()));
        result.head = ReadStream(path, count);
        return result;
    }
    if (const QString problem = reader.problem(); !problem.isEmpty()) throw FileReadError(path, problem);
    result.entry = reader.entry();
    const qint64 wanted = std::min<qint64>(count, reader.size());
    result.head.resize(wanted);
    const bool read = wanted > 0 && reader.readAt(0, wanted, result.head.data());
    // A plain file that reports no size (in /proc, for one) or shrank under the reader is read from the
    // start as it comes.
    if (!read && !reader.entry().isEntry()) {
        result = ContentHead();
        result.head = ReadStream(path, count);
    } else if (!read) {
        result.head.clear();
    }
    return result;
}

} // namespace

ContentHead ReadContentHead(const QString& path, int count) {
    const ContentReader reader(path);
    if (Missing(reader)) return {};
    return HeadOf(reader, path, count);
}

RecognisedContent RecogniseContent(const QString& path) {
    return RecogniseContent(ContentReader(path), path);
}

RecognisedContent RecogniseContent(const ContentReader& reader, const QString& path) {
    if (Missing(reader)) return {};
    // For a browser's cache entry the head is that of the body it keeps.
    const ContentHead content = HeadOf(reader, path, kModernHeadSize);
    QString type = RecogniseType(content.head);
    if (reader.isOpen() && type.isEmpty() && content.head.startsWith(char(kTransportSyncByte))) {
        type = RecogniseTransportStream(reader.head(kTransportHeadSize));
    } else if (reader.isOpen() && IsIsoMediaType(type) && reader.isWhole()) {
        // An init segment alone holds no samples: a piece of a stream, no medium of its own.
        const Mp4Outline outline =
            ReadMp4Outline(reader.size(), [&reader](qint64 offset, qint64 count, char* out) {
                return reader.readAt(offset, count, out);
            });
        if (outline.moov && !outline.samples && outline.complete) type.clear();
    }
    return {type,          content.entry.address,
            content.entry, reader.medium(),
            reader.size(), !reader.isOpen() || reader.isWhole()};
}

bool PartOfMediumCanBeSaved(const RecognisedContent& content) {
    return content.size > 0 && !content.medium.endUnknown;
}
