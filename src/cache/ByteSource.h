#pragma once

#include <QByteArray>
#include <QtGlobal>

// Bytes at offsets of one file (or of a buffer), for the cache entry parser. Reads never go past the
// end: a read that asks for more than there is fails.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;
    // Exactly count bytes at offset into out; false when they are not all there or cannot be read.
    virtual bool readAt(qint64 offset, qint64 count, char* out) = 0;

    // The count bytes at offset, or empty when they cannot be read.
    QByteArray bytesAt(qint64 offset, qint64 count);
};

// A buffer in memory (tests and the fuzz target).
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(QByteArray bytes) : bytes_(std::move(bytes)) {}
    qint64 size() const override { return bytes_.size(); }
    bool readAt(qint64 offset, qint64 count, char* out) override;

private:
    QByteArray bytes_;
};

// An open regular file of a known size. The first and the last few KiB are read once and kept, so that
// the parser's small reads at both ends and the head of the content cost one or two system calls.
class FileSource final : public ByteSource {
public:
    FileSource(int fd, qint64 size) : fd_(fd), size_(size) {}
    qint64 size() const override { return size_; }
    bool readAt(qint64 offset, qint64 count, char* out) override;

private:
    static constexpr qint64 kBlock = 4096;
    bool fill(QByteArray& block, qint64& blockStart, qint64 start, qint64 wanted);
    int fd_;
    qint64 size_;
    QByteArray head_, tail_;
    qint64 headStart_ = -1, tailStart_ = -1;
};
