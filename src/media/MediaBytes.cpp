/*
 * Gives a container reader bounded reads of a medium's content. Every read that reaches the
 * content goes through fetch, which counts it against the budget. readNear keeps one window of up
 * to 16 KiB, so nearby small reads are copied from memory and cost nothing. readAt uses the window
 * only when it already holds the bytes.
 */
#include "media/MediaBytes.h"

#include <algorithm>
#include <cstring>

MediaBytes::MediaBytes(qint64 size, Read read, qint64 mostBytes)
    : size_(std::max<qint64>(size, 0)), read_(std::move(read)), mostBytes_(mostBytes) {}

bool MediaBytes::fetch(qint64 offset, qint64 count, char* out) {
    // Once a read would pass the bound, spent_ is pinned at it, so exhausted() reports true and
    // every later fetch fails too.
    if (spent_ + count > mostBytes_) {
        spent_ = mostBytes_;
        return false;
    }
    spent_ += count;
    return read_(offset, count, out);
}

bool MediaBytes::readAt(qint64 offset, qint64 count, char* out) {
    if (offset < 0 || count < 0 || offset > size_ || count > size_ - offset) return false;
    if (count == 0) return true;
    if (windowStart_ >= 0 && offset >= windowStart_ && offset + count <= windowStart_ + window_.size()) {
        std::memcpy(out, window_.constData() + (offset - windowStart_), size_t(count));
        return true;
    }
    return fetch(offset, count, out);
}

bool MediaBytes::readNear(qint64 offset, qint64 count, char* out) {
    if (offset < 0 || count < 0 || offset > size_ || count > size_ - offset) return false;
    if (count == 0) return true;
    const auto inWindow = [&] {
        return windowStart_ >= 0 && offset >= windowStart_ && offset + count <= windowStart_ + window_.size();
    };
    // Small reads go through the window, larger ones straight to the content.
    if (!inWindow() && count <= kWindow / 4) {
        // The window stops at the content's end when it can. Content shorter than the window
        // starts it at 0: with size_ 10000, start is max(0, min(offset, -6384)) = 0 and length
        // 10000.
        const qint64 start = std::max<qint64>(0, std::min(offset, size_ - kWindow));
        const qint64 length = std::min(kWindow, size_ - start);
        window_.resize(length);
        // The window is marked empty before the fetch, so a failed fetch leaves no half-filled
        // window that later reads would trust.
        windowStart_ = -1;
        if (!fetch(start, length, window_.data())) return false;
        windowStart_ = start;
    }
    if (inWindow()) {
        std::memcpy(out, window_.constData() + (offset - windowStart_), size_t(count));
        return true;
    }
    return fetch(offset, count, out);
}

QByteArray MediaBytes::bytesAt(qint64 offset, qint64 count) {
    if (offset < 0 || offset >= size_ || count <= 0) return {};
    count = std::min(count, size_ - offset);
    QByteArray out(count, Qt::Uninitialized);
    if (!readAt(offset, count, out.data())) return {};
    return out;
}
