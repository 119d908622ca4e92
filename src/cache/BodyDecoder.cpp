/*
 * Decodes a compressed stored body on demand. readAt asks decodeTo for enough decoded bytes, and
 * decodeTo reads the encoded body in 64 KiB blocks through the caller's reader. It feeds each
 * block to the engine chosen by the encoding, and the engine hands its output to append. append
 * keeps the output in memory up to kDecodedInMemory bytes, then moves it all to an unnamed
 * temporary file. The first error is kept and ends decoding, but bytes decoded before it can still
 * be read.
 */
#include "cache/BodyDecoder.h"

#include "cache/SnappyFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <brotli/decode.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

namespace {
constexpr qint64 kEncodedBlock = 1 << 16;
constexpr size_t kDecodedBlock = 1 << 16;
} // namespace

// One decompressor: takes encoded bytes, hands decoded bytes to a sink, says when the stream ended.
class DecodedBody::Engine {
public:
    virtual ~Engine() = default;
    // More asks for further input, End means the stream is complete, and Error means the data is
    // broken or the sink refused it.
    enum class Result { More, End, Error };
    // Feeds the input (empty at the end of the stored body); output goes to sink, which may refuse.
    virtual Result feed(const char* in, size_t size, const std::function<bool(const char*, size_t)>& sink) = 0;
};

