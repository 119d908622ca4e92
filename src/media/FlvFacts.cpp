#include "media/ContainerFacts.h"

#include <cstring>

// FLV: the script tag "onMetaData" that writers put first gives duration, width, height and
// videocodecid (AMF0 values); without a duration there, the last tag's time stamp (found through the
// size written after it) is the playing time.
namespace {

constexpr qint64 kMostScript = 64 * 1024;
constexpr int kMostValues = 512;
constexpr int kMostDepth = 4;

struct Metadata {
    double duration = -1;
    double width = 0, height = 0;
    double codecId = -1;
    QByteArray codecName; // a FourCC written as a string by newer writers
};

// An AMF0 reader over a buffer; every read checks the buffer's end, every value counts towards a bound.
class Amf final {
public:
    explicit Amf(const QByteArray& data) : data_(data) {}
    bool name(QByteArray& out) {
        if (at_ + 2 > data_.size()) return false;
        const qsizetype length = qsizetype(BigEndianAt(data_.constData() + at_, 2));
        if (at_ + 2 + length > data_.size()) return false;
        out = data_.mid(at_ + 2, length);
        at_ += 2 + length;
        return true;
    }
    // Reads one value; the number and the string of a plain value are given back.
    bool value(int depth, double& number, QByteArray& text, Metadata* into = nullptr) {
        if (++values_ > kMostValues || depth > kMostDepth || at_ >= data_.size()) return false;
        const uchar type = uchar(data_[at_++]);
        switch (type) {
        case 0x00: // number
            if (at_ + 8 > data_.size()) return false;
            {
                const quint64 bits = BigEndianAt(data_.constData() + at_, 8);
                std::memcpy(&number, &bits, 8);
            }
            at_ += 8;
            return true;
        case 0x01: // boolean
            return ++at_ <= data_.size();
        case 0x02: // string
            return name(text);
        case 0x03: // object
            return properties(depth + 1, into);
        case 0x08: // ECMA array: a count, then properties as an object's
            at_ += 4;
            return at_ <= data_.size() && properties(depth + 1, into);
        case 0x0A: { // strict array
            if (at_ + 4 > data_.size()) return false;
            const quint64 count = BigEndianAt(data_.constData() + at_, 4);
            at_ += 4;
            for (quint64 i = 0; i < count; ++i) {
                double n;
                QByteArray t;
                if (!value(depth + 1, n, t)) return false;
            }
            return true;
        }
        case 0x0B: // date
            at_ += 10;
            return at_ <= data_.size();
        case 0x0C: { // long string
            if (at_ + 4 > data_.size()) return false;
            const quint64 length = BigEndianAt(data_.constData() + at_, 4);
            if (length > quint64(data_.size() - at_ - 4)) return false;
            at_ += 4 + qsizetype(length);
            return true;
        }
        case 0x05: // null
        case 0x06: // undefined
            return true;
        default: return false;
        }
    }
    // Properties up to the object end marker (an empty name and 0x09).
    bool properties(int depth, Metadata* into) {
        for (;;) {
            QByteArray key;
            if (!name(key)) return false;
            if (key.isEmpty()) {
                if (at_ < data_.size() && data_[at_] == 0x09) {
                    ++at_;
                    return true;
                }
                return false;
            }
            double number = -1;
            QByteArray text;
            // Only the top level's values are the medium's.
            if (!value(depth, number, text, nullptr)) return false;
            if (!into || depth != 1) continue;
            if (key == "duration") into->duration = number;
            if (key == "width") into->width = number;
            if (key == "height") into->height = number;
            if (key == "videocodecid") {
                into->codecId = number;
                into->codecName = text;
            }
        }
    }
    bool at(const char* text) {
        QByteArray got;
        return at_ < data_.size() && data_[at_++] == 0x02 && name(got) && got == text;
    }

private:
    const QByteArray& data_;
    qsizetype at_ = 0;
    int values_ = 0;
};

QString CodecName(const Metadata& m) {
    if (!m.codecName.isEmpty()) {
        if (m.codecName == "avc1") return QStringLiteral("H.264");
        if (m.codecName == "hvc1") return QStringLiteral("H.265");
        if (m.codecName == "av01") return QStringLiteral("AV1");
        if (m.codecName == "vp09") return QStringLiteral("VP9");
        return {};
    }
    // The metadata's number may be anything a file says: only a codec's id is turned into one.
    if (!(m.codecId >= 0 && m.codecId <= 255)) return {};
    switch (int(m.codecId)) {
    case 2: return QStringLiteral("Sorenson H.263");
    case 3: return QStringLiteral("Screen Video");
    case 4: return QStringLiteral("VP6");
    case 5: return QStringLiteral("VP6 Alpha");
    case 6: return QStringLiteral("Screen Video 2");
    case 7: return QStringLiteral("H.264");
    case 12: return QStringLiteral("H.265");
    default: return {};
    }
}

int Dimension(double value) {
    return value >= 1 && value <= 65536 ? int(value) : 0;
}

} // namespace

MediaFacts ReadFlvFacts(MediaBytes& bytes) {
    MediaFacts facts;
    char header[9];
    if (!bytes.readAt(0, 9, header) || QByteArray(header, 3) != "FLV") return facts;
    facts.hasVideo = (header[4] & 0x01) != 0;
    const qint64 first = qint64(BigEndianAt(header + 5, 4)) + 4; // the header, then PreviousTagSize0
    Metadata meta;
    char tag[11];
    if (bytes.readAt(first, 11, tag) && tag[0] == 18) {
        const qint64 size = qint64(BigEndianAt(tag + 1, 3));
        const QByteArray script = bytes.bytesAt(first + 11, std::min(size, kMostScript));
        Amf amf(script);
        double ignored;
        QByteArray text;
        if (amf.at("onMetaData")) amf.value(0, ignored, text, &meta);
    }
    if (meta.width > 0 || meta.codecId >= 0 || !meta.codecName.isEmpty()) facts.hasVideo = true;
    if (facts.hasVideo) {
        facts.width = Dimension(meta.width);
        facts.height = Dimension(meta.height);
        facts.videoCodec = CodecName(meta);
    }
    double seconds = meta.duration;
    if (!(seconds > 0)) {
        // The last tag: its size is written after it; its time stamp is 24 bits and 8 more above them.
        char last[4];
        if (bytes.readAt(bytes.size() - 4, 4, last)) {
            const qint64 at = bytes.size() - 4 - qint64(BigEndianAt(last, 4));
            if (at >= first && bytes.readAt(at, 11, tag) && (tag[0] == 8 || tag[0] == 9))
                seconds = double(BigEndianAt(tag + 4, 3) | quint64(uchar(tag[7])) << 24) / 1000.0;
        }
    }
    if (PlausibleDuration(seconds)) facts.durationSeconds = seconds;
    return facts;
}
