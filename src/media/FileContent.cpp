#include "media/FileContent.h"

#include "media/AssembledMedia.h"
#include "cache/BodyDecoder.h"
#include "cache/ByteSource.h"
#include "cache/CacheStorageMetadata.h"
#include "media/FileHead.h"
#include "base/FileNameCodec.h"
#include "cache/FirefoxCacheStorage.h"
#include "cache/SnappyFrames.h"
#include "media/MediaSignatures.h"
#include "media/Mp4Boxes.h"
#include "cache/SparseEntry.h"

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

// An open regular file; -1 in fd when it could not be opened, with the reason in error.
int OpenRegular(const QByteArray& name, qint64& size, int& error) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISREG(st.st_mode) ? errno : -1;
        ::close(fd);
        return -1;
    }
    size = qint64(st.st_size);
    return fd;
}

} // namespace

// One file the medium is read from, open for its lifetime.
struct ContentReader::Piece {
    Piece(int descriptor, qint64 size) : fd(descriptor), source(descriptor, size) {}
    ~Piece() { ::close(fd); }
    int fd;
    // The blocks the parser read serve the tag reads at both ends of small files.
    FileSource source;
};

CacheEntry CacheEntryOf(int fd, qint64 size) {
    FileSource source(fd, size);
    return ParseCacheEntry(source);
}

ContentReader::ContentReader(const QString& path) {
    const QByteArray name = FileNameCodec::encode(path);
    qint64 size = 0;
    const int fd = OpenRegular(name, size, openError_);
    if (fd >= 0) open(path, fd, size);
}

ContentReader::ContentReader(const QString& path, int fd, qint64 size) {
    open(path, fd, size);
}

void ContentReader::open(const QString& path, int fd, qint64 size) {
    std::unique_ptr<Piece> first;
    try {
        first = std::make_unique<Piece>(fd, size);
    } catch (...) {
        ::close(fd); // the reader owns it from here
        throw;
    }
    pieces_.push_back(std::move(first));
    layout_.pieces << path;
    entry_ = ParseCacheEntry(pieces_[0]->source);
    if (const auto stream = AssembledMedia::find(path)) {
        if (!stream->layout.encrypted) {
            openStream(stream->layout);
            return;
        }
        layout_.encrypted = true;
    }
    if (entry_.kind == CacheEntry::Kind::None || entry_.kind == CacheEntry::Kind::ChromiumSimple) openSparse(path);
    if (layout_.sparse) return;
    if (!entry_.isEntry() && StartsSnappyFramed(pieces_[0]->source.bytesAt(0, kSnappyStreamIdentifierSize))) {
        openSnappyFramed(path, size);
    } else if (entry_.isEntry()) {
        const QByteArray headers = pieces_[0]->source.bytesAt(entry_.headersOffset, entry_.headersSize);
        // A service worker's Cache Storage keeps the body as the page received it (decoded).
        const CacheStorageResponse stored = entry_.kind == CacheEntry::Kind::ChromiumSimple
                                                ? ReadCacheStorageMetadata(headers)
                                                : CacheStorageResponse();
        if (stored.valid) {
            LayOutEntryFacts(layout_, entry_, CacheStorageFacts(stored));
        } else {
            LayOutEntryBody(layout_, entry_, headers);
        }
    } else {
        LayOutPlainFile(layout_, size);
        layout_.endUnknown = IsFirefoxEntryPath(path);
    }
    if (!layout_.encoding.isEmpty()) {
        decoded_ = std::make_unique<DecodedBody>(
            layout_.encoding, layout_.prefixSize(),
            [this](qint64 offset, qint64 count, char* out) { return readStored(offset, count, out); });
    }
}

