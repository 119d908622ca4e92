/*
 * Builds throwaway folder trees on disk for tests, and reads files back for comparison. Each
 * TestTree owns a temporary folder and resolves every relative path against root() before writing,
 * either through Qt or through POSIX calls on the encoded bytes. The free functions read a file or
 * a folder listing back. They also build or strip the MP3 pieces that tests compare: a one-frame
 * file, an ID3v1 tag and the size of a leading ID3v2 tag.
 */
#include "TestTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

TestTree::TestTree() {
    // Turned off so that only the destructor removes the tree, and it does so by bytes.
    dir_.setAutoRemove(false);
}

// Removed by bytes, so that names which are not valid UTF-8 go too.
TestTree::~TestTree() {
    // The error_code overload of remove_all reports failure instead of throwing, so a leftover
    // file cannot throw out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(dir_.path()).toStdString()), ignored);
}

QString TestTree::root() const {
    // Callers append relative paths straight onto this, so the trailing slash is what joins them.
    return dir_.path() + u'/';
}

QString TestTree::file(const QString& relativePath, const QByteArray& content) {
    const QString path = root() + relativePath;
    // Parent folders are made first because QFile does not create them; for "a/b/c.txt" this makes
    // root/a/b.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // qFatal stops the whole run, so a test never continues with a fixture that is missing or half
    // written.
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write fixture %s", qPrintable(path));
    f.write(content);
    return path;
}

QString TestTree::sizedFile(const QString& relativePath, qint64 size) {
    // The file is created empty through file() and then grown; resize adds zero bytes without
    // writing them.
    const QString path = file(relativePath);
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.resize(size)) qFatal("cannot size fixture %s", qPrintable(path));
    return path;
}

QByteArray TestTree::rawFile(const QString& relativeFolder, const QByteArray& rawName,
                             const QByteArray& content) {
    // The folder part is encoded with QFile::encodeName, while the raw name is appended unchanged,
    // so a name no QString could hold reaches the disk as given. The folder must already exist,
    // since fopen does not make it.
    const QByteArray path = QFile::encodeName(root() + relativeFolder) + rawName;
    FILE* f = fopen(path.constData(), "wb");
    if (!f) qFatal("cannot write raw fixture");
    fwrite(content.constData(), 1, size_t(content.size()), f);
    fclose(f);
    return path;
}

QString TestTree::folder(const QString& relativePath) {
    // mkpath also succeeds when the folder already exists, so asking twice for one folder is fine.
    QDir().mkpath(root() + relativePath);
    return root() + relativePath;
}

void TestTree::setModified(const QString& relativePath, const QDateTime& moment) {
    const QByteArray path = QFile::encodeName(root() + relativePath);
    timeval times[2];
    // Access and modification time both get the moment, truncated to whole seconds; the
    // microsecond parts are zeroed below.
    times[0].tv_sec = times[1].tv_sec = time_t(moment.toSecsSinceEpoch());
    times[0].tv_usec = times[1].tv_usec = 0;
    if (utimes(path.constData(), times) != 0) qFatal("cannot set time of %s", path.constData());
}

void TestTree::symlink(const QString& target, const QString& relativeLink) {
    const QByteArray link = QFile::encodeName(root() + relativeLink);
    if (::symlink(QFile::encodeName(target).constData(), link.constData()) != 0) qFatal("cannot link");
}

void TestTree::socketFile(const QString& relativePath) {
    const QByteArray path = QFile::encodeName(root() + relativePath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must keep room for the terminating zero byte that the zero-initialised address
    // supplies, so a path exactly its size is refused.
    if (size_t(path.size()) >= sizeof(address.sun_path)) qFatal("socket path too long");
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind is the call that makes the socket file appear at the path.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        qFatal("cannot bind socket");
    ::close(fd); // the socket file stays
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, exactly like an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Entries(const QString& folder) {
    // Sorting by name lets tests compare a listing with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray Mp3Bytes(const QByteArray& artist, const QByteArray& title) {
    // One MPEG-1 Layer III frame header (128 kbit/s, 44.1 kHz) and a frame of silence.
    QByteArray data("\xFF\xFB\x90\x64", 4);
    // At these rates a frame is 144 × 128000 / 44100 = 417 bytes, rounded down, so the 4-byte
    // header plus 413 zeros fill exactly one frame.
    data.append(413, '\0');
    if (!artist.isEmpty() || !title.isEmpty()) {
        // An ID3v1 tag is a fixed 128 bytes: 3 + 30 + 30 + 30 + 4 + 30 + 1. leftJustified with
        // truncation pads a short field with zero bytes and cuts a long one to 30.
        QByteArray tag("TAG");
        tag += title.leftJustified(30, '\0', true);
        tag += artist.leftJustified(30, '\0', true);
        tag += QByteArray(30, '\0'); // album
        tag += QByteArray(4, '\0');  // year
        tag += QByteArray(30, '\0'); // comment
        tag += char(0xFF);           // genre: none
        data += tag;
    }
    return data;
}

qint64 Id3v2TagSize(const QByteArray& file) {
    // An ID3v2 header is ten bytes: "ID3", two version bytes, one flags byte and four size bytes.
    if (file.size() < 10 || !file.startsWith("ID3")) return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (quint8(file[i]) & 0x7F); // syncsafe: seven bits a byte
    // Bit 0x10 of the flags byte marks a ten-byte footer after the frames, which the size bytes do
    // not count.
    const bool footer = (quint8(file[5]) & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

QByteArray Mp3Audio(const QByteArray& file) {
    QByteArray audio = file.mid(Id3v2TagSize(file));
    // ID3v1 has no length field, so it is recognised only by the last 128 bytes beginning with
    // "TAG".
    if (audio.size() >= 128 && audio.right(128).startsWith("TAG")) audio.chop(128);
    return audio;
}
