/*
 * Bounds-checked reads for the two byte sources. MemorySource copies straight from its buffer.
 * FileSource serves a read from a kept head or tail block when the read lies wholly inside one,
 * and otherwise reads from the descriptor with pread. Each block is filled once, by the first read
 * that needs it, and is kept for the source's lifetime.
 */
#include "cache/ByteSource.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// Written as count <= size - offset rather than offset + count <= size, so huge values cannot
// overflow; a zero count at offset == size passes.
bool Inside(qint64 offset, qint64 count, qint64 size) {
    return offset >= 0 && count >= 0 && offset <= size && count <= size - offset;
}
} // namespace

QByteArray ByteSource::bytesAt(qint64 offset, qint64 count) {
    if (!Inside(offset, count, size())) return {};
    QByteArray bytes(count, Qt::Uninitialized);
    if (!readAt(offset, count, bytes.data())) return {};
    return bytes;
}

bool MemorySource::readAt(qint64 offset, qint64 count, char* out) {
    if (!Inside(offset, count, bytes_.size())) return false;
    if (count > 0) std::memcpy(out, bytes_.constData() + offset, size_t(count));
    return true;
}

bool FileSource::fill(QByteArray& block, qint64& blockStart, qint64 start, qint64 wanted) {
    // A block start of -1 means the block is not yet filled; once filled, even a short block is
    // never read again.
    if (blockStart >= 0) return true;
    const qint64 length = std::min(wanted, size_ - start);
    block.resize(length);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd_, block.data() + got, size_t(length - got), off_t(start + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    // A file that shrank since its size was taken keeps only what is there; later reads of the rest fail.
    block.truncate(got);
    blockStart = start;
    return true;
}

bool FileSource::readAt(qint64 offset, qint64 count, char* out) {
    if (!Inside(offset, count, size_)) return false;
    if (count == 0) return true;
    auto fromBlock = [&](const QByteArray& block, qint64 start) {
        if (offset < start || offset + count > start + block.size()) return false;
        std::memcpy(out, block.constData() + (offset - start), size_t(count));
        return true;
    };
    // A file of up to two blocks is read whole at once: its head and tail would overlap or touch.
    if (offset + count <= kBlock || size_ <= 2 * kBlock) {
        fill(head_, headStart_, 0, size_ <= 2 * kBlock ? size_ : kBlock);
        return fromBlock(head_, headStart_);
    }
    // Here size_ is over 8192, so the tail block starts at size_ - 4096 and cannot overlap the
    // head; a read that starts before the tail block goes to the pread loop.
    if (offset >= size_ - kBlock) {
        fill(tail_, tailStart_, std::max<qint64>(0, size_ - kBlock), kBlock);
        return fromBlock(tail_, tailStart_);
    }
    // Middle reads bypass both blocks; EINTR is retried, and an early end of file fails the read.
    qint64 got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, out + got, size_t(count - got), off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += n;
    }
    return true;
}
