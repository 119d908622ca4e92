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
    static const bool visible = ::access("/proc/self/fd", X_OK) == 0;
    return visible;
}

// Each folder being walked holds one descriptor: a deep tree needs as many as the system allows.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

SourceWalk::Hook& TestHook() {
    static SourceWalk::Hook hook;
    return hook;
}

struct Listed {
    QByteArray name;
    EntryStat stat;
};

} // namespace

void SourceWalk::setTestHook(Hook hook) {
    TestHook() = std::move(hook);
}

void SourceWalk::run(const QByteArray& root, const QString& rootText) {
    RaiseDescriptorLimit();
    char real[PATH_MAX];
    rootReal_ = ::realpath(root.constData(), real) ? QByteArray(real) : QByteArray();
    const int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        onFailure_(WithTrailingBackslash(rootText), errno);
        return;
    }
    walk(fd, WithTrailingBackslash(rootText));
}

bool SourceWalk::leadsInside(int folderFd, const QString& folderText, const char* name) const {
    const QByteArray link =
        ProcessFoldersVisible()
            ? QByteArray(QByteArray("/proc/self/fd/") + QByteArray::number(folderFd) + '/' + name)
            : QByteArray(FileNameCodec::encode(folderText) + name);
    char real[PATH_MAX];
    if (rootReal_.isEmpty() || !::realpath(link.constData(), real)) return false;
    const QByteArray target(real);
    return target == rootReal_ ||
           target.startsWith(rootReal_.endsWith('/') ? rootReal_ : QByteArray(rootReal_ + '/'));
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
    std::vector<Listed> files;
    std::vector<QByteArray> folders;
    // The listing reads through its own descriptor; the folder's stays open for the files and subfolders.
    const int listingFd = ::dup(folderFd);
    DIR* dir = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
    if (!dir) {
        const int error = errno;
        if (listingFd >= 0) ::close(listingFd);
        ::close(folderFd);
        onFailure_(folderText, error);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        struct stat st {};
        if (::fstatat(folderFd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue; // vanished since it was listed
        if (S_ISLNK(st.st_mode)) {
            if (::fstatat(folderFd, n, &st, 0) != 0) continue; // leads nowhere
            if ((S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) && !leadsInside(folderFd, folderText, n)) {
                ++linksOut_;
                continue;
            }
        }
        Listed listed{QByteArray(n), EntryStatOf(st)};
        if (listed.stat.isFolder) {
            folders.push_back(listed.name);
        } else if (listed.stat.isRegularFile) {
            files.push_back(std::move(listed));
        }
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
    if (!subfolders_) folders.clear();
    std::sort(folders.begin(), folders.end());
    const QString folderPrefix =
        ProcessFoldersVisible() ? QStringLiteral("/proc/self/fd/%1/").arg(folderFd) : folderText;
    if (onFolder_) {
        QStringList names;
        names.reserve(qsizetype(files.size()));
        for (const Listed& listed : files)
            names << FileNameCodec::decode(listed.name);
        onFolder_(folderPrefix, folderFd, names);
    }
    for (const Listed& listed : files) {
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
    for (const QByteArray& name : folders) {
        const QString text = folderText + FileNameCodec::decode(name) + u'/';
        const int child = ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child < 0) {
            onFailure_(text, errno);
            continue;
        }
        walk(child, text);
    }
    ::close(folderFd);
}
