/*
 * Formats each saved medium either as a tab-separated text line or as a compact JSON object, and
 * writes it to the output stream, flushing each line. The first write failure is kept in error_.
 * From then on, medium() and the text count write nothing and return false. finish() makes one
 * last flush check. With JSON, the count goes straight to the error stream and is not tracked.
 */
#include "extract/ExtractOutput.h"

#include "base/FileNameCodec.h"
#include "media/FileContent.h"
#include "names/NameSanitizer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>

SavedMedium::Extent ContentExtent(const RecognisedContent& content) {
    return content.whole ? SavedMedium::Extent::Whole : SavedMedium::Extent::Partial;
}

QString ExtractOutput::EscapedField(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (IsHiddenOrControl(u)) {
            out += u < 0x100 ? QStringLiteral("\\x%1").arg(uint(u), 2, 16, QChar(u'0'))
                             : QStringLiteral("\\u%1").arg(uint(u), 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray ExtractOutput::JsonLine(const SavedMedium& medium) {
    QJsonObject object{
        {QStringLiteral("type"), medium.type},
        {QStringLiteral("size"), double(medium.size)},
        {QStringLiteral("name"), medium.name},
        {QStringLiteral("source"), medium.source},
        {QStringLiteral("address"), medium.address.isEmpty() ? QJsonValue() : QJsonValue(medium.address)},
        {QStringLiteral("extent"),
         medium.extent == SavedMedium::Extent::Whole ? QStringLiteral("whole") : QStringLiteral("partial")},
        // To the millisecond: the containers' clocks say no more that anyone needs.
        {QStringLiteral("duration"),
         medium.duration ? QJsonValue(std::round(*medium.duration * 1000) / 1000) : QJsonValue()},
        {QStringLiteral("site"), medium.site.isEmpty() ? QJsonValue() : QJsonValue(medium.site)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool ExtractOutput::write(std::FILE* stream, const QByteArray& bytes) {
    if (error_ != 0) return false;
    // errno is cleared so that a failure which sets none is reported as EIO rather than as a stale
    // value.
    errno = 0;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool ExtractOutput::medium(const SavedMedium& medium) {
    if (json_) return write(out_, JsonLine(medium) + '\n');
    const QString line = medium.type + u'\t' + QString::number(medium.size) + u'\t' +
                         EscapedField(medium.name) + u'\t' + EscapedField(medium.source) + u'\n';
    // Paths go out as the very bytes they came in as.
    return write(out_, FileNameCodec::encode(line));
}

void ExtractOutput::count(const QString& text) {
    const QByteArray bytes = FileNameCodec::encode(text + u'\n');
    if (json_) {
        // The JSON count bypasses write(), so its failure neither sets error_ nor stops later
        // output.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), err_);
        std::fflush(err_);
        return;
    }
    write(out_, bytes);
}

bool ExtractOutput::finish() {
    if (error_ == 0) {
        errno = 0;
        if (std::fflush(out_) != 0 || std::ferror(out_)) error_ = errno != 0 ? errno : EIO;
    }
    return error_ == 0;
}
