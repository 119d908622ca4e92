#include "analysis/EntryProbe.h"

#include "base/FileNameCodec.h"
#include "base/KeepGoing.h"
#include "media/AssembledMedia.h"
#include "media/FileHead.h"
#include "media/IdenticalMedia.h"
#include "names/FileNames.h"
#include "names/Id3v1Tag.h"
#include "names/ProposedName.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Reading entries is mostly waiting for the system; past a few threads the disk is the limit.
constexpr int kMostThreads = 4;
// A folder of fewer entries is read on the calling thread alone: starting threads would cost more.
constexpr size_t kEntriesPerThread = 64;

std::atomic<int> chosenThreads{0};
std::atomic<bool> readFacts{true};

int ThreadCount(size_t entries) {
    return int(std::clamp<size_t>(entries / kEntriesPerThread, 1, size_t(EntryProbeThreads())));
}

ProbedEntry Probe(int folderFd, const QString& folderPath, const QByteArray& name, bool analyse,
                  const ProbedRows& rows) {
    ProbedEntry probe;
    const QString path = folderPath + FileNameCodec::decode(name);
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return probe;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return probe;
    }
    probe.opened = true;
    probe.stat = EntryStatOf(st);
    const ContentReader reader(path, fd, qint64(st.st_size));
    probe.mediumSize = reader.entry().isEntry() ? reader.medium().prefixSize() : probe.stat.size;
    try {
        probe.facts = StreamAssembly::FactsOf(path, reader);
    } catch (const std::exception&) {
        // A file that cannot be read is no piece of a stream; the analysis below says why.
        probe.facts = StreamAssembly::EntryFacts();
        probe.facts.path = path;
    }
    // A file the search leaves out by its date or size needs no analysis, and segments are most likely
    // pieces of a stream: one that turns out to be a row of its own is analysed when it is listed.
    using Kind = StreamAssembly::EntryFacts::Kind;
    const Kind kind = probe.facts.kind;
    if (analyse && probe.stat.modifiedSecs >= rows.notBeforeSecs && probe.mediumSize >= rows.minimumSize &&
        kind != Kind::Transport && kind != Kind::Fragment && kind != Kind::Init) {
        probe.analysis = AnalyseContent(reader, path);
        probe.analysed = true;
    }
    return probe;
}

// The latest run of reading entries: the helpers of an earlier one (a search stopped and started again
// from inside its caller's keepGoing) stop reading for it.
std::atomic<quint64> latestRun{0};

} // namespace

int EntryProbeThreads() {
    const int chosen = chosenThreads.load(std::memory_order_relaxed);
    return chosen > 0 ? chosen : std::clamp(QThread::idealThreadCount(), 1, kMostThreads);
}

quint64 StartEntryRun() {
    return ++latestRun;
}

bool IsLatestEntryRun(quint64 run) {
    return latestRun.load() == run;
}

ProbedEntry ProbeEntry(int folderFd, const QString& folderPath, const QByteArray& name, bool analyse,
                       const ProbedRows& rows) {
    try {
        return Probe(folderFd, folderPath, name, analyse, rows);
    } catch (const std::exception&) {
        return ProbedEntry(); // out of memory, say: the entry's row reads it again
    }
}

qint64 ListedSize(const ProbedEntry& probe) {
    if (probe.analysed && probe.analysis.failure.isEmpty() && probe.analysis.content.entry.isEntry())
        return probe.analysis.content.size;
    return probe.mediumSize;
}

ContentAnalysis AnalyseContent(const ContentReader& reader, const QString& path) {
    ContentAnalysis out;
    try {
        out.content = RecogniseContent(reader, path);
    } catch (const FileReadError& error) {
        out.failure = error.message();
        out.failureReason = error.reason();
        return out;
    }
    if (out.content.type.isEmpty()) return out;
    const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
    if (out.content.type == QStringLiteral("MP3") ||
        SplitFileName(fileName).extension == QStringLiteral("mp3")) {
        Id3v1Tag tag;
        out.tagName = TagDerivedName(tag, reader);
    }
    out.print = IdenticalMedia::PrintOf(reader, out.content.size);
    if (readFacts.load(std::memory_order_relaxed)) out.facts = ReadMediaFacts(reader, out.content.type);
    out.site = !out.content.entry.site.isEmpty() ? out.content.entry.site : AddressHost(out.content.address);
    out.typedName = TypedFileName(fileName, NamingAddress(out.content), out.content.type);
    return out;
}

