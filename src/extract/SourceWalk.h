#pragma once

#include "platform/FolderListing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <utility>
#include <vector>

// One regular file the walk found.
struct WalkedFile {
    QString path;       // for messages and output: the source folder's path and the names below it
    QString name;       // the file's own name
    QString openPath;   // opens the file whatever the depth: through its folder's open descriptor
    EntryStat stat;     // as listed
    int folderFd = -1;  // the open folder it is in, while the visitor runs
    QByteArray rawName; // its name's bytes in that folder
};

// One folder as the walk lists it: its regular files and its subfolders, each in byte order of their
// names; links are followed only while they lead inside the walked folder (rootReal, its real path).
struct SourceListing {
    struct File {
        QByteArray name;
        EntryStat stat;
    };
    std::vector<File> files;
    std::vector<QByteArray> folders; // left empty unless asked for
    int linksOut = 0;                // links that lead out of the walked folder, not followed
    int error = 0;                   // errno when the folder could not be listed
};
SourceListing ListSourceFolder(int folderFd, const QString& folderText, const QByteArray& rootReal,
                               bool subfolders);
// The real path of the folder a walk starts at (empty when it has none).
QByteArray RealFolderPath(const QByteArray& root);

// Walks a folder and its subfolders, each folder opened relative to its parent (openat, fdopendir), so
// that no path longer than PATH_MAX is ever handed to the system and a tree of any depth is walked.
// Links are followed while they lead to a place inside the walked folder; a link that leads out of it
// (planted in a cache to have the user's own files copied) is not, and is counted. A folder reached
// again (a cycle of links) and the skipped folder (the destination) are not entered. Files and subfolders are
// visited in byte order of their names, files first, so that runs over the same tree visit it the same way.
class SourceWalk final {
public:
    using FileVisitor = std::function<void(const WalkedFile& file)>;
    // A folder that could not be opened or listed: its path and errno.
    using FolderFailure = std::function<void(const QString& path, int error)>;

    SourceWalk(FileVisitor onFile, FolderFailure onFailure)
        : onFile_(std::move(onFile)), onFailure_(std::move(onFailure)) {}
    // Runs before the files of each folder are visited, with the prefix of their open paths, the open
    // folder and the files' names (the pieces of a stream are grouped before any of them is visited).
    using FolderVisitor =
        std::function<void(const QString& openPrefix, int folderFd, const QStringList& names)>;
    void onFolder(FolderVisitor visitor) { onFolder_ = std::move(visitor); }
    // The folder (device and inode) that is never entered.
    void skipFolder(std::pair<quint64, quint64> id) { skipped_ = id; }
    // Whether subfolders are walked (the default).
    void setSubfolders(bool walked) { subfolders_ = walked; }
    // Offered each folder before the walk opens it itself: its text (ending in "/") and where it is (the
    // open parent and its name there; AT_FDCWD and the path for the walked folder itself). Returns an open
    // descriptor of that very folder, which the walk owns from then on, or -1.
    using FolderOpener = std::function<int(const QString& text, int parentFd, const QByteArray& name)>;
    void openFolders(FolderOpener opener) { opener_ = std::move(opener); }
    // What the open paths of a folder's files start with.
    static QString OpenPrefix(int folderFd, const QString& folderText);
    void run(const QByteArray& root, const QString& rootText);
    // Links that led out of the walked folder (or nowhere one could tell) and were not followed.
    int linksOut() const { return linksOut_; }

    // Whether the file is still a regular file in its folder (not gone, not replaced by a folder); for
    // the visitor.
    static bool StillAFile(const WalkedFile& file);

    // Tests only: runs after a file was listed and before it is visited, so that a test can change it
    // as another program could.
    using Hook = std::function<void(const WalkedFile& file)>;
    static void setTestHook(Hook hook);

private:
    void walk(int folderFd, const QString& folderText);

    FileVisitor onFile_;
    FolderFailure onFailure_;
    FolderVisitor onFolder_;
    FolderOpener opener_;
    std::pair<quint64, quint64> skipped_{~quint64(0), ~quint64(0)};
    std::set<std::pair<quint64, quint64>> walked_;
    QByteArray rootReal_; // the walked folder's real path
    int linksOut_ = 0;
    bool subfolders_ = true;
};