namespace {

class ZlibEngine final : public DecodedBody::Engine {
public:
    // Window bits 15 read a zlib stream, 15 + 16 a gzip stream, and -15 (used on the retry) a raw
    // deflate stream.
    explicit ZlibEngine(bool gzip) : gzip_(gzip) { init(gzip ? 15 + 16 : 15); }
    ~ZlibEngine() override { inflateEnd(&z_); }
    Result feed(const char* in, size_t size, const std::function<bool(const char*, size_t)>& sink) override {
        if (size == 0) return Result::Error; // the body ended before the stream did
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        z_.avail_in = uInt(size);
        char out[kDecodedBlock];
        while (z_.avail_in > 0) {
            z_.next_out = reinterpret_cast<Bytef*>(out);
            z_.avail_out = uInt(sizeof out);
            const int status = inflate(&z_, Z_NO_FLUSH);
            // The raw retry happens only before any output, so no decoded byte is produced twice.
            if (status == Z_DATA_ERROR && !gzip_ && !triedRaw_ && total_ == 0) {
                // Some servers send "deflate" without the zlib wrapper: the raw stream is tried once.
                triedRaw_ = true;
                inflateEnd(&z_);
                init(-15);
                z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
                z_.avail_in = uInt(size);
                continue;
            }
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return Result::Error;
            const size_t made = sizeof out - z_.avail_out;
            total_ += made;
            if (made > 0 && !sink(out, made)) return Result::Error;
            if (status == Z_STREAM_END) return Result::End;
            // Z_BUF_ERROR with no output means zlib needs more input, so the next block is
            // awaited.
            if (status == Z_BUF_ERROR && made == 0) break;
        }
        return Result::More;
    }

private:
    void init(int windowBits) {
        z_ = {};
        inflateInit2(&z_, windowBits);
    }
    z_stream z_{};
    bool gzip_;
    bool triedRaw_ = false;
    size_t total_ = 0;
};

class BrotliEngine final : public DecodedBody::Engine {
public:
    BrotliEngine() : state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
    ~BrotliEngine() override { BrotliDecoderDestroyInstance(state_); }
    Result feed(const char* in, size_t size, const std::function<bool(const char*, size_t)>& sink) override {
        // With no decoder instance, or with an empty feed before the stream finished, the body
        // fails.
        if (!state_ || size == 0) return Result::Error;
        size_t availableIn = size;
        auto nextIn = reinterpret_cast<const uint8_t*>(in);
        for (;;) {
            uint8_t out[kDecodedBlock];
            size_t availableOut = sizeof out;
            uint8_t* nextOut = out;
            const BrotliDecoderResult r =
                BrotliDecoderDecompressStream(state_, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
            const size_t made = sizeof out - availableOut;
            if (made > 0 && !sink(reinterpret_cast<const char*>(out), made)) return Result::Error;
            if (r == BROTLI_DECODER_RESULT_SUCCESS) return Result::End;
            if (r == BROTLI_DECODER_RESULT_ERROR) return Result::Error;
            // Otherwise the output block was full, so decoding goes on into a fresh one.
            if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return Result::More;
        }
    }

private:
    BrotliDecoderState* state_;
};

class ZstdEngine final : public DecodedBody::Engine {
public:
    ZstdEngine() : stream_(ZSTD_createDStream()) {
        if (stream_) ZSTD_initDStream(stream_);
    }
    ~ZstdEngine() override { ZSTD_freeDStream(stream_); }
    Result feed(const char* in, size_t size, const std::function<bool(const char*, size_t)>& sink) override {
        if (!stream_) return Result::Error;
        // An empty feed marks the end of the body, which is fine only when the last input
        // completed a frame.
        if (size == 0) return ended_ ? Result::End : Result::Error;
        ZSTD_inBuffer input{in, size, 0};
        while (input.pos < input.size) {
            char out[kDecodedBlock];
            ZSTD_outBuffer output{out, sizeof out, 0};
            const size_t r = ZSTD_decompressStream(stream_, &output, &input);
            if (ZSTD_isError(r)) return Result::Error;
            if (output.pos > 0 && !sink(out, output.pos)) return Result::Error;
            // 0: a frame is complete; more frames may follow in the same body.
            ended_ = r == 0;
            if (r != 0 && output.pos == 0 && input.pos == input.size) break;
        }
        return Result::More;
    }

private:
    ZSTD_DStream* stream_;
    bool ended_ = false;
};

class SnappyFramedEngine final : public DecodedBody::Engine {
public:
    Result feed(const char* in, size_t size, const std::function<bool(const char*, size_t)>& sink) override {
        switch (decoder_.feed(in, size, sink)) {
        case SnappyFrameDecoder::Result::More: return Result::More;
        case SnappyFrameDecoder::Result::End: return Result::End;
        case SnappyFrameDecoder::Result::Error: break;
        }
        return Result::Error;
    }

private:
    SnappyFrameDecoder decoder_;
};

// Names are matched exactly, in the lower case that ReadResponseFacts gives them; an unknown name
// gives no engine.
std::unique_ptr<DecodedBody::Engine> EngineFor(const QByteArray& encoding) {
    if (encoding == "gzip" || encoding == "x-gzip") return std::make_unique<ZlibEngine>(true);
    if (encoding == "deflate") return std::make_unique<ZlibEngine>(false);
    if (encoding == "br") return std::make_unique<BrotliEngine>();
    if (encoding == "zstd") return std::make_unique<ZstdEngine>();
    if (encoding == kSnappyFramedEncoding) return std::make_unique<SnappyFramedEngine>();
    return {};
}

// An unnamed file in the temporary folder: it goes away with its last descriptor.
int UnnamedTemporaryFile() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    // O_TMPFILE makes a file with no name. Where the file system lacks it, a named file is made
    // and unlinked at once, leaving only the descriptor. When both fail, the result is -1 with
    // errno set.
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    QByteArray pattern = folder + "/.tg-decoded-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.constData());
    return fd;
}

} // namespace

bool IsKnownEncoding(const QByteArray& encoding) {
    // Builds an engine only to learn whether one exists.
    return EngineFor(encoding) != nullptr;
}

DecodedBody::DecodedBody(QByteArray encoding, qint64 encodedSize, EncodedReader read)
    : encoding_(std::move(encoding)), encodedSize_(encodedSize), read_(std::move(read)),
      engine_(EngineFor(encoding_)),
      limit_(std::min(kDecodedLimit, encodedSize * kDecodedRatio + kDecodedAllowance)) {
    // With no engine the body fails at once, so decodeTo returns before it would use engine_.
    if (!engine_) fail(QCoreApplication::translate("DecodedBody", "unknown content encoding \"%1\"")
                           .arg(QString::fromLatin1(encoding_)));
}

DecodedBody::~DecodedBody() {
    if (fd_ >= 0) ::close(fd_);
}

bool DecodedBody::fail(const QString& reason) {
    // Only the first reason is kept; later failures just end decoding.
    if (error_.isEmpty()) error_ = reason;
    finished_ = true;
    return false;
}

