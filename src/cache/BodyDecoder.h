#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// Decodes a body the server sent with a Content-Encoding (gzip, deflate, br, zstd) as it is read, only as
// far as a reader asks. The decoded bytes stay in memory up to kDecodedInMemory; past that (or when a
// descriptor is asked for) they go to an unnamed temporary file, so that a large body never sits in
// memory and a small one costs no file (a search decodes thousands of them). Decoding is bounded: a body may decode to at most kDecodedRatio times its stored
// size plus kDecodedAllowance, and never to more than kDecodedLimit; past that it counts as undecodable,
// so that a small body made to inflate to gigabytes fills neither memory nor disk.
inline constexpr qint64 kDecodedRatio = 64;
inline constexpr qint64 kDecodedAllowance = qint64(16) << 20;
inline constexpr qint64 kDecodedLimit = qint64(4) << 30;
inline constexpr qint64 kDecodedInMemory = qint64(1) << 20;

// Whether the encoding is one this program decodes (the name in lower case, as in the header).
bool IsKnownEncoding(const QByteArray& encoding);

class DecodedBody final {
public:
    // Reads count encoded bytes at offset into out; false when they cannot be read.
    using EncodedReader = std::function<bool(qint64 offset, qint64 count, char* out)>;
    DecodedBody(QByteArray encoding, qint64 encodedSize, EncodedReader read);
    ~DecodedBody();
    DecodedBody(const DecodedBody&) = delete;
    DecodedBody& operator=(const DecodedBody&) = delete;

    // Decodes until at least upTo bytes are there or the body ends; false on an error.
    bool decodeTo(qint64 upTo);
    bool finished() const { return finished_; }
    qint64 decodedSize() const { return decoded_; }
    // Empty while decoding goes well; otherwise what went wrong, for the user.
    const QString& error() const { return error_; }
    // A temporary file holding the decoded bytes so far (-1 before anything was decoded, or when it
    // cannot be made: error() says why).
    int fd();
    bool readAt(qint64 offset, qint64 count, char* out);

    class Engine;

private:
    bool fail(const QString& reason);
    bool append(const char* data, size_t size);
    bool spill(); // moves the bytes held in memory to the temporary file

    QByteArray encoding_;
    qint64 encodedSize_;
    EncodedReader read_;
    std::unique_ptr<Engine> engine_;
    qint64 consumed_ = 0; // encoded bytes fed to the engine
    qint64 decoded_ = 0;
    qint64 limit_;
    int fd_ = -1;
    QByteArray memory_; // the decoded bytes while they are few and no file was asked for
    bool finished_ = false;
    QString error_;
};
