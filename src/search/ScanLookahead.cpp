/*
 * Walks the search tree depth-first with an explicit stack of frames, handing out one folder at a
 * time whose entries are to be read. The first next call enters the root. Later calls take the top
 * frame's next subfolder, or pop the frame when it has none left. enter skips a folder whose
 * device and inode match a frame still on the stack. list reads each folder once, putting
 * subfolders into the frame and candidate entry names into the output.
 */
#include "search/ScanLookahead.h"

#include "base/FileNameCodec.h"
#include "media/StreamAssembly.h"
#include "platform/FolderListing.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Dots(const char* n) {
    // Skips only "." and ".."; other names starting with a dot are kept.
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// As FolderListing::isFolder: links are followed.
bool IsFolder(DIR* dir, const dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    // Links and entries whose type the file system does not report are checked with fstatat, which
    // follows links; every other type is not a folder.
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
    struct stat st {};
    return ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

ScanLookahead::ScanLookahead(QString root, const QString& extension, bool withSubfolders, bool analyse,
                             QSet<QString> known)
    : root_(std::move(root)), mask_(extension), withSubfolders_(withSubfolders), analyse_(analyse),
      known_(std::move(known)) {}

ScanLookahead::~ScanLookahead() = default;

bool ScanLookahead::list(Frame& frame, ReadAheadFolder& out) {
    const QString path = root_ + frame.relative;
    // The entries of a folder read already (for an earlier extension) are not read again; its subfolders
    // still are walked.
    const bool read = !known_.contains(path);
    // A folder already read and no subfolders to walk: there is nothing to open.
    if (!read && !withSubfolders_) return false;
    DIR* dir = ::opendir(FileNameCodec::encode(path).constData());
    if (!dir) return false;
    bool listed = false;
    out.names.clear();
    out.analyse.clear();
    while (const dirent* entry = ::readdir(dir)) {
        if (Dots(entry->d_name)) continue;
        // Subfolders are collected even when this folder's entries are skipped, so the walk still
        // descends below a folder already read.
        if (withSubfolders_ && IsFolder(dir, entry)) frame.subfolders.emplace_back(entry->d_name);
        if (!read) continue;
        const QString name = FileNameCodec::decode(QByteArray(entry->d_name));
        const bool matches = mask_.matches(name);
        // An entry is kept when it may be a cache entry, or when it is a regular file that matches
        // the mask while analysing; analyse is true only for the matching ones.
        if (!StreamAssembly::MayBeCacheEntry(name) && !(matches && analyse_ && entry->d_type == DT_REG))
            continue;
        out.names.emplace_back(entry->d_name);
        out.analyse.push_back(matches && analyse_);
        // Only a mask match counts: a folder holding just possible cache entries that do not match
        // yields no folder.
        listed = listed || matches;
    }
    // The descriptor is duplicated because closedir closes the original; out keeps the duplicate.
    if (listed) out.fd = ::dup(::dirfd(dir));
    ::closedir(dir);
    if (!listed || out.fd < 0) return false;
    // Only a folder actually handed out joins known_, so later extensions' walks skip reading its
    // entries.
    known_.insert(path);
    out.path = path;
    return true;
}

bool ScanLookahead::enter(const QString& relative, ReadAheadFolder& out) {
    Frame frame;
    frame.relative = relative;
    EntryStat self;
    frame.known = StatFolder(FileNameCodec::encode(root_ + relative), self);
    frame.identity = {self.device, self.inode};
    // A folder whose identity could not be read is never treated as one already open on the stack.
    if (frame.known && std::any_of(stack_.begin(), stack_.end(), [&](const Frame& open) {
            return open.known && open.identity == frame.identity;
        }))
        return false;
    stack_.push_back(std::move(frame));
    return list(stack_.back(), out);
}

bool ScanLookahead::next(ReadAheadFolder& out) {
    if (!started_) {
        started_ = true;
        if (enter(QString(), out)) return true;
    }
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.nextSubfolder >= top.subfolders.size()) {
            stack_.pop_back();
            continue;
        }
        const QString relative =
            top.relative + FileNameCodec::decode(top.subfolders[top.nextSubfolder++]) + u'/';
        if (enter(relative, out)) return true; // top may be gone: stack_ grew
    }
    return false;
}
