#pragma once

#include "cache/ByteSource.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The files a medium is read from, by their index in its layout's pieces. The main file (piece 0) is open
// for the reader's lifetime; the other pieces of a joined stream are opened when read, the least recently
// opened closed past a few dozen, so a stream of thousands of segments keeps few descriptors.
class MediumPieces final {
public:
    MediumPieces();
    MediumPieces(const MediumPieces&) = delete;
    MediumPieces& operator=(const MediumPieces&) = delete;
    ~MediumPieces();

    bool empty() const { return pieces_.empty(); }
    size_t count() const { return pieces_.size(); }
    // Takes an open regular file of that size as the next piece (it is closed with the piece, also when
    // this throws).
    void add(int fd, qint64 size);
    // Closes the piece added last.
    void dropLast();
    // Room for count pieces, those past the ones added opened on first use from paths.
    void reserveJoined(size_t count);

    // The piece's bytes, opened from paths (the layout's pieces) when needed; null when it cannot be.
    FileSource* source(int index, const QStringList& paths) const;
    // The piece's descriptor when it is open now, else -1.
    int openFd(int index) const;
    // The piece's descriptor, opened from paths when needed; -1 when it cannot be.
    int fd(int index, const QStringList& paths) const;

private:
    struct Piece;
    static constexpr size_t kOpenPieces = 32;
    Piece* piece(int index, const QStringList& paths) const;

    mutable std::vector<std::unique_ptr<Piece>> pieces_;
    mutable std::vector<int> opened_; // pieces opened on use, oldest first
};

// Opens a regular file read-only and non-blocking; -1 when it cannot be, with errno in error (-1 when it is
// no regular file) and its size in size otherwise.
int OpenRegularFile(const QByteArray& name, qint64& size, int& error);
