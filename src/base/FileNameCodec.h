#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are bytes. Names that are valid UTF-8 are shown as they are; each byte that is
// not part of a valid UTF-8 sequence is shown as a private-use character (U+F780 + byte - 0x80), so the
// name can be displayed, edited around and turned back into the very same bytes to open the file.
namespace FileNameCodec {

QString decode(const char* bytes, qsizetype size);
inline QString decode(const QByteArray& bytes) {
    return decode(bytes.constData(), bytes.size());
}

// The bytes of the path on disk.
QByteArray encode(const QString& name);

} // namespace FileNameCodec