bool DecodedBody::spill() {
    if (fd_ >= 0) return true;
    fd_ = UnnamedTemporaryFile();
    if (fd_ < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The memory copy goes to the file from offset 0; a short write continues where it stopped and
    // EINTR retries.
    for (qsizetype done = 0; done < memory_.size();) {
        const ssize_t put = ::pwrite(fd_, memory_.constData() + done, size_t(memory_.size() - done), off_t(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
        done += put;
    }
    memory_ = QByteArray();
    return true;
}

bool DecodedBody::append(const char* data, size_t size) {
    // The limit is checked before anything is stored, so a refused block leaves decoded_ unchanged
    // and the engine sees the sink refuse.
    if (decoded_ + qint64(size) > limit_) {
        fail(QCoreApplication::translate("DecodedBody", "the %1 body decodes to more than %2 bytes")
                 .arg(QString::fromLatin1(encoding_))
                 .arg(limit_));
        return false;
    }
    // Memory is used only while nothing has been spilled and the total stays within
    // kDecodedInMemory. A block that would cross that line moves everything to the file first.
    if (fd_ < 0 && decoded_ + qint64(size) <= kDecodedInMemory) {
        memory_.append(data, qsizetype(size));
        decoded_ += qint64(size);
        return true;
    }
    if (!spill()) return false;
    for (size_t done = 0; done < size;) {
        // Writes at decoded_, right after the bytes already in the file.
        const ssize_t put = ::pwrite(fd_, data + done, size - done, off_t(decoded_ + qint64(done)));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
        done += size_t(put);
    }
    decoded_ += qint64(size);
    return true;
}

int DecodedBody::fd() {
    // Spills on demand, so the caller gets a descriptor holding everything decoded so far. The
    // result is -1 while nothing is decoded or when no temporary file could be made.
    if (decoded_ > 0 && fd_ < 0) spill();
    return fd_;
}

bool DecodedBody::decodeTo(qint64 upTo) {
    if (!error_.isEmpty()) return false;
    const auto sink = [this](const char* data, size_t size) { return append(data, size); };
    const QString broken = QCoreApplication::translate("DecodedBody", "the %1 body cannot be decoded")
                               .arg(QString::fromLatin1(encoding_));
    QByteArray block;
    while (!finished_ && decoded_ < upTo) {
        // At the end of the body n is 0, and the engine gets an empty feed so that it reports End
        // or Error.
        const qint64 n = std::min(kEncodedBlock, encodedSize_ - consumed_);
        block.resize(n);
        if (n > 0 && !read_(consumed_, n, block.data()))
            return fail(QCoreApplication::translate("DecodedBody", "the body cannot be read"));
        consumed_ += n;
        const Engine::Result r = engine_->feed(block.constData(), size_t(n), sink);
        if (r == Engine::Result::Error) return fail(broken);
        if (r == Engine::Result::End) {
            // Bytes after the end of the stream mean the body is not what it claims.
            if (consumed_ < encodedSize_ && encoding_ != "zstd") return fail(broken);
            finished_ = true;
        }
        // An empty feed that did not end the stream would repeat forever, so it fails the body.
        if (n == 0 && !finished_) return fail(broken);
    }
    // Also returns true when the stream finished before upTo; readAt checks how much was decoded.
    return true;
}

bool DecodedBody::readAt(qint64 offset, qint64 count, char* out) {
    if (offset < 0 || count < 0) return false;
    // A failure that comes after enough bytes were decoded still lets this read succeed.
    if (!decodeTo(offset + count) && decoded_ < offset + count) return false;
    // A range past the end of the decoded body gives false, even when decoding went fine.
    if (offset + count > decoded_) return false;
    if (fd_ < 0) {
        if (count > 0) std::memcpy(out, memory_.constData() + offset, size_t(count));
        return true;
    }
    for (qint64 got = 0; got < count;) {
        const ssize_t n = ::pread(fd_, out + got, size_t(count - got), off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 bytes before count is reached means the file holds fewer bytes than decoded_
        // claims.
        if (n <= 0) return false;
        got += n;
    }
    return true;
}
