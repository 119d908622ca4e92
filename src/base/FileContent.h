#pragma once

#include "base/CacheEntry.h"

#include <QByteArray>
#include <QString>

// A found file's content: the file itself, or for a browser's cache entry the body inside it. The type
// analysis, the tag reading and the copies read the content through here; the size and the date of a
// row stay the file's own. Files are opened read-only and non-blocking and are never locked.

// Where the content of an open regular file of the given size lies: its entry, or no entry (then the
// content is the whole file).
CacheEntry CacheEntryOf(int fd, qint64 size);

struct ContentHead {
    QByteArray head; // at most count bytes from the start of the content
    CacheEntry entry;
};

// The content's first count bytes and the entry the file is, if any. Empty when no file exists at path;
// throws FileReadError (base/FileHead.h) when it exists but cannot be read, as ReadFileHead does.
ContentHead ReadContentHead(const QString& path, int count);

// Reads the content of the regular file at path: its size, and count bytes at offset (within the
// content) into out. False when the file is missing or no regular file, or the bytes are not there.
class ContentReader final {
public:
    explicit ContentReader(const QString& path);
    ~ContentReader();
    ContentReader(const ContentReader&) = delete;
    ContentReader& operator=(const ContentReader&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    qint64 size() const { return entry_.isEntry() ? entry_.bodySize : fileSize_; }
    const CacheEntry& entry() const { return entry_; }
    bool readAt(qint64 offset, qint64 count, char* out) const;

private:
    int fd_ = -1;
    qint64 fileSize_ = 0;
    CacheEntry entry_;
};
