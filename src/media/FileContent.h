#pragma once

#include "cache/CacheEntry.h"
#include "media/Medium.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class DecodedBody;
class FileSource;

// A found file's content: the medium it is the main file of (media/Medium.h). For a plain file the file
// itself; for a browser's cache entry the body inside it, decoded when the server encoded it; for a
// Chromium sparse entry ("<hash>_0" with "<hash>_s") its ranges in offset order; for a body of Firefox's
// Cache Storage its snappy-framed bytes decoded. The type analysis, the
// tag reading and the copies read the content through here; the date of a row stays the file's own.
// Files are opened read-only and non-blocking and are never locked.

// Where the content of an open regular file of the given size lies: its entry, or no entry (then the
// content is the whole file).
CacheEntry CacheEntryOf(int fd, qint64 size);

struct ContentHead {
    QByteArray head; // at most count bytes from the start of the content
    CacheEntry entry;
};

// The content's first count bytes and the entry the file is, if any. Empty when no file exists at path;
// throws FileReadError (media/FileHead.h) when it exists but cannot be read, as ReadFileHead does, and
// when its body does not decode.
ContentHead ReadContentHead(const QString& path, int count);

// What the type analysis makes of a found file: the type of its content (empty when not recognised) and,
// for a cache entry, the web address it came from. Throws FileReadError as ReadContentHead does.
struct RecognisedContent {
    QString type;
    QString address;
    CacheEntry entry; // the entry the file is, if any
    MediumLayout medium;
    qint64 size = 0;    // the content's readable size (decoded; for a partial medium up to its first gap)
    bool whole = true;
};
RecognisedContent RecogniseContent(const QString& path);
class ContentReader;
// The same through a reader already open on path, so that the tag reading and the comparison of
// identical media that follow read the same open files.
RecognisedContent RecogniseContent(const ContentReader& reader, const QString& path);
// Whether a medium kept only in part has a first part to save: its start is there, and where the
// browser's records begin is known.
bool PartOfMediumCanBeSaved(const RecognisedContent& content);

// Reads the content of the regular file at path: its size, and count bytes at offset (within the
// content) into out. False when the file is missing or no regular file, or the bytes are not there.
// What can be read is the content from 0 up to its first gap.
class ContentReader final {
public:
    explicit ContentReader(const QString& path);
    // The same on a regular file already open (fd, of that size), which the reader takes over: a walk
    // opens through its folder's descriptor, which is quicker than a whole path.
    ContentReader(const QString& path, int fd, qint64 size);
    ~ContentReader();
    ContentReader(const ContentReader&) = delete;
    ContentReader& operator=(const ContentReader&) = delete;

    bool isOpen() const { return !pieces_.empty(); }
    // Why no file could be opened: errno, or -1 when it is no regular file; 0 when it is open.
    int openError() const { return openError_; }
    qint64 size() const;
    const CacheEntry& entry() const { return entry_; }
    const MediumLayout& medium() const { return layout_; }
    // All of the medium is there, and its body decodes when it is encoded.
    bool isWhole() const;
    // Why the content cannot be read although the file can (a body that does not decode); empty else.
    QString problem() const;
    bool readAt(qint64 offset, qint64 count, char* out) const;
    // At most count bytes from the start of the readable content (fewer when there are fewer); an
    // encoded body is decoded only that far.
    QByteArray head(qint64 count) const;

    // The readable content as stretches of files, in order, for the copy. An encoded body is decoded
    // first (into a temporary file); empty with problem() set when that fails. A stream joined from many
    // files keeps only a few of them open at a time: stretchFd opens the file of a stretch when it is read.
    struct Stretch {
        int fd; // -1 until stretchFd opens it
        qint64 fileOffset;
        qint64 length;
        int piece = -1;
    };
    std::vector<Stretch> stretches() const;
    // The open file of the stretch; -1 when it cannot be opened any more.
    int stretchFd(const Stretch& stretch) const;

private:
    struct Piece;
    static constexpr size_t kOpenPieces = 32;
    bool readStored(qint64 offset, qint64 count, char* out) const;
    void open(const QString& path, int fd, qint64 size);
    void openSparse(const QString& path);
    void openSnappyFramed(const QString& path, qint64 size);
    void openStream(const MediumLayout& stream);
    Piece* piece(int index) const;

    // A joined stream's pieces are opened when read (null until then), the least recently opened closed
    // past kOpenPieces.
    mutable std::vector<std::unique_ptr<Piece>> pieces_;
    mutable std::vector<int> opened_;
    int openError_ = 0;
    CacheEntry entry_;
    MediumLayout layout_;
    std::unique_ptr<DecodedBody> decoded_;
};
