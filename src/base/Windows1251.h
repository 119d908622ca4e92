#pragma once

#include <QByteArray>
#include <QString>

// The single-byte code page of ID3v1 texts written and read by this program.
namespace Windows1251 {
QString decode(const char* bytes, qsizetype size);
// Characters the code page lacks become "?".
QByteArray encode(QStringView text);
} // namespace Windows1251
