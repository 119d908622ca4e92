/*
 * Runs an extraction once over the source tree, then keeps it current until an end signal arrives
 * or output is lost. run() prepares the ExtractionRun, starts the FolderWatch and walks
 * everything; loop() then waits with poll on the watch descriptor and on a signal descriptor. On
 * each pass, due folder changes and due deferred files go to ExtractionRun::readFolder as sets of
 * names. The run reports back through hooks: a saved file lets an older, shorter part be deleted,
 * deferred files are rescheduled by wall-clock second, and stop lets a walk end between copies
 * once a signal is pending.
 */
#include "watch/WatchRun.h"

#include "base/FileNameCodec.h"
#include "names/FileNames.h"
#include "extract/CacheExtraction.h"
#include "extract/ExtractOptions.h"
#include "media/ContentCopy.h"
#include "platform/FolderListing.h"
#include "watch/FolderWatch.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <map>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBadUsage = 2;

void Print(std::FILE* stream, const QString& text) {
    // Encoded with the file-name codec, the same one used for names, and flushed so that each line
    // appears at once.
    const QByteArray bytes = FileNameCodec::encode(text + u'\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The signals that end the watch arrive through a descriptor between two copies instead of
// interrupting one: nothing is ever left half-written.
class EndSignals final {
public:
    EndSignals() {
        sigemptyset(&set_);
        for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction current {};
            // One the process was started ignoring (nohup) stays ignored.
            if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&set_, s);
        }
        ::sigprocmask(SIG_BLOCK, &set_, &previous_);
        fd_ = ::signalfd(-1, &set_, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    ~EndSignals() {
        // The signal that ended the watch is taken, so that unblocking does not deliver it again.
        const timespec now{0, 0};
        while (::sigtimedwait(&set_, nullptr, &now) > 0) {
        }
        if (fd_ >= 0) ::close(fd_);
        ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
    int fd() const { return fd_; }
    // The descriptor is never read, so a signal that arrived stays pending and this keeps
    // returning true; loop() and the stop hook both rely on that.
    bool pending() const {
        sigset_t waiting;
        if (::sigpending(&waiting) != 0) return false;
        for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
            if (sigismember(&set_, s) && sigismember(&waiting, s)) return true;
        }
        return false;
    }

private:
    sigset_t set_{};
    sigset_t previous_{};
    int fd_ = -1;
};

// A part this run saved, removed once the medium is saved again (whole or longer), if it is still the
// file the run made.
struct MadePart {
    QByteArray path;
    quint64 device = 0;
    quint64 inode = 0;
};

class Watch final {
public:
    // Members are built in declaration order, so signals_ exists before run_, whose hooks capture
    // this.
    Watch(const ExtractRequest& request, std::FILE* out, std::FILE* err)
        : r_(request), err_(err), run_(request, out, err, hooks()),
          folders_(FileNameCodec::encode(request.source),
                   [this](FolderWatch::Notice notice, const QByteArray& folder, int error) {
                       warn(FolderWatch::Text(notice, folder, error));
                   }) {}

    int run() {
        if (!run_.prepare()) return kBadUsage;
        // Copies are written into the destination, and the watch skips it, so saving them raises
        // no events of its own.
        folders_.skipFolder(run_.destinationId());
        // Watched before the first walk, so that what is cached during it is not missed.
        if (const int error = folders_.start()) {
            warn(QStringLiteral("cannot watch for changes: ") + SystemReason(error));
            run_.finish();
            return 1;
        }
        run_.walkAll();
        loop();
        // finish() gives the exit status of the run.
        return run_.finish();
    }

private:
    ExtractionHooks hooks() {
        ExtractionHooks h;
        h.saved = [this](const QString& source, const QString& saved, bool whole) {
            savedOne(source, saved, whole);
        };
        h.deferred = [this](const QString& folder, const QByteArray& name, qint64 dueSecs) {
            QByteArray key = FileNameCodec::encode(folder);
            // Keys must match FolderWatch's folder form, which has no trailing '/', except for "/"
            // itself.
            if (key.size() > 1 && key.endsWith('/')) key.chop(1);
            deferred_[key][name] = dueSecs;
        };
        // Lets a long walk end between files once an end signal is pending.
        h.stop = [this] { return signals_.pending(); };
        return h;
    }

    void warn(const QString& text) { Print(err_, r_.program + QStringLiteral(": ") + text); }

    void savedOne(const QString& source, const QString& saved, bool whole) {
        const QByteArray path = FileNameCodec::encode(saved);
        // Only a source that was saved before as a part, at another path, has an older file to
        // remove. Example: a part is saved at A, then the whole medium at B; A is unlinked if
        // lstat still shows the recorded device and inode, and B is not recorded.
        if (const auto made = parts_.constFind(source); made != parts_.constEnd() && made->path != path) {
            struct stat st {};
            if (::lstat(made->path.constData(), &st) == 0 && quint64(st.st_dev) == made->device &&
                quint64(st.st_ino) == made->inode && ::unlink(made->path.constData()) == 0) {
                warn(QStringLiteral("removed %1: %2 is saved now")
                         .arg(FileNameCodec::decode(made->path),
                              whole ? QStringLiteral("the whole medium") : QStringLiteral("a longer part")));
            }
            parts_.remove(source);
        }
        // A whole medium is final, so only parts are remembered for later removal.
        if (whole) return;
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0)
            parts_.insert(source, {path, quint64(st.st_dev), quint64(st.st_ino)});
    }

    // Milliseconds until the next thing to do; -1 for none.
    int timeout() const {
        qint64 wait = -1;
        // Folder due times are monotonic milliseconds; deferred times are wall-clock seconds and
        // are converted below.
        if (const qint64 due = folders_.nextDueMs(); due >= 0)
            wait = std::max<qint64>(0, due - FolderWatch::NowMs());
        if (!deferred_.empty()) {
            qint64 first = std::numeric_limits<qint64>::max();
            for (const auto& [folder, names] : deferred_) {
                for (const auto& [name, due] : names)
                    first = std::min(first, due);
            }
            // A deferred time already past gives 0, so poll returns at once.
            const qint64 ms = std::max<qint64>(0, (first - std::time(nullptr)) * 1000);
            wait = wait < 0 ? ms : std::min(wait, ms);
        }
        // Capped at one day so that the value fits poll's int timeout.
        return wait < 0 ? -1 : int(std::min<qint64>(wait, 24 * 3600 * 1000));
    }

    void loop() {
        // Checked on each pass, because the stop hook may have seen a signal during a read and
        // ended the walk early.
        while (!signals_.pending() && !run_.outputLost()) {
            pollfd fds[2] = {{folders_.fd(), POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
            const int ready = ::poll(fds, 2, timeout());
            // EINTR simply repeats the pass.
            if (ready < 0 && errno != EINTR) {
                warn(QStringLiteral("cannot wait for changes: ") + SystemReason(errno));
                return;
            }
            // Any activity on the signal descriptor ends the loop before changes are read.
            if (fds[1].revents) return;
            if (fds[0].revents) folders_.readEvents(FolderWatch::NowMs());
            for (FolderWatch::Change& change : folders_.takeDue(FolderWatch::NowMs()))
                readChange(change);
            readDeferred();
        }
    }

    static bool Doomed(const QByteArray& folder) { return folder.endsWith("/doomed"); }
    // Chromium renames an entry it drops to "todelete_…": the same bytes, no new medium.
    static bool Dropped(const QByteArray& name) { return name.startsWith("todelete_"); }

    void readChange(FolderWatch::Change& change) {
        // Firefox moves the entries it drops into "doomed": nothing new is cached there.
        if (Doomed(change.folder)) return;
        if (change.whole) {
            FolderListing listing(change.folder);
            while (listing.next()) {
                const QByteArray name(listing.name(), listing.nameLength());
                if (!Dropped(name)) change.names.insert(name);
            }
        } else {
            // Dropped entries carry no new medium and are not read.
            for (auto it = change.names.begin(); it != change.names.end();)
                it = Dropped(*it) ? change.names.erase(it) : std::next(it);
        }
        if (change.names.empty()) return;
        // A file read now is deferred again if it still needs to be.
        if (const auto it = deferred_.find(change.folder); it != deferred_.end()) {
            for (const QByteArray& name : change.names)
                it->second.erase(name);
            if (it->second.empty()) deferred_.erase(it);
        }
        // Passing the names limits the read to those files.
        run_.readFolder(change.folder, FolderText(change.folder), &change.names);
    }

    void readDeferred() {
        const qint64 now = std::time(nullptr);
        // Collected first, because readFolder may defer files again through the hook and so change
        // deferred_ while it is being iterated.
        std::vector<std::pair<QByteArray, std::set<QByteArray>>> due;
        for (auto folder = deferred_.begin(); folder != deferred_.end();) {
            std::set<QByteArray> names;
            for (auto it = folder->second.begin(); it != folder->second.end();) {
                // A name is due once its second has come; later ones stay.
                if (it->second > now) {
                    ++it;
                    continue;
                }
                names.insert(it->first);
                it = folder->second.erase(it);
            }
            if (!names.empty()) due.emplace_back(folder->first, std::move(names));
            // A folder with no deferred names left is dropped, so that timeout() sees only real
            // due times.
            folder = folder->second.empty() ? deferred_.erase(folder) : std::next(folder);
        }
        for (const auto& [folder, names] : due)
            run_.readFolder(folder, FolderText(folder), &names);
    }

    static QString FolderText(const QByteArray& folder) {
        return WithTrailingBackslash(FileNameCodec::decode(folder));
    }

    const ExtractRequest& r_;
    std::FILE* err_;
    EndSignals signals_; // before the run: every thread it starts keeps the signals blocked
    ExtractionRun run_;
    FolderWatch folders_;
    // Folder, then file name, then the wall-clock second at which the file is due.
    std::map<QByteArray, std::map<QByteArray, qint64>> deferred_;
    // For each source text, the last part saved for it.
    QHash<QString, MadePart> parts_;
};

} // namespace

int RunWatch(const ExtractRequest& request, std::FILE* out, std::FILE* err) {
    // The Watch lives only for this call; its destructor restores the signal mask after run()
    // returns.
    return Watch(request, out, err).run();
}
