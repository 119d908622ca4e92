#include "names/Id3v2NameReader.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <optional>
#include <zlib.h>

namespace {

constexpr qint64 kHeaderSize = 10;
constexpr qint64 kWindowSize = 64 * 1024;

quint32 BigEndian(const char* p, int bytes) {
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | uchar(p[i]);
    return value;
}

// Four bytes of seven bits each; empty when a byte has its top bit set.
std::optional<quint32> SyncSafe(const char* p) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        if (uchar(p[i]) & 0x80) return std::nullopt;
        value = value << 7 | uchar(p[i]);
    }
    return value;
}

// Undoes the unsynchronisation: every 0xFF 0x00 becomes 0xFF.
QByteArray Resynchronised(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += bytes[i];
        if (uchar(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0) ++i;
    }
    return out;
}

// At most limit bytes of the zlib stream's output; what a broken stream gave up to the break.
QByteArray Inflated(const QByteArray& compressed, qint64 limit) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    QByteArray out(limit, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(limit);
    int result = Z_OK;
    while (result == Z_OK && stream.avail_out > 0 && stream.avail_in > 0)
        result = inflate(&stream, Z_NO_FLUSH);
    out.truncate(limit - qint64(stream.avail_out));
    inflateEnd(&stream);
    return out;
}

// The text of a text frame: an encoding byte, then one or more values each ended by a terminator.
QString FrameText(const QByteArray& data) {
    if (data.isEmpty()) return {};
    const uchar encoding = uchar(data[0]);
    QByteArray bytes = data.mid(1);
    QString text;
    switch (encoding) {
    case 0: text = QString::fromLatin1(bytes); break;
    case 3: text = QString::fromUtf8(bytes); break;
    case 1:
    case 2: {
        bytes.truncate(bytes.size() & ~qsizetype(1));
        QStringDecoder::Encoding utf16 = QStringDecoder::Utf16BE;
        if (bytes.startsWith("\xFF\xFE")) utf16 = QStringDecoder::Utf16LE;
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) bytes.remove(0, 2);
        QStringDecoder decoder(utf16, QStringDecoder::Flag::Stateless);
        text = decoder(bytes);
        break;
    }
    default: return {};
    }
    QStringList values = text.split(QChar(0));
    while (!values.isEmpty() && values.last().trimmed().isEmpty())
        values.removeLast();
    for (QString& value : values)
        value = value.trimmed();
    return values.join(QStringLiteral(" / "));
}

// Reads of the tag through one window, so that walking thousands of small frame headers costs a few
// reads, while a large frame that is stepped over is never read.
class TagBytes final {
public:
    TagBytes(const ContentBytes& read, qint64 end) : read_(read), end_(end) {}
    qint64 end() const { return end_; }
    bool get(qint64 offset, qint64 count, char* out) {
        if (offset < 0 || count < 0 || offset > end_ || count > end_ - offset) return false;
        if (count > kWindowSize) return read_(offset, count, out);
        if (offset < windowStart_ || offset + count > windowStart_ + window_.size()) {
            const qint64 length = std::min(kWindowSize, end_ - offset);
            window_.resize(length);
            if (!read_(offset, length, window_.data())) {
                window_.clear();
                return false;
            }
            windowStart_ = offset;
        }
        std::memcpy(out, window_.constData() + (offset - windowStart_), size_t(count));
        return true;
    }
    QByteArray bytes(qint64 offset, qint64 count) {
        QByteArray out(count, Qt::Uninitialized);
        if (!get(offset, count, out.data())) return {};
        return out;
    }

private:
    const ContentBytes& read_;
    qint64 end_;
    QByteArray window_;
    qint64 windowStart_ = 0;
};

ContentBytes MemoryBytes(const QByteArray& content) {
    return [&content](qint64 offset, qint64 count, char* out) {
        if (offset < 0 || count < 0 || offset > content.size() || count > content.size() - offset)
            return false;
        std::memcpy(out, content.constData() + offset, size_t(count));
        return true;
    };
}

struct TagLayout {
    int version = 0;                   // 2, 3 or 4
    bool framesUnsynchronised = false; // version 2.4: every frame, whatever its own flags say
};

struct FrameFlags {
    bool compressed = false;
    bool encrypted = false;
    bool unsynchronised = false;
    int extraBytes = 0; // between the frame header and its data
};

FrameFlags ReadFrameFlags(const TagLayout& tag, uchar format) {
    FrameFlags flags;
    if (tag.version == 3) {
        flags.compressed = format & 0x80;
        flags.encrypted = format & 0x40;
        flags.extraBytes = (flags.compressed ? 4 : 0) + (flags.encrypted ? 1 : 0) + ((format & 0x20) ? 1 : 0);
    } else if (tag.version == 4) {
        flags.compressed = format & 0x08;
        flags.encrypted = format & 0x04;
        flags.unsynchronised = (format & 0x02) || tag.framesUnsynchronised;
        flags.extraBytes = ((format & 0x40) ? 1 : 0) + (flags.encrypted ? 1 : 0) + ((format & 0x01) ? 4 : 0);
    }
    return flags;
}

