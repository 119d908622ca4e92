/*
 * Keeps the open descriptors of a medium's pieces, each wrapped with a FileSource, in slots
 * indexed like the layout's pieces. Pieces given by add stay open until dropped or destroyed.
 * Slots that reserveJoined leaves empty are opened by piece() on first use and recorded in
 * opened_. Once more than 32 are open that way, the earliest is closed, and it is reopened when
 * asked for again.
 */
#include "media/MediumPieces.h"

#include "base/FileNameCodec.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// One file the medium is read from, open for the piece's lifetime.
struct MediumPieces::Piece {
    Piece(int descriptor, qint64 size) : fd(descriptor), source(descriptor, size) {}
    ~Piece() { ::close(fd); }
    int fd;
    // The blocks the parser read serve the tag reads at both ends of small files.
    FileSource source;
};

int OpenRegularFile(const QByteArray& name, qint64& size, int& error) {
    // O_NONBLOCK keeps the open from waiting on something that is not a regular file, such as a
    // FIFO, before fstat rejects it.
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

MediumPieces::MediumPieces() = default;
MediumPieces::~MediumPieces() = default;

void MediumPieces::add(int fd, qint64 size) {
    std::unique_ptr<Piece> piece;
    try {
        piece = std::make_unique<Piece>(fd, size);
    } catch (...) {
        ::close(fd); // owned from the call on
        throw;
    }
    pieces_.push_back(std::move(piece));
}

void MediumPieces::dropLast() {
    if (!pieces_.empty()) pieces_.pop_back();
}

void MediumPieces::reserveJoined(size_t count) {
    if (count > pieces_.size()) pieces_.resize(count);
}

MediumPieces::Piece* MediumPieces::piece(int index, const QStringList& paths) const {
    if (index < 0 || size_t(index) >= pieces_.size()) return nullptr;
    std::unique_ptr<Piece>& slot = pieces_[size_t(index)];
    if (slot) return slot.get();
    if (index >= paths.size()) return nullptr;
    qint64 size = 0;
    int error = 0;
    const int fd = OpenRegularFile(FileNameCodec::encode(paths.at(index)), size, error);
    if (fd < 0) return nullptr;
    slot = std::make_unique<Piece>(fd, size);
    opened_.push_back(index);
    // Pieces from add are never recorded in opened_, so the main file is never closed here.
    if (opened_.size() > kOpenPieces) {
        pieces_[size_t(opened_.front())].reset();
        opened_.erase(opened_.begin());
    }
    return slot.get();
}

FileSource* MediumPieces::source(int index, const QStringList& paths) const {
    Piece* open = piece(index, paths);
    return open ? &open->source : nullptr;
}

int MediumPieces::openFd(int index) const {
    // Unlike fd, this never opens a piece: an empty slot gives -1.
    if (index < 0 || size_t(index) >= pieces_.size() || !pieces_[size_t(index)]) return -1;
    return pieces_[size_t(index)]->fd;
}

int MediumPieces::fd(int index, const QStringList& paths) const {
    const Piece* open = piece(index, paths);
    return open ? open->fd : -1;
}
