/*
 * Keeps one inotify descriptor, with one watch per folder of the tree, and turns its events into
 * pending per-folder changes. start() either walks the root with addTree or, if the root is
 * absent, watches its nearest existing ancestor through waitForRoot. After that, readEvents()
 * passes each kernel event to handle(), which adds new subtrees, drops removed ones, waits for the
 * root again or records a changed name through markChanged(). byWatch_ and byFolder_ map
 * descriptors and paths both ways, and addOne and forget keep them consistent. takeDue() hands out
 * and removes each pending folder whose quiet or longest time has passed.
 */
#include "watch/FolderWatch.h"

#include "base/FileNameCodec.h"
#include "media/ContentCopy.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a watched folder reports: files written and closed, written to (a sparse file grows without being
// closed), moved in or made; folders made or moved in; the folder itself going away.
constexpr quint32 kFolderEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF |
                                  IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// The ancestor watched while the root is gone: only folders appearing in it, or it going too.
constexpr quint32 kAncestorEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Gives the folder holding path: "/a/b" gives "/a", and both "/a" and "/" give "/", since a slash
// at index 0 or no slash at all yields the root.
QByteArray Parent(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Joins without doubling the slash: ("/", "x") gives "/x" and ("/a", "x") gives "/a/x".
QByteArray Child(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? QByteArray(folder + name) : QByteArray(folder + '/' + name);
}

// Follows links, so a link to a folder counts as a folder; a failing stat counts as not a folder.
bool IsFolder(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QString FolderWatch::Text(Notice notice, const QByteArray& folder, int error) {
    const QString path = FileNameCodec::decode(folder);
    switch (notice) {
    case Notice::LimitReached:
        return QStringLiteral(
                   "cannot watch %1: the system's limit of watched folders is reached "
                   "(fs.inotify.max_user_watches); it is read now and watched once a watch is free")
            .arg(path);
    case Notice::WatchedNow: return QStringLiteral("%1 is watched now").arg(path);
    case Notice::CannotWatch: return QStringLiteral("cannot watch %1: %2").arg(path, SystemReason(error));
    case Notice::QueueOverflowed:
        return QStringLiteral(
            "the system's queue of change events overflowed; every watched folder is read again");
    case Notice::RootGone: return QStringLiteral("%1 is gone; waiting for it to be made again").arg(path);
    case Notice::RootBack: return QStringLiteral("%1 is there again; watching it").arg(path);
    case Notice::CannotWait:
        return QStringLiteral("cannot watch %1 for the watched folder to come back: %2")
            .arg(path, SystemReason(error));
    }
    return {};
}

// Monotonic, so a change of the wall clock does not shift due times; seconds and nanoseconds are
// folded into whole milliseconds.
qint64 FolderWatch::NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

FolderWatch::FolderWatch(QByteArray root, Warning warn) : root_(std::move(root)), warn_(std::move(warn)) {}

// Closing the inotify descriptor releases every watch it holds, the ancestor watch included.
FolderWatch::~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
}

int FolderWatch::start() {
    // Non-blocking, so readEvents can read until the queue is empty; close-on-exec keeps the
    // descriptor out of started programs.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return errno;
    if (IsFolder(root_)) {
        // Not marked whole, because the caller reads the whole tree itself after start().
        addTree(root_, false, NowMs());
    } else {
        waitForRoot(NowMs());
    }
    return 0;
}

bool FolderWatch::addOne(const QByteArray& folder, qint64 nowMs) {
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Compared by device and inode, so the destination is skipped whatever path leads to it.
    if (std::pair<quint64, quint64>{st.st_dev, st.st_ino} == skipped_) return false;
    const int wd = ::inotify_add_watch(fd_, folder.constData(), kFolderEvents);
    if (wd < 0) {
        const int error = errno;
        if (error == ENOSPC || error == ENOMEM) {
            // The kernel's limit of watches: the folder is read now and whenever a watch is freed.
            if (unwatched_.insert(folder).second) {
                warn_(Notice::LimitReached, folder, error);
            }
            markChanged(folder, nullptr, nowMs);
            return true; // its subfolders are still looked at
        }
        // ENOENT and ENOTDIR mean the folder went away or was replaced after the stat above, which
        // is not worth a warning.
        if (error != ENOENT && error != ENOTDIR) warn_(Notice::CannotWatch, folder, error);
        return false;
    }
    // A folder that the limit had left out is now watched, so it leaves that set.
    unwatched_.erase(folder);
    // A folder renamed away and back may carry an old watch: the path is its own now.
    if (const auto old = byFolder_.constFind(folder); old != byFolder_.constEnd() && *old != wd)
        byWatch_.remove(*old);
    // The kernel returns the same descriptor for an inode it already watches, so this insert gives
    // that descriptor its new path.
    byWatch_.insert(wd, folder);
    byFolder_.insert(folder, wd);
    return true;
}

void FolderWatch::addTree(const QByteArray& top, bool markWhole, qint64 nowMs) {
    // Depth-first with an explicit stack, so a deep tree does not deepen the call stack.
    std::vector<QByteArray> stack{top};
    while (!stack.empty()) {
        const QByteArray folder = std::move(stack.back());
        stack.pop_back();
        // The watch comes before the listing: a folder made meanwhile is then either listed or reported.
        if (!addOne(folder, nowMs)) continue;
        // Files already inside a folder made or moved in later raised no events of their own, so
        // the whole folder is read.
        if (markWhole) markChanged(folder, nullptr, nowMs);
        const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = dirFd < 0 ? nullptr : ::fdopendir(dirFd);
        if (!dir) {
            if (dirFd >= 0) ::close(dirFd);
            continue;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const char* n = entry->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
            // DT_UNKNOWN and DT_LNK entries may still be folders; IsFolder below decides by stat.
            if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) continue;
            const QByteArray child = Child(folder, QByteArray(n));
            // A link to a folder is followed, as the walk follows it; a folder reached twice is one watch.
            if (IsFolder(child) && !byFolder_.contains(child)) stack.push_back(child);
        }
        ::closedir(dir);
    }
}

