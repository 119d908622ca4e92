#include "analysis/EntryReadAhead.h"

#include "base/KeepGoing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Enough ahead to keep the threads busy while the walk makes rows, little enough to cost no memory to
// speak of: up to kMostFoldersAhead folders (each holds a descriptor) and kMostEntriesAhead entries (at
// least one folder whatever its size). The lister is woken again only once the walk took half of that,
// so that it lists in runs instead of waking for every folder taken.
constexpr size_t kMostFoldersAhead = 64;
constexpr size_t kMostEntriesAhead = 1024;
// Entries are claimed a few at a time: one lock for a small folder's entries, yet a big folder is still
// read on every thread.
constexpr size_t kEntriesPerClaim = 8;

} // namespace

struct EntryReadAhead::State {
    struct Slot {
        ReadAheadFolder folder;
        std::vector<ProbedEntry> probes;
        size_t next = 0; // the first entry no thread took yet
        size_t done = 0; // entries read
    };

    Next next;
    ProbedRows rows;
    quint64 run = 0;
    std::mutex lock;
    // Each waiter has its own, so that a thread wakes only when there is something for it.
    std::condition_variable room;                // the lister: a folder was taken
    std::condition_variable work;                // the readers: a folder was listed
    std::condition_variable ready;               // the walk: a folder was listed or read whole
    std::deque<std::unique_ptr<Slot>> queue;     // in the walk's order
    std::vector<std::vector<ProbedEntry>> spent; // the walk's, to be freed by a reader
    size_t entriesAhead = 0;
    bool listed = false; // next said there is no more
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;

    bool stopped() const { return stop.load(std::memory_order_relaxed) || !IsLatestEntryRun(run); }

    void list() {
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(lock);
                room.wait(guard, [&] { return stop || !full(); });
                if (stop) break;
            }
            auto slot = std::make_unique<Slot>();
            bool more = false;
            try {
                more = next(slot->folder);
                slot->probes.resize(slot->folder.names.size());
            } catch (const std::exception&) {
                more = false; // the walk reads what is left itself
            }
            const std::lock_guard<std::mutex> guard(lock);
            if (!more || stop) {
                if (slot->folder.fd >= 0) ::close(slot->folder.fd);
                break;
            }
            entriesAhead += slot->probes.size();
            const bool readerWork = !slot->probes.empty();
            queue.push_back(std::move(slot));
            if (readerWork) work.notify_all();
            if (queue.size() == 1) ready.notify_one(); // the walk may wait for it
        }
        const std::lock_guard<std::mutex> guard(lock);
        listed = true;
        work.notify_all();
        ready.notify_one();
    }

    // Whether the lister waits: while the walk has not taken half of what may be ahead. Locked.
    bool full() const {
        return !queue.empty() && (queue.size() >= kMostFoldersAhead || entriesAhead >= kMostEntriesAhead);
    }
    bool halfFull() const {
        return !queue.empty() &&
               (queue.size() > kMostFoldersAhead / 2 || entriesAhead > kMostEntriesAhead / 2);
    }

    // Takes up to `most` entries no thread took yet, of the first folder that has one (of only the first
    // folder for the walk itself): [first, end). Locked.
    Slot* claim(bool firstOnly, size_t most, size_t& first, size_t& end) {
        for (const auto& slot : queue) {
            if (slot->next < slot->probes.size()) {
                first = slot->next;
                end = std::min(slot->probes.size(), first + most);
                slot->next = end;
                return slot.get();
            }
            if (firstOnly) break;
        }
        return nullptr;
    }

    void readEntry(Slot& slot, size_t i) {
        const ReadAheadFolder& f = slot.folder;
        slot.probes[i] = ProbeEntry(f.fd, f.prefix.isEmpty() ? f.path : f.prefix, f.names[i],
                                    i < f.analyse.size() && f.analyse[i], rows);
    }

    void read() {
        // A store's database read for an entry hears the stop as well.
        const KeepGoingScope scope([this] { return !stopped(); });
        std::unique_lock<std::mutex> guard(lock);
        while (!stopped()) {
            size_t first = 0, end = 0;
            Slot* slot = claim(false, kEntriesPerClaim, first, end);
            if (!slot) {
                if (listed) return;
                work.wait(guard);
                continue;
            }
            std::vector<std::vector<ProbedEntry>> freed;
            freed.swap(spent);
            guard.unlock();
            freed.clear();
            for (size_t i = first; i < end && !stopped(); ++i)
                readEntry(*slot, i);
            guard.lock();
            // The walk waits only for its next folder.
            slot->done += end - first;
            if (slot->done == slot->probes.size() && slot == queue.front().get()) ready.notify_one();
        }
    }

    void end() {
        {
            const std::lock_guard<std::mutex> guard(lock);
            stop = true;
            room.notify_all();
            work.notify_all();
        }
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
        for (const auto& slot : queue)
            if (slot->folder.fd >= 0) ::close(slot->folder.fd);
        queue.clear();
        spent.clear();
    }

    // The walk's next folder when it is path (and, when names is given, of those names), read whole; null
    // when it is not, the read-ahead then stopped.
    std::unique_ptr<Slot> takeFront(const QString& path, const std::vector<QByteArray>* names,
                                    const std::function<bool()>& keepGoing, bool& stopped);
};

