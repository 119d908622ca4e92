#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

// Tells which folders of a tree changed, from the kernel's change notification (inotify): the root and
// every folder under it, folders made later included. The events of a folder are gathered and handed out
// once the folder has been quiet for kQuietMs (a burst of writes is read once), or at the latest kLongestMs
// after its first event (a file written without a pause does not hold back the rest of its folder).
// It knows no event loop: the caller waits until fd() is readable or nextDueMs() has come, then calls
// readEvents() and takeDue(). Nothing is polled: with no event, nothing runs.
// Lost events are never lost changes: when the kernel's queue overflows or its limit of watches is
// reached, the warning says so and the folders concerned are handed out as wholly changed. A root that
// disappears is waited for (its nearest existing ancestor is watched) and watched again when it is back.
class FolderWatch final {
public:
    static constexpr qint64 kQuietMs = 300;
    static constexpr qint64 kLongestMs = 1000;

    struct Change {
        QByteArray folder;          // absolute path, without a trailing '/'
        bool whole = false;         // every file of it: the folder is new or came back, or events were lost
        std::set<QByteArray> names; // the files that changed, when not whole
    };
    // What the watch has to say: the kernel's limits, a root gone or back.
    enum class Notice {
        LimitReached,    // folder cannot be watched now: read now, watched once a watch is free
        WatchedNow,      // folder left unwatched by the limit is watched now
        CannotWatch,     // folder cannot be watched: error
        QueueOverflowed, // events were lost: every watched folder is read again
        RootGone,        // folder (the root) is gone: waited for
        RootBack,        // folder (the root) is there again and watched
        CannotWait,      // folder (an ancestor of the root) cannot be watched for the root: error
    };
    using Warning = std::function<void(Notice notice, const QByteArray& folder, int error)>;
    // The English text of a notice, as the command line prints it.
    static QString Text(Notice notice, const QByteArray& folder, int error);

    FolderWatch(QByteArray root, Warning warn);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The folder (device and inode) that is never watched: the destination of the copies.
    void skipFolder(std::pair<quint64, quint64> id) { skipped_ = id; }
    // Starts watching; 0, or errno when the system gives no change notification at all.
    int start();
    // Readable when events wait; non-blocking.
    int fd() const { return fd_; }
    // Reads every waiting event; nowMs is a monotonic clock in milliseconds.
    void readEvents(qint64 nowMs);
    // When the next folder is due to be handed out; -1 when none is pending.
    qint64 nextDueMs() const;
    // The folders due by nowMs, no longer pending.
    std::vector<Change> takeDue(qint64 nowMs);

    int watchedFolders() const { return int(byWatch_.size()); }
    bool waitingForRoot() const { return waitWatch_ >= 0; }

    // The monotonic clock the watch counts in.
    static qint64 NowMs();

private:
    struct Pending {
        qint64 firstMs = 0;
        qint64 lastMs = 0;
        bool whole = false;
        std::set<QByteArray> names;
    };
    // Watches the folder and every folder under it; each is marked wholly changed when markWhole.
    void addTree(const QByteArray& folder, bool markWhole, qint64 nowMs);
    // One folder; false when it is not watched (gone, not a folder, the skipped one or no watch left).
    bool addOne(const QByteArray& folder, qint64 nowMs);
    void forget(int wd, bool removeWatch);
    void forgetTree(const QByteArray& folder);
    void rootGone(qint64 nowMs);
    void waitForRoot(qint64 nowMs);
    void retryUnwatched(qint64 nowMs);
    void markChanged(const QByteArray& folder, const QByteArray* name, qint64 nowMs);
    void handle(int wd, quint32 mask, const QByteArray& name, qint64 nowMs);

    const QByteArray root_;
    Warning warn_;
    int fd_ = -1;
    std::pair<quint64, quint64> skipped_{~quint64(0), ~quint64(0)};
    QHash<int, QByteArray> byWatch_;
    QHash<QByteArray, int> byFolder_;
    std::set<QByteArray> unwatched_; // folders the watch limit left unwatched
    int waitWatch_ = -1;             // the ancestor watched while the root is gone
    QByteArray waitFolder_;
    std::map<QByteArray, Pending> pending_;
};
