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
// speak of: folders are read ahead up to this many per thread, and entries up to kMostEntriesAhead (at
// least one folder whatever its size).
constexpr size_t kFoldersAheadPerThread = 4;
constexpr size_t kMostEntriesAhead = 1024;

struct Slot {
    ReadAheadFolder folder;
    std::vector<ProbedEntry> probes;
    size_t next = 0; // the first entry no thread took yet
    size_t done = 0; // entries read
};

} // namespace

struct EntryReadAhead::State {
    Next next;
    ProbedRows rows;
    quint64 run = 0;
    size_t mostFolders = 1;
    std::mutex lock;
    // Each waiter has its own, so that a thread wakes only when there is something for it.
    std::condition_variable room;            // the lister: a folder was taken
    std::condition_variable work;            // the readers: a folder was listed
    std::condition_variable ready;           // the walk: a folder was listed or read whole
    std::deque<std::unique_ptr<Slot>> queue; // in the walk's order
    size_t entriesAhead = 0;
    bool listed = false; // next said there is no more
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;

    bool stopped() const { return stop.load(std::memory_order_relaxed) || !IsLatestEntryRun(run); }

    void list() {
        for (;;) {
            {
                std::unique_lock<std::mutex> guard(lock);
                room.wait(guard, [&] {
                    return stop || queue.empty() ||
                           (queue.size() < mostFolders && entriesAhead < kMostEntriesAhead);
                });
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
            queue.push_back(std::move(slot));
            work.notify_all();
            if (queue.size() == 1) ready.notify_one(); // the walk may wait for it
        }
        const std::lock_guard<std::mutex> guard(lock);
        listed = true;
        work.notify_all();
        ready.notify_one();
    }

    // Takes the first entry no thread took yet, of the first folder that has one (of only the first folder
    // for the walk itself); locked.
    Slot* claim(bool firstOnly, size_t& index) {
        for (const auto& slot : queue) {
            if (slot->next < slot->probes.size()) {
                index = slot->next++;
                return slot.get();
            }
            if (firstOnly) break;
        }
        return nullptr;
    }

    void readEntry(Slot& slot, size_t i) {
        const ReadAheadFolder& f = slot.folder;
        slot.probes[i] = ProbeEntry(f.fd, f.path, f.names[i], i < f.analyse.size() && f.analyse[i], rows);
    }

    void read() {
        // A store's database read for an entry hears the stop as well.
        const KeepGoingScope scope([this] { return !stopped(); });
        std::unique_lock<std::mutex> guard(lock);
        while (!stopped()) {
            size_t i = 0;
            Slot* slot = claim(false, i);
            if (!slot) {
                if (listed) return;
                work.wait(guard);
                continue;
            }
            guard.unlock();
            readEntry(*slot, i);
            guard.lock();
            // The walk waits only for its next folder.
            if (++slot->done == slot->probes.size() && slot == queue.front().get()) ready.notify_one();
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
    }
};

EntryReadAhead::EntryReadAhead(Next next, const ProbedRows& rows) : s_(std::make_unique<State>()) {
    s_->next = std::move(next);
    s_->rows = rows;
    s_->run = StartEntryRun();
    // The walk reads too whenever its next folder is not read yet, and its rows want a core of their own.
    const int readers = std::max(1, EntryProbeThreads() - 1);
    s_->mostFolders = kFoldersAheadPerThread * size_t(readers);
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

std::optional<std::vector<ProbedEntry>> EntryReadAhead::take(const QString& path,
                                                             const std::vector<QByteArray>& names,
                                                             const std::function<bool()>& keepGoing) {
    State& s = *s_;
    const KeepGoingScope scope(keepGoing ? keepGoing : std::function<bool()>([] { return true; }));
    std::unique_lock<std::mutex> guard(s.lock);
    for (;;) {
        if (s.stop) return std::nullopt;
        Slot* front = s.queue.empty() ? nullptr : s.queue.front().get();
        if (front && (front->folder.path != path || front->folder.names != names)) break;
        if (!front && s.listed) break;
        if (front && front->done == front->probes.size()) {
            std::unique_ptr<Slot> slot = std::move(s.queue.front());
            // The lister waits only when the queue is full.
            const bool wasFull = s.queue.size() >= s.mostFolders || s.entriesAhead >= kMostEntriesAhead;
            s.queue.pop_front();
            s.entriesAhead -= slot->probes.size();
            if (slot->folder.fd >= 0) ::close(slot->folder.fd);
            if (wasFull) s.room.notify_one();
            return std::move(slot->probes);
        }
        if (keepGoing) {
            // Only this thread takes folders: the first stays where it is meanwhile.
            guard.unlock();
            const bool going = keepGoing();
            if (!going) {
                s.end();
                return std::vector<ProbedEntry>(names.size());
            }
            guard.lock();
        }
        size_t i = 0;
        if (Slot* slot = s.claim(true, i)) {
            guard.unlock();
            s.readEntry(*slot, i);
            guard.lock();
            ++slot->done;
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
    return std::nullopt;
}