// removeWatch is false when the kernel has already dropped the watch (IN_IGNORED).
void FolderWatch::forget(int wd, bool removeWatch) {
    const auto it = byWatch_.constFind(wd);
    if (it == byWatch_.constEnd()) return;
    if (removeWatch) ::inotify_rm_watch(fd_, wd);
    // After a rename the path may already belong to a newer descriptor, which must keep its
    // mapping.
    if (byFolder_.value(*it, -1) == wd) byFolder_.remove(*it);
    byWatch_.erase(it);
}

void FolderWatch::forgetTree(const QByteArray& folder) {
    // The slash keeps "/a/b" from also catching "/a/bc".
    const QByteArray prefix = folder + '/';
    // Descriptors are collected first, because forget erases from byWatch_, which the loop would
    // still be iterating.
    std::vector<int> gone;
    for (auto it = byWatch_.constBegin(); it != byWatch_.constEnd(); ++it) {
        if (*it == folder || it->startsWith(prefix)) gone.push_back(it.key());
    }
    for (const int wd : gone)
        forget(wd, true);
    for (auto it = unwatched_.begin(); it != unwatched_.end();)
        it = (*it == folder || it->startsWith(prefix)) ? unwatched_.erase(it) : std::next(it);
}

void FolderWatch::rootGone(qint64 nowMs) {
    // Every watched folder lies under the root, so all watches go; pending changes are dropped
    // along with their folders.
    forgetTree(root_);
    pending_.clear();
    warn_(Notice::RootGone, root_, 0);
    waitForRoot(nowMs);
}

void FolderWatch::waitForRoot(qint64 nowMs) {
    // Only one ancestor is waited on at a time, so the previous wait watch is removed before a new
    // one is chosen.
    if (waitWatch_ >= 0) ::inotify_rm_watch(fd_, waitWatch_);
    waitWatch_ = -1;
    // Made again meanwhile: watched at once, all of it read.
    if (IsFolder(root_)) {
        warn_(Notice::RootBack, root_, 0);
        addTree(root_, true, nowMs);
        return;
    }
    QByteArray ancestor = Parent(root_);
    // Climbs until it reaches an existing folder, or "/". Example: root "/m/a/b" with only "/m"
    // present waits on "/m"; once "a" is made there, the event calls this again, and it then waits
    // on "/m/a".
    while (!IsFolder(ancestor) && ancestor != "/")
        ancestor = Parent(ancestor);
    waitFolder_ = ancestor;
    waitWatch_ = ::inotify_add_watch(fd_, ancestor.constData(), kAncestorEvents);
    if (waitWatch_ < 0) {
        warn_(Notice::CannotWait, ancestor, errno);
        return;
    }
    // Made between the look and the watch.
    if (IsFolder(root_)) waitForRoot(nowMs);
}