EntryReadAhead::EntryReadAhead(Next next, const ProbedRows& rows) : s_(std::make_unique<State>()) {
    s_->next = std::move(next);
    s_->rows = rows;
    s_->run = StartEntryRun();
    // The walk reads too whenever its next folder is not read yet, and its rows want a core of their own.
    const int readers = std::max(1, EntryProbeThreads() - 1);
    try {
        s_->threads.emplace_back([this] { s_->list(); });
        for (int t = 0; t < readers; ++t)
            s_->threads.emplace_back([this] { s_->read(); });
    } catch (const std::system_error&) {
        // Fewer threads to be had: the walk reads what they leave; without the lister nothing comes ahead.
        if (s_->threads.empty()) {
            const std::lock_guard<std::mutex> guard(s_->lock);
            s_->listed = true;
        }
    }
}

EntryReadAhead::~EntryReadAhead() {
    s_->end();
}

std::unique_ptr<EntryReadAhead::State::Slot>
EntryReadAhead::State::takeFront(const QString& path, const std::vector<QByteArray>* names,
                                 const std::function<bool()>& keepGoing, bool& halted) {
    State& s = *this;
    halted = false;
    const KeepGoingScope scope(keepGoing ? keepGoing : std::function<bool()>([] { return true; }));
    std::unique_lock<std::mutex> guard(s.lock);
    for (;;) {
        if (s.stop) return nullptr;
        Slot* front = s.queue.empty() ? nullptr : s.queue.front().get();
        if (front && (front->folder.path != path || (names && front->folder.names != *names))) break;
        if (!front && s.listed) break;
        if (front && front->done == front->probes.size()) {
            std::unique_ptr<Slot> slot = std::move(s.queue.front());
            // The lister waits until half of what may be ahead was taken.
            const bool wasHalfFull = s.halfFull();
            s.queue.pop_front();
            s.entriesAhead -= slot->probes.size();
            if (wasHalfFull && !s.halfFull()) s.room.notify_one();
            return slot;
        }
        if (keepGoing) {
            // Only this thread takes folders: the first stays where it is meanwhile.
            guard.unlock();
            const bool going = keepGoing();
            if (!going) {
                s.end();
                halted = true;
                return nullptr;
            }
            guard.lock();
        }
        size_t first = 0, end = 0;
        if (Slot* slot = s.claim(true, kEntriesPerClaim, first, end)) {
            guard.unlock();
            for (size_t i = first; i < end; ++i)
                s.readEntry(*slot, i);
            guard.lock();
            slot->done += end - first;
            continue;
        }
        // Read meanwhile by the others, or listed: what keepGoing let pass is not waited for again.
        s.ready.wait_for(guard, std::chrono::milliseconds(10), [&] {
            if (s.queue.empty()) return s.listed;
            const Slot& first = *s.queue.front();
            return first.done == first.probes.size() || first.next < first.probes.size();
        });
    }
    guard.unlock();
    s.end();
    return nullptr;
}

std::optional<std::vector<ProbedEntry>> EntryReadAhead::take(const QString& path,
                                                             const std::vector<QByteArray>& names,
                                                             const std::function<bool()>& keepGoing) {
    bool halted = false;
    std::unique_ptr<State::Slot> slot = s_->takeFront(path, &names, keepGoing, halted);
    if (halted) return std::vector<ProbedEntry>(names.size());
    if (!slot) return std::nullopt;
    if (slot->folder.fd >= 0) ::close(slot->folder.fd);
    return std::move(slot->probes);
}

std::optional<AheadFolder> EntryReadAhead::takeFolder(const QString& path,
                                                      const std::function<bool()>& keepGoing) {
    bool halted = false;
    std::unique_ptr<State::Slot> slot = s_->takeFront(path, nullptr, keepGoing, halted);
    if (!slot) return std::nullopt;
    return AheadFolder{std::move(slot->folder), std::move(slot->probes)};
}

void EntryReadAhead::dispose(std::vector<ProbedEntry> spent) {
    const std::lock_guard<std::mutex> guard(s_->lock);
    // Once the readers are gone the walk frees its own.
    if (s_->stop) return;
    s_->spent.push_back(std::move(spent));
}
