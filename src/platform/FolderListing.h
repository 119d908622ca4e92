#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>

struct __dirstream;
struct stat;

// What the scan needs to know of one directory entry (links are followed).
struct EntryStat {
    qint64 size = 0;
    qint64 modifiedSecs = 0; // seconds since the epoch, UTC
    bool isFolder = false;
    bool isRegularFile = false; // not a folder, pipe, socket or device
    bool readOnly = false;      // no write permission bit at all
    quint64 device = 0;
    quint64 inode = 0;
};

// One open listing of a folder, entry by entry in the order the file system gives them. The names are
// the raw bytes of the file system; "." and ".." are never returned.
class FolderListing final {
public:
    explicit FolderListing(const QByteArray& folderPath);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    bool isOpen() const { return dir_ != nullptr; }
    // The open folder, for opening its files relative to it; -1 when it could not be opened.
    int descriptor() const;
    bool next();
    const char* name() const { return name_; }
    qsizetype nameLength() const { return nameLength_; }
    // Cheap when the file system reports the kind in the listing; links are resolved.
    bool isFolder() const;
    // Whether the listing itself says the entry is a regular file (not a link); false when it does not say.
    bool listedAsFile() const;
    // Whether the entry may be a folder by what the listing says: a folder, a link, or of an unsaid kind.
    bool mayBeFolder() const;
    // False when the entry vanished or cannot be examined.
    bool stat(EntryStat& out) const;

    // Tests only: runs after each entry is read from a listing and before the caller sees it, so that a test
    // can change the folder between the listing and the stat as another program could.
    using Hook = std::function<void(const QByteArray& folderPath, const char* name)>;
    static void setTestHook(Hook hook);

private:
    __dirstream* dir_ = nullptr;
    QByteArray folderPath_;
    const char* name_ = nullptr;
    qsizetype nameLength_ = 0;
    unsigned char type_ = 0;
};

// What a stat() of an entry says, as the scan needs it.
EntryStat EntryStatOf(const struct stat& st);
// The stat of the entry of that name in the open folder (links followed); false when it vanished or
// cannot be examined.
bool StatAt(int folderFd, const char* name, EntryStat& out);

// The identity of a folder (device and inode), so that a walk can tell where it has been.
bool StatFolder(const QByteArray& folderPath, EntryStat& out);

// 0 when the folder can be listed, otherwise the reason (an errno value: ENOENT, ENOTDIR, EACCES, ...).
int FolderOpenError(const QByteArray& folderPath);
