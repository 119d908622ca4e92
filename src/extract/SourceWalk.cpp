/*
 * Walks a folder tree depth-first through open descriptors. Each folder is listed with
 * ListSourceFolder; its regular files go to the file visitor, then its subfolders are entered in
 * sorted order. Each walk call owns its folder's descriptor and closes it only after its
 * subfolders are done. The number of open descriptors therefore grows with depth, which is why run
 * raises the limit first. Links are resolved with realpath against rootReal_. Folders are
 * identified by device and inode, so the destination and repeat visits are skipped.
 */
#include "extract/SourceWalk.h"

#include "base/FileNameCodec.h"
#include "names/FileNames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Files are opened through /proc/self/fd/<folder>/<name>, a short path whatever the folder's depth.
bool ProcessFoldersVisible() {
    // Checked once per process; without /proc, open paths fall back to the folder's text.
    static const bool visible = ::access("/proc/self/fd", X_OK) == 0;
    return visible;
}

// Each folder being walked holds one descriptor: a deep tree needs as many as the system allows.
void RaiseDescriptorLimit() {
    rlimit limit{};
    // Only the soft limit is raised, up to the hard one; a failing setrlimit leaves the old limit
    // in place.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

SourceWalk::Hook& TestHook() {
    static SourceWalk::Hook hook;
    return hook;
}

// Whether the link of that name in the open folder leads inside the walked folder.
bool LeadsInside(const QByteArray& rootReal, int folderFd, const QString& folderText, const char* name) {
    // Through /proc the path is short whatever the depth: descriptor 7 and name "a" give
    // "/proc/self/fd/7/a", and realpath resolves the link from there.
    const QByteArray link =
        ProcessFoldersVisible()
            ? QByteArray(QByteArray("/proc/self/fd/") + QByteArray::number(folderFd) + '/' + name)
            : QByteArray(FileNameCodec::encode(folderText) + name);
    char real[PATH_MAX];
    // An empty rootReal, for a root with no real path, makes every link count as leading out.
    if (rootReal.isEmpty() || !::realpath(link.constData(), real)) return false;
    const QByteArray target(real);
    // The separator check keeps "/cache2" from matching a root of "/cache"; a root of "/" already
    // ends in one.
    return target == rootReal ||
           target.startsWith(rootReal.endsWith('/') ? rootReal : QByteArray(rootReal + '/'));
}

} // namespace

QByteArray RealFolderPath(const QByteArray& root) {
    char real[PATH_MAX];
    return ::realpath(root.constData(), real) ? QByteArray(real) : QByteArray();
}

SourceListing ListSourceFolder(int folderFd, const QString& folderText, const QByteArray& rootReal,
                               bool subfolders) {
    SourceListing out;
    // The listing reads through its own descriptor; the folder's stays open for the files and subfolders.
    const int listingFd = ::dup(folderFd);
    DIR* dir = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
    if (!dir) {
        out.error = errno;
        if (listingFd >= 0) ::close(listingFd);
        return out;
    }
    // A descriptor listed before (read ahead) shares its position with this one.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        struct stat st {};
        if (::fstatat(folderFd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue; // vanished since it was listed
        if (S_ISLNK(st.st_mode)) {
            if (::fstatat(folderFd, n, &st, 0) != 0) continue; // leads nowhere
            // st now describes the target. A link to a folder or regular file outside the root is
            // counted and dropped; links to anything else are dropped by type below.
            if ((S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) &&
                !LeadsInside(rootReal, folderFd, folderText, n)) {
                ++out.linksOut;
                continue;
            }
        }
        // A kept link is listed as the folder or file it leads to, since st is its target's.
        SourceListing::File listed{QByteArray(n), EntryStatOf(st)};
        if (listed.stat.isFolder) {
            if (subfolders) out.folders.push_back(listed.name);
        } else if (listed.stat.isRegularFile) {
            out.files.push_back(std::move(listed));
        }
    }
    ::closedir(dir);
    // Comparing raw name bytes gives the same order on every run, whatever the locale.
    std::sort(out.files.begin(), out.files.end(),
              [](const SourceListing::File& a, const SourceListing::File& b) { return a.name < b.name; });
    std::sort(out.folders.begin(), out.folders.end());
    return out;
}

QString SourceWalk::OpenPrefix(int folderFd, const QString& folderText) {
    return ProcessFoldersVisible() ? QStringLiteral("/proc/self/fd/%1/").arg(folderFd) : folderText;
}

void SourceWalk::setTestHook(Hook hook) {
    TestHook() = std::move(hook);
}

void SourceWalk::run(const QByteArray& root, const QString& rootText) {
    RaiseDescriptorLimit();
    rootReal_ = RealFolderPath(root);
    // The walk opens the root itself only when there is no opener or the opener gives -1.
    int fd = opener_ ? opener_(WithTrailingBackslash(rootText), AT_FDCWD, root) : -1;
    if (fd < 0) fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        onFailure_(WithTrailingBackslash(rootText), errno);
        return;
    }
    walk(fd, WithTrailingBackslash(rootText));
}

bool SourceWalk::StillAFile(const WalkedFile& file) {
    struct stat st {};
    return ::fstatat(file.folderFd, file.rawName.constData(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

void SourceWalk::walk(int folderFd, const QString& folderText) {
    struct stat self {};
    if (::fstat(folderFd, &self) == 0) {
        const std::pair<quint64, quint64> id{self.st_dev, self.st_ino};
        // The destination holds the copies, and a folder reached again through a link is walked once.
        if (id == skipped_ || !walked_.insert(id).second) {
            ::close(folderFd);
            return;
        }
    }
    const SourceListing listing = ListSourceFolder(folderFd, folderText, rootReal_, subfolders_);
    if (listing.error != 0) {
        ::close(folderFd);
        onFailure_(folderText, listing.error);
        return;
    }
    linksOut_ += listing.linksOut;
    const std::vector<SourceListing::File>& files = listing.files;
    // Open paths rest on folderFd, so they stay valid only until this call closes it, after the
    // subfolders.
    const QString folderPrefix = OpenPrefix(folderFd, folderText);
    if (onFolder_) {
        QStringList names;
        names.reserve(qsizetype(files.size()));
        for (const SourceListing::File& listed : files)
            names << FileNameCodec::decode(listed.name);
        onFolder_(folderPrefix, folderFd, names);
    }
    for (const SourceListing::File& listed : files) {
        WalkedFile file;
        file.name = FileNameCodec::decode(listed.name);
        file.path = folderText + file.name;
        file.openPath = folderPrefix + file.name;
        file.stat = listed.stat;
        file.folderFd = folderFd;
        file.rawName = listed.name;
        if (TestHook()) TestHook()(file);
        onFile_(file);
    }
    for (const QByteArray& name : listing.folders) {
        const QString text = folderText + FileNameCodec::decode(name) + u'/';
        int child = opener_ ? opener_(text, folderFd, name) : -1;
        if (child < 0) child = ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A subfolder that cannot be opened is reported and skipped; its siblings are still
        // walked.
        if (child < 0) {
            onFailure_(text, errno);
            continue;
        }
        // The inner call takes ownership of child and closes it on every path.
        walk(child, text);
    }
    ::close(folderFd);
}