// A snappy-framed file is a body of Firefox's Cache Storage: all of it is the (framed) body; its address
// and the size it was written with come from the store's database.
void ContentReader::openSnappyFramed(const QString& path, qint64 size) {
    const FirefoxStoredBody stored = FirefoxCacheStorageLookup(path);
    entry_.kind = CacheEntry::Kind::FirefoxCacheStorage;
    entry_.bodySize = size;
    entry_.address = stored.address;
    ResponseFacts facts;
    facts.encoding = kSnappyFramedEncoding;
    LayOutEntryFacts(layout_, entry_, facts);
    // A stream cut at a chunk boundary still decodes: the size Firefox wrote it with tells (and how much
    // of it is there), or that it is still being written.
    layout_.totalSize = stored.diskSize;
    layout_.damaged = stored.unfinished;
}

// A Chromium "_0" with an empty body (or cut short after its key) and a "_s" beside it with the same key
// is a sparse entry.
void ContentReader::openSparse(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString sibling = SparseSiblingName(path.mid(slash + 1));
    if (sibling.isEmpty() || (entry_.isEntry() && entry_.bodySize != 0)) return;
    const QByteArray key = entry_.isEntry() ? QByteArray() : ChromiumHeaderKey(pieces_[0]->source);
    if (!entry_.isEntry() && key.isEmpty()) return;
    const QString rangesPath = path.left(slash + 1) + sibling;
    qint64 size = 0;
    int error = 0;
    const int fd = OpenRegular(FileNameCodec::encode(rangesPath), size, error);
    if (fd < 0) return;
    auto ranges = std::make_unique<Piece>(fd, size);
    const SparseFile file = ParseSparseFileOnce(fd, ranges->source);
    if (!file.valid || (!key.isEmpty() && file.key != key)) return;
    if (!entry_.isEntry()) {
        entry_.kind = CacheEntry::Kind::ChromiumSimple;
        entry_.bodyOffset = 24 + key.size();
        entry_.address = ChromiumKeyAddress(key);
    }
    pieces_.push_back(std::move(ranges));
    layout_.pieces << rangesPath;
    layout_.entry = entry_;
    layout_.address = entry_.address;
    const QByteArray headers =
        entry_.headersSize > 0 ? pieces_[0]->source.bytesAt(entry_.headersOffset, entry_.headersSize) : QByteArray();
    LayOutSparse(layout_, headers, file, 1);
}

// A stream joined from several entries: the layout the assembly made, without the pieces that are gone
// since (their bytes are missing).
void ContentReader::openStream(const MediumLayout& stream) {
    layout_ = stream;
    layout_.entry = entry_;
    pieces_.resize(size_t(stream.pieces.size()));
    std::vector<bool> gone(pieces_.size(), false);
    for (size_t i = 1; i < pieces_.size(); ++i) {
        struct stat st;
        if (::stat(FileNameCodec::encode(stream.pieces.at(qsizetype(i))).constData(), &st) == 0 &&
            S_ISREG(st.st_mode))
            continue;
        gone[i] = true;
        ++layout_.missingPieces;
    }
    std::erase_if(layout_.extents, [&gone](const MediumExtent& e) { return gone[size_t(e.piece)]; });
}

ContentReader::Piece* ContentReader::piece(int index) const {
    std::unique_ptr<Piece>& slot = pieces_[size_t(index)];
    if (slot) return slot.get();
    qint64 size = 0;
    int error = 0;
    const int fd = OpenRegular(FileNameCodec::encode(layout_.pieces.at(index)), size, error);
    if (fd < 0) return nullptr;
    slot = std::make_unique<Piece>(fd, size);
    opened_.push_back(index);
    if (opened_.size() > kOpenPieces) {
        pieces_[size_t(opened_.front())].reset();
        opened_.erase(opened_.begin());
    }
    return slot.get();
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
        Piece* source = piece(e.piece);
        if (!source || !source->source.readAt(e.fileOffset + (offset - e.offset), n, out)) return false;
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
    if (stretch.piece < 0 || size_t(stretch.piece) >= pieces_.size()) return -1;
    const Piece* open = piece(stretch.piece);
    return open ? open->fd : -1;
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
        const std::unique_ptr<Piece>& open = pieces_[size_t(e.piece)];
        // A joined stream's pieces are opened one by one as the copy reads them.
        out.push_back({layout_.joinedPieces > 0 || !open ? -1 : open->fd, e.fileOffset, e.length, e.piece});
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