void FolderWatch::retryUnwatched(qint64 nowMs) {
    // The set is emptied first so that addOne can put back each folder still over the limit; the
    // membership test below tells those apart from the folders that are watched now.
    const std::set<QByteArray> folders = std::move(unwatched_);
    unwatched_.clear();
    for (const QByteArray& folder : folders) {
        if (!addOne(folder, nowMs)) continue;
        if (!unwatched_.count(folder)) {
            warn_(Notice::WatchedNow, folder, 0);
            markChanged(folder, nullptr, nowMs); // changes while it was not watched
        }
    }
}

void FolderWatch::markChanged(const QByteArray& folder, const QByteArray* name, qint64 nowMs) {
    // try_emplace keeps an existing entry, so firstMs stays at the burst's first event while
    // lastMs moves on.
    const auto [it, added] = pending_.try_emplace(folder);
    Pending& pending = it->second;
    if (added) pending.firstMs = nowMs;
    pending.lastMs = nowMs;
    // Once a folder is whole, later names are not stored, because every file is read anyway.
    if (!name) {
        pending.whole = true;
        pending.names.clear();
    } else if (!pending.whole) {
        pending.names.insert(*name);
    }
}

void FolderWatch::handle(int wd, quint32 mask, const QByteArray& name, qint64 nowMs) {
    // The overflow event names no folder, so every watched folder is marked whole.
    if (mask & IN_Q_OVERFLOW) {
        warn_(Notice::QueueOverflowed, {}, 0);
        for (const QByteArray& folder : std::as_const(byWatch_))
            markChanged(folder, nullptr, nowMs);
        return;
    }
    if (wd == waitWatch_ && wd >= 0) {
        // IN_IGNORED means the kernel has already removed this watch, so waitForRoot must not
        // remove it a second time.
        if (mask & IN_IGNORED) waitWatch_ = -1;
        // Something appeared on the way to the root, or the ancestor itself went: look again.
        waitForRoot(nowMs);
        return;
    }
    const auto it = byWatch_.constFind(wd);
    if (it == byWatch_.constEnd()) return;
    const QByteArray folder = *it;
    // The kernel has dropped the watch, which frees one, so folders left out by the limit are
    // tried again.
    if (mask & IN_IGNORED) {
        forget(wd, false);
        if (folder == root_) {
            rootGone(nowMs);
        } else if (!unwatched_.empty()) {
            retryUnwatched(nowMs);
        }
        return;
    }
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        if (folder == root_) {
            rootGone(nowMs);
        } else {
            // Its path no longer leads to it; if a folder of that name comes again, its parent says so.
            forgetTree(folder);
            pending_.erase(folder);
        }
        return;
    }
    // An empty name means the event is about the watched folder itself, and nothing more is
    // needed.
    if (name.isEmpty()) return;
    if (mask & IN_ISDIR) {
        // A new subfolder is watched together with everything under it and read whole; a
        // subfolder's other events are not file changes.
        if (mask & (IN_CREATE | IN_MOVED_TO)) addTree(Child(folder, name), true, nowMs);
        return;
    }
    // Any other named event (written, closed after writing, moved in or made) records that one
    // file.
    markChanged(folder, &name, nowMs);
}

void FolderWatch::readEvents(qint64 nowMs) {
    // Aligned so that records can be read in place; one read of 64 KiB takes many events.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // 0, or an error such as EAGAIN, means the non-blocking queue is drained.
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const QByteArray name = event->len ? QByteArray(event->name) : QByteArray();
            handle(event->wd, event->mask, name, nowMs);
            // Each record is the fixed header plus len bytes of padded name, so the next record
            // starts right after it.
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
}

qint64 FolderWatch::nextDueMs() const {
    qint64 due = -1;
    for (const auto& [folder, pending] : pending_) {
        // Due at the earlier of the quiet time after the last event and the longest time after the
        // first. Example: events at 0, 200, 400 ms and on never leave 300 ms of quiet, so the
        // folder is due at 1000; a single event at 500 is due at 800.
        const qint64 at = std::min(pending.lastMs + kQuietMs, pending.firstMs + kLongestMs);
        if (due < 0 || at < due) due = at;
    }
    return due;
}

std::vector<FolderWatch::Change> FolderWatch::takeDue(qint64 nowMs) {
    std::vector<Change> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        const Pending& p = it->second;
        if (std::min(p.lastMs + kQuietMs, p.firstMs + kLongestMs) > nowMs) {
            ++it;
            continue;
        }
        // The names are moved out before the entry is erased.
        due.push_back({it->first, p.whole, std::move(it->second.names)});
        it = pending_.erase(it);
    }
    return due;
}
