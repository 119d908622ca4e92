/*
 * Parses a Chromium Cache Storage stream 0, a protocol-buffer record, into a CacheStorageResponse,
 * and turns its kept headers into ResponseFacts. Fields walks one message's bytes field by field.
 * ReadCacheStorageMetadata walks the outer record, checks the request message only for
 * well-formedness, and hands the response message to ReadResponse, which reads each header
 * submessage through ReadHeader. A malformed length or a missing required field anywhere makes the
 * result an empty response that is not valid. CacheStorageFacts rebuilds the headers as text lines
 * so ReadResponseFacts reads them like any other cache's headers.
 */
#include "cache/CacheStorageMetadata.h"

namespace {

// Fields of the record, by number.
constexpr quint64 kRequestField = 1;
constexpr quint64 kResponseField = 2;
// These numbers apply inside the response message and the last two inside each header message, so
// they repeat the outer record's numbers and are only compared within the message being read.
constexpr quint64 kStatusField = 1;
constexpr quint64 kHeaderField = 4;
constexpr quint64 kUrlListField = 8;
constexpr quint64 kHeaderNameField = 1;
constexpr quint64 kHeaderValueField = 2;

// Types 3, 4, 6 and 7 are not listed and make next() fail.
enum WireType { kVarint = 0, kFixed64 = 1, kBytes = 2, kFixed32 = 5 };

// Reads one message's fields in order; every length is checked against what is left.
class Fields {
public:
    // Keeps a pointer into bytes, so the array must outlive the reader; bytes() hands out copies
    // of each length-delimited field.
    explicit Fields(const QByteArray& bytes) : data_(bytes.constData()), size_(bytes.size()) {}

    // The next field; false at the end or on malformed bytes (then ok() is false).
    bool next() {
        if (at_ == size_ || !ok_) return false;
        quint64 tag = 0;
        // A tag is the field number shifted left by three over the wire type; e.g. tag 0x22 is
        // field 4 of type 2. Field number 0 is refused.
        if (!varint(tag) || (tag >> 3) == 0) return fail();
        number_ = tag >> 3;
        type_ = int(tag & 7);
        switch (type_) {
        // A varint that runs out of bytes or passes ten bytes marks the reader failed, so ok()
        // tells damage apart from the normal end.
        case kVarint: return varint(value_) || fail();
        // Fixed-size values are passed over; value() is not updated for them.
        case kFixed64: return skip(8);
        case kFixed32: return skip(4);
        case kBytes: {
            quint64 length = 0;
            // Comparing with what is left rejects any length past the end before it is cast to a
            // signed size.
            if (!varint(length) || length > quint64(size_ - at_)) return fail();
            bytes_ = QByteArray(data_ + at_, qsizetype(length));
            at_ += qsizetype(length);
            return true;
        }
        default: return fail();
        }
    }
    bool ok() const { return ok_; }
    quint64 number() const { return number_; }
    int type() const { return type_; }
    quint64 value() const { return value_; }
    const QByteArray& bytes() const { return bytes_; }

private:
    bool fail() {
        ok_ = false;
        return false;
    }
    bool skip(qsizetype n) {
        if (n > size_ - at_) return fail();
        at_ += n;
        return true;
    }
    bool varint(quint64& out) {
        out = 0;
        // Seven bits per byte, low group first; e.g. bytes 0x96 0x01 give 0x16 | 1 << 7 = 150.
        for (int shift = 0; shift < 64 && at_ < size_; shift += 7) {
            const auto byte = uchar(data_[at_++]);
            out |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return true;
        }
        return false;
    }

    const char* data_;
    qsizetype size_;
    qsizetype at_ = 0;
    bool ok_ = true;
    quint64 number_ = 0;
    int type_ = 0;
    quint64 value_ = 0;
    QByteArray bytes_;
};

// A name field is required; a missing value leaves second empty, and a repeated name or value
// keeps the last one read.
bool ReadHeader(const QByteArray& bytes, QPair<QByteArray, QByteArray>& header) {
    Fields fields(bytes);
    bool named = false;
    while (fields.next()) {
        if (fields.type() != kBytes) continue;
        if (fields.number() == kHeaderNameField) {
            header.first = fields.bytes();
            named = true;
        } else if (fields.number() == kHeaderValueField) {
            header.second = fields.bytes();
        }
    }
    return fields.ok() && named;
}

bool ReadResponse(const QByteArray& bytes, CacheStorageResponse& response) {
    Fields fields(bytes);
    bool status = false;
    while (fields.next()) {
        if (fields.number() == kStatusField && fields.type() == kVarint) {
            // A status above 999 is stored as 0 but still counts as present.
            response.status = fields.value() <= 999 ? int(fields.value()) : 0;
            status = true;
        } else if (fields.number() == kHeaderField && fields.type() == kBytes) {
            QPair<QByteArray, QByteArray> header;
            // One malformed header rejects the whole response rather than being dropped alone.
            if (!ReadHeader(fields.bytes(), header)) return false;
            response.headers << header;
        } else if (fields.number() == kUrlListField && fields.type() == kBytes) {
            // A repeated address field keeps the last one read.
            response.url = fields.bytes();
        }
    }
    return fields.ok() && status;
}

// A header that can stand on a line of its own: a name of token characters, a value without line
// breaks or zero bytes.
bool Plain(const QPair<QByteArray, QByteArray>& header) {
    // A space, control byte, DEL or byte above it, or a colon in a name, or CR, LF or NUL in a
    // value, would break the line CacheStorageFacts builds, so such a header is left out.
    if (header.first.isEmpty()) return false;
    for (const char c : header.first)
        if (uchar(c) <= ' ' || uchar(c) >= 0x7f || c == ':') return false;
    for (const char c : header.second)
        if (c == '\0' || c == '\r' || c == '\n') return false;
    return true;
}

} // namespace

// The request and the response message must both appear. The inner loop discards every request
// field and only proves the bytes parse. A second response message is read into the same struct,
// adding its headers to the first's.
CacheStorageResponse ReadCacheStorageMetadata(const QByteArray& stream0) {
    CacheStorageResponse response;
    Fields fields(stream0);
    bool request = false;
    bool answered = false;
    while (fields.next()) {
        if (fields.type() != kBytes) continue;
        if (fields.number() == kRequestField) {
            Fields inner(fields.bytes());
            while (inner.next()) {
            }
            if (!inner.ok()) return {};
            request = true;
        } else if (fields.number() == kResponseField) {
            if (!ReadResponse(fields.bytes(), response)) return {};
            answered = true;
        }
    }
    if (!fields.ok() || !request || !answered) return {};
    response.valid = true;
    return response;
}

// Headers become "name: value\r\n" lines, which ReadResponseFacts finds wherever a line starts.
// The record has no status line, so status is set from it, and length and encoding are reset
// because the kept body is already decoded.
ResponseFacts CacheStorageFacts(const CacheStorageResponse& response) {
    QByteArray text;
    for (const auto& header : response.headers)
        if (Plain(header)) text += header.first + ": " + header.second + "\r\n";
    ResponseFacts facts = ReadResponseFacts(text);
    facts.status = response.status;
    facts.contentLength = -1;
    facts.encoding.clear();
    return facts;
}