QString ReadFrame(TagBytes& bytes, qint64 dataStart, qint64 size, const FrameFlags& flags) {
    if (flags.encrypted || size <= flags.extraBytes) return {};
    const qint64 start = dataStart + flags.extraBytes;
    const qint64 available = size - flags.extraBytes;
    // An unsynchronised frame is longer on disk than its text by at most one byte in two.
    const qint64 wanted = flags.compressed ? kId3v2CompressedLimit : (kId3v2TextLimit + 1) * 2;
    QByteArray data = bytes.bytes(start, std::min(available, wanted));
    if (flags.unsynchronised) data = Resynchronised(data);
    if (flags.compressed) data = Inflated(data, kId3v2TextLimit + 1);
    data.truncate(kId3v2TextLimit + 1);
    return FrameText(data);
}

Id3v2Names ReadFrames(TagBytes& bytes, qint64 position, const TagLayout& tag) {
    const bool v22 = tag.version == 2;
    const qint64 headerSize = v22 ? 6 : 10;
    const int idSize = v22 ? 3 : 4;
    const QByteArray artistId = v22 ? "TP1" : "TPE1";
    const QByteArray titleId = v22 ? "TT2" : "TIT2";
    std::optional<QString> artist, title;
    for (int frames = 0; frames < kId3v2FrameLimit && (!artist || !title); ++frames) {
        char header[10];
        if (!bytes.get(position, headerSize, header)) break;
        const QByteArray id(header, idSize);
        // Padding, or bytes that are no frame: the frames end here.
        if (!std::all_of(id.begin(), id.end(),
                         [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }))
            break;
        qint64 size = 0;
        if (v22) {
            size = BigEndian(header + 3, 3);
        } else if (tag.version == 3) {
            size = BigEndian(header + 4, 4);
        } else {
            // Some writers put a plain number where a sync-safe one belongs.
            size = SyncSafe(header + 4).value_or(BigEndian(header + 4, 4));
        }
        const qint64 dataStart = position + headerSize;
        if (size > bytes.end() - dataStart) break;
        const FrameFlags flags = v22 ? FrameFlags{} : ReadFrameFlags(tag, uchar(header[9]));
        if (id == artistId && !artist) artist = ReadFrame(bytes, dataStart, size, flags);
        if (id == titleId && !title) title = ReadFrame(bytes, dataStart, size, flags);
        position = dataStart + size;
    }
    return {artist.value_or(QString()), title.value_or(QString())};
}

} // namespace

Id3v2Names ReadId3v2Names(qint64 contentSize, const ContentBytes& read) {
    char header[kHeaderSize];
    if (contentSize < kHeaderSize || !read(0, kHeaderSize, header) || std::memcmp(header, "ID3", 3) != 0)
        return {};
    TagLayout tag;
    tag.version = uchar(header[3]);
    const uchar flags = uchar(header[5]);
    const std::optional<quint32> declared = SyncSafe(header + 6);
    if (tag.version < 2 || tag.version > 4 || !declared) return {};
    // Version 2.2 had a compression that was never defined: such a tag cannot be read.
    if (tag.version == 2 && (flags & 0x40)) return {};
    const qint64 end = std::min(kHeaderSize + qint64(*declared), contentSize);
    const bool wholeTagUnsynchronised = (flags & 0x80) && tag.version < 4;
    tag.framesUnsynchronised = (flags & 0x80) && tag.version == 4;

    QByteArray resynchronised;
    ContentBytes fromMemory;
    const ContentBytes* source = &read;
    qint64 sourceEnd = end;
    if (wholeTagUnsynchronised) {
        // The frame headers themselves are unsynchronised: the tag is undone in memory first.
        const qint64 length = std::min(end, kId3v2UnsynchronisedLimit);
        QByteArray raw(length, Qt::Uninitialized);
        if (!read(0, length, raw.data())) return {};
        resynchronised = Resynchronised(raw);
        raw = QByteArray();
        fromMemory = MemoryBytes(resynchronised);
        source = &fromMemory;
        sourceEnd = resynchronised.size();
    }
    TagBytes bytes(*source, sourceEnd);
    qint64 position = kHeaderSize;
    if (tag.version > 2 && (flags & 0x40)) {
        // The extended header: its size counts itself in version 2.4, not in version 2.3.
        char size[4];
        if (!bytes.get(position, 4, size)) return {};
        if (tag.version == 3) {
            position += 4 + qint64(BigEndian(size, 4));
        } else {
            const std::optional<quint32> extended = SyncSafe(size);
            if (!extended) return {};
            position += qint64(*extended);
        }
    }
    return ReadFrames(bytes, position, tag);
}

Id3v2Names ReadId3v2Names(const QByteArray& content) {
    return ReadId3v2Names(content.size(), MemoryBytes(content));
}
