#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The first bytes of a file, for recognising its type.
class FileReadError final : public std::runtime_error {
public:
    FileReadError(const QString& path, const QString& reason);
    QString message() const { return message_; }

private:
    QString message_;
};

// At most count bytes from the start of the file; shorter for a short file, empty when no file exists
// at path. Throws FileReadError when the file exists but cannot be read. Only reads, never locks.
QByteArray ReadFileHead(const QString& path, int count);

// The type text ("FLV", "MP3", "SWF", "EXE", "WMV") of a file head, or empty when it is not recognised.
// Letters match in either case.
QString RecogniseType(const QByteArray& head);