QString PreparedMediaName(const ContentAnalysis& analysis, const QString& fileName) {
    if (analysis.content.type.isEmpty()) return {};
    if (!analysis.tagName.isEmpty() && analysis.tagName != fileName) return analysis.tagName;
    return analysis.typedName;
}

std::vector<ProbedEntry> ProbeFolderEntries(int folderFd, const QString& folderPath,
                                            const std::vector<QByteArray>& names,
                                            const std::vector<char>& analyse,
                                            const std::function<bool()>& keepGoing, const ProbedRows& rows) {
    std::vector<ProbedEntry> out(names.size());
    const quint64 run = StartEntryRun();
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable helperDone;
    int helpersRunning = 0;
    const auto read = [&](bool caller) {
        // A store's database read for an entry hears the stop as well.
        const KeepGoingScope scope(caller ? keepGoing : std::function<bool()>([&] {
            return !stop.load(std::memory_order_relaxed) && latestRun.load() == run;
        }));
        while (!stop.load(std::memory_order_relaxed) && (caller || latestRun.load() == run)) {
            if (caller && keepGoing && !keepGoing()) {
                stop = true;
                return;
            }
            const size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= names.size()) return;
            out[i] = ProbeEntry(folderFd, folderPath, names[i], i < analyse.size() && analyse[i], rows);
        }
    };
    const auto help = [&] {
        read(false);
        const std::lock_guard<std::mutex> guard(lock);
        --helpersRunning;
        helperDone.notify_all();
    };

    std::vector<std::thread> helpers;
    // Whatever leaves this function (an exception from keepGoing too), the helpers are done first.
    struct JoinHelpers {
        std::vector<std::thread>& helpers;
        std::atomic<bool>& stop;
        ~JoinHelpers() {
            stop = true;
            for (std::thread& helper : helpers)
                helper.join();
        }
    } joinHelpers{helpers, stop};
    const int threads = ThreadCount(names.size());
    helpers.reserve(size_t(threads));
    for (int t = 1; t < threads; ++t) {
        {
            const std::lock_guard<std::mutex> guard(lock);
            ++helpersRunning;
        }
        try {
            helpers.emplace_back(help);
        } catch (const std::system_error&) {
            const std::lock_guard<std::mutex> guard(lock);
            --helpersRunning;
            break; // no more threads to be had: fewer read
        }
    }
    read(true);
    // The entries the helpers still read: the window goes on answering meanwhile, and "Стоп" is heard.
    std::unique_lock<std::mutex> waiting(lock);
    while (helpersRunning > 0) {
        if (keepGoing && !stop) {
            waiting.unlock();
            if (!keepGoing()) stop = true;
            waiting.lock();
        }
        helperDone.wait_for(waiting, std::chrono::milliseconds(10), [&] { return helpersRunning == 0; });
    }
    return out;
}

std::vector<std::shared_ptr<const AssembledStream>>
FolderEntries::take(std::vector<ProbedEntry> probes, const std::vector<QByteArray>& names) {
    clear();
    probes_ = std::move(probes);
    std::vector<StreamAssembly::EntryFacts> facts;
    facts.reserve(probes_.size());
    byName_.reserve(qsizetype(probes_.size()));
    for (size_t i = 0; i < probes_.size() && i < names.size(); ++i) {
        if (!probes_[i].opened) continue;
        byName_.insert(FileNameCodec::decode(names[i]), qsizetype(i));
        facts.push_back(std::move(probes_[i].facts));
    }
    auto streams = StreamAssembly::Assemble(std::move(facts));
    anyStream_ = !streams.empty();
    for (const auto& stream : streams)
        AssembledMedia::add(stream);
    return streams;
}

std::vector<ProbedEntry> FolderEntries::release() {
    std::vector<ProbedEntry> out = std::move(probes_);
    clear();
    return out;
}

void FolderEntries::clear() {
    probes_.clear();
    byName_.clear();
    anyStream_ = false;
}

ProbedEntry* FolderEntries::find(const QString& name) {
    const auto at = byName_.constFind(name);
    return at == byName_.constEnd() ? nullptr : &probes_[size_t(*at)];
}

void SetMediaFactsReading(bool on) {
    readFacts.store(on, std::memory_order_relaxed);
}

void SetEntryProbeThreads(int threads) {
    chosenThreads.store(std::max(threads, 0), std::memory_order_relaxed);
}
