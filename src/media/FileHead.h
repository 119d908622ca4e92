#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The first bytes of a file, for recognising its type.
class FileReadError final : public std::runtime_error {
public:
    FileReadError(const QString& path, const QString& reason);
    QString message() const { return message_; }
    QString reason() const { return reason_; }

private:
    QString message_;
    QString reason_;
};

// At most count bytes from the start of the file; shorter for a short file, empty when no file exists
// at path. Throws FileReadError when the file exists but cannot be read. Only reads, never locks.
QByteArray ReadFileHead(const QString& path, int count);

// The type of a content head: the classic table on its first 3 bytes ("FLV", "MP3", "SWF", "EXE",
// "WMV", letters in either case), and when that finds nothing, today's media on its first 64 bytes
// (RecogniseModernType, media/MediaSignatures.h). Empty when it is not recognised.
QString RecogniseType(const QByteArray& head);
constexpr int kClassicHeadSize = 3;
constexpr int kModernHeadSize = 64;

// The classic table alone, on a head of at most 3 bytes.
QString RecogniseClassicType(const QByteArray& head);
