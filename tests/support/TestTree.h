#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A folder tree made for one test in a temporary folder, removed afterwards.
class TestTree final {
public:
    TestTree();
    ~TestTree();
    QString root() const; // ends in "/"

    // Writes a file (folders made as needed) and returns its full path.
    QString file(const QString& relativePath, const QByteArray& content = QByteArray());
    // A file of the given size filled with zeros (sparse, so big sizes cost nothing).
    QString sizedFile(const QString& relativePath, qint64 size);
    // A file whose name on disk is these raw bytes, inside an existing relative folder.
    QByteArray rawFile(const QString& relativeFolder, const QByteArray& rawName, const QByteArray& content);
    QString folder(const QString& relativePath);
    void setModified(const QString& relativePath, const QDateTime& moment);
    void symlink(const QString& target, const QString& relativeLink);
    // A local socket: it is listed like a file but no program can open it for reading.
    void socketFile(const QString& relativePath);

private:
    QTemporaryDir dir_;
};

// The whole content of a file (empty when it cannot be read).
QByteArray ReadAll(const QString& path);
// The names in a folder, files and folders, hidden ones too, sorted.
QStringList Entries(const QString& folder);

// An MPEG frame header followed by silence, with an ID3v1 tag when artist or title is given.
QByteArray Mp3Bytes(const QByteArray& artist = {}, const QByteArray& title = {});
// An MP3 file's audio: its bytes without an ID3v2 tag in front and an ID3v1 tag at the end.
QByteArray Mp3Audio(const QByteArray& file);
// The size of the ID3v2 tag at the start of an MP3 file (header, frames, padding, footer); 0 without one.
qint64 Id3v2TagSize(const QByteArray& file);
