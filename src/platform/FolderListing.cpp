/*
 * Lists a folder through opendir and readdir, answering kind questions from the listing's own type
 * when it gives one and otherwise from a stat relative to the open folder, which follows links.
 */
#include "platform/FolderListing.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// One hook shared by every listing; setTestHook replaces it for all of them.
FolderListing::Hook& TestHook() {
    static FolderListing::Hook hook;
    return hook;
}

void Fill(const struct stat& st, EntryStat& out) {
    out = EntryStatOf(st);
}
} // namespace

EntryStat EntryStatOf(const struct stat& st) {
    EntryStat out;
    out.size = st.st_size;
    out.modifiedSecs = st.st_mtim.tv_sec;
    out.isFolder = S_ISDIR(st.st_mode);
    out.isRegularFile = S_ISREG(st.st_mode);
    // Read-only only when no write bit is set for owner, group or others: mode 0444 gives true,
    // 0644 gives false.
    out.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    return out;
}

FolderListing::FolderListing(const QByteArray& folderPath) : folderPath_(folderPath) {
    dir_ = opendir(folderPath.constData());
}

int FolderListing::descriptor() const {
    return dir_ ? ::dirfd(dir_) : -1;
}

void FolderListing::setTestHook(Hook hook) {
    TestHook() = std::move(hook);
}

FolderListing::~FolderListing() {
    if (dir_) closedir(dir_);
}

bool FolderListing::next() {
    if (!dir_) return false;
    while (const dirent* entry = readdir(dir_)) {
        const char* n = entry->d_name;
        // Skips exactly "." and ".."; names such as ".hidden" or "..x" are returned.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        // Points into readdir's buffer, which a later readdir on the stream may overwrite.
        name_ = n;
        nameLength_ = qsizetype(std::strlen(n));
        type_ = entry->d_type;
        if (TestHook()) TestHook()(folderPath_, n);
        return true;
    }
    return false;
}

bool FolderListing::isFolder() const {
    if (type_ == DT_DIR) return true;
    // Only a link or an unreported kind costs a stat; any other reported kind is decided here.
    if (type_ != DT_LNK && type_ != DT_UNKNOWN) return false;
    EntryStat st;
    return stat(st) && st.isFolder;
}

bool FolderListing::mayBeFolder() const {
    return type_ == DT_DIR || type_ == DT_LNK || type_ == DT_UNKNOWN;
}

bool FolderListing::listedAsFile() const {
    return type_ == DT_REG;
}

bool FolderListing::stat(EntryStat& out) const {
    return StatAt(dirfd(dir_), name_, out);
}

bool StatAt(int folderFd, const char* name, EntryStat& out) {
    struct stat st;
    // Flag 0 follows links, so a link that leads nowhere fails.
    if (fstatat(folderFd, name, &st, 0) != 0) return false;
    Fill(st, out);
    return true;
}

bool StatFolder(const QByteArray& folderPath, EntryStat& out) {
    struct stat st;
    if (::stat(folderPath.constData(), &st) != 0) return false;
    Fill(st, out);
    return true;
}

int FolderOpenError(const QByteArray& folderPath) {
    DIR* dir = ::opendir(folderPath.constData());
    if (!dir) return errno;
    ::closedir(dir);
    return 0;
}
