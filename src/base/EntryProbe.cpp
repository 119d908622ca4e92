/*
 * Probes the entries of one open folder, several at a time: each regular file is opened read-only
 * and non-blocking, its stat and stream facts are taken, and for chosen entries its content is
 * analysed for type, tag name, print and typed name. ProbeFolderEntries hands out entry indexes
 * from an atomic counter to helper threads and to the calling thread, and each result lands in the
 * slot of its name, so the output has one entry per name in the same order.
 */
#include "base/EntryProbe.h"

#include "base/FileHead.h"
#include "base/FileNameCodec.h"
#include "base/FileNames.h"
#include "base/Id3v1Tag.h"
#include "base/IdenticalMedia.h"
#include "base/ProposedName.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Reading entries is mostly waiting for the system; past a few threads the disk is the limit.
constexpr int kMostThreads = 4;
// A folder of fewer entries is read on the calling thread alone: starting threads would cost more.
constexpr size_t kEntriesPerThread = 64;

// Thread count set by SetEntryProbeThreads; 0 means the count is taken from the machine.
std::atomic<int> chosenThreads{0};

int ThreadCount(size_t entries) {
    const int chosen = chosenThreads.load(std::memory_order_relaxed);
    const int wanted = chosen > 0 ? chosen : std::clamp(QThread::idealThreadCount(), 1, kMostThreads);
    // One thread per 64 entries, at least one and at most the wanted count: 200 entries with 8
    // cores give 200/64 = 3 of at most 4.
    return int(std::clamp<size_t>(entries / kEntriesPerThread, 1, size_t(wanted)));
}

ProbedEntry Probe(int folderFd, const QString& folderPath, const QByteArray& name, bool analyse) {
    ProbedEntry probe;
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // An entry that cannot be opened, or is no regular file, comes back with opened false.
    if (fd < 0) return probe;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return probe;
    }
    probe.opened = true;
    probe.stat = EntryStatOf(st);
    // The name is appended as it is, so folderPath carries its trailing slash.
    const QString path = folderPath + FileNameCodec::decode(name);
    const ContentReader reader(path, fd, qint64(st.st_size));
    try {
        probe.facts = StreamAssembly::FactsOf(path, reader);
    } catch (const std::exception&) {
        // A file that cannot be read is no piece of a stream; the analysis below says why.
        probe.facts = StreamAssembly::EntryFacts();
        probe.facts.path = path;
    }
    if (analyse) {
        probe.analysis = AnalyseContent(reader, path);
        probe.analysed = true;
    }
    return probe;
}

} // namespace

ContentAnalysis AnalyseContent(const ContentReader& reader, const QString& path) {
    ContentAnalysis out;
    try {
        out.content = RecogniseContent(reader, path);
    } catch (const FileReadError& error) {
        out.failure = error.message();
        out.failureReason = error.reason();
        return out;
    }
    // Unrecognised content gets no tag name, print or typed name.
    if (out.content.type.isEmpty()) return out;
    const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
    if (out.content.type == QStringLiteral("MP3") || SplitFileName(fileName).extension == QStringLiteral("mp3")) {
        Id3v1Tag tag;
        out.tagName = TagDerivedName(tag, reader);
    }
    out.print = IdenticalMedia::PrintOf(reader, out.content.size);
    out.typedName = TypedFileName(fileName, NamingAddress(out.content), out.content.type);
    return out;
}

QString PreparedMediaName(const ContentAnalysis& analysis, const QString& fileName) {
    if (analysis.content.type.isEmpty()) return {};
    // A tag-derived name wins unless it is the name the file already has.
    if (!analysis.tagName.isEmpty() && analysis.tagName != fileName) return analysis.tagName;
    return analysis.typedName;
}

std::vector<ProbedEntry> ProbeFolderEntries(int folderFd, const QString& folderPath,
                                            const std::vector<QByteArray>& names, const std::vector<char>& analyse,
                                            const std::function<bool()>& keepGoing) {
    std::vector<ProbedEntry> out(names.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    const auto work = [&](bool caller) {
        while (!stop.load(std::memory_order_relaxed)) {
            // Only the calling thread asks keepGoing; once it says no, stop ends the helpers after
            // their current entry, and unclaimed slots stay default.
            if (caller && keepGoing && !keepGoing()) {
                stop = true;
                return;
            }
            const size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= names.size()) return;
            try {
                out[i] = Probe(folderFd, folderPath, names[i], i < analyse.size() && analyse[i]);
            } catch (const std::exception&) {
                out[i] = ProbedEntry(); // out of memory, say: the entry's row reads it again
            }
        }
    };
    std::vector<std::thread> helpers;
    const int threads = ThreadCount(names.size());
    // The calling thread works too, so threads - 1 helpers are started.
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work, false);
        } catch (const std::system_error&) {
            break; // no more threads to be had: fewer read
        }
    }
    work(true);
    for (std::thread& helper : helpers)
        helper.join();
    return out;
}

void SetEntryProbeThreads(int threads) {
    chosenThreads.store(std::max(threads, 0), std::memory_order_relaxed);
}
