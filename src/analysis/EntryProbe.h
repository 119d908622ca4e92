#pragma once

#include "media/FileContent.h"
#include "media/MediaFacts.h"
#include "media/StreamAssembly.h"
#include "platform/FolderListing.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

// What the type analysis makes of one found file's content, taken from a reader open on it.
struct ContentAnalysis {
    RecognisedContent content;
    QString failure;       // why the content could not be read (it counts as not recognised); empty when read
    QString failureReason; // the same without the path
    // For MP3 content or a recognised file called "*.mp3", the name its tags give (names/ProposedName.h);
    // may be empty.
    QString tagName;
    QString typedName; // for recognised content, TypedFileName of the file's name
    std::optional<size_t>
        print;        // of a recognised content, to tell identical media apart (media/IdenticalMedia.h)
    MediaFacts facts; // of a recognised content: duration, picture size and codec
    // The site the medium was fetched for: the cache key's partition (top-frame site), else the host of
    // its web address; empty for a file that is no cache entry.
    QString site;
};
ContentAnalysis AnalyseContent(const ContentReader& reader, const QString& path);
// ProposedMediaName (names/ProposedName.h) of the analysed file, called fileName.
QString PreparedMediaName(const ContentAnalysis& analysis, const QString& fileName);

// One cache entry of a folder, read once for all that the search wants of it: the facts the stream
// grouping needs, the file's stat, and (when asked) the type analysis of its content.
struct ProbedEntry {
    bool opened = false; // a regular file that could be opened; nothing else below is set otherwise
    EntryStat stat;
    // The size of the medium the entry holds as far as is known without decoding it (a sparse entry's
    // ranges, an entry's body): what its row shows and the size criterion compares until it is analysed.
    qint64 mediumSize = 0;
    StreamAssembly::EntryFacts facts;
    bool analysed = false;
    ContentAnalysis analysis;
};

// Which files the search lists by their stat and their medium's size: the others need no analysis.
struct ProbedRows {
    qint64 notBeforeSecs = std::numeric_limits<qint64>::min(); // modified at or after this moment
    qint64 minimumSize = 0;
};

// The size a row shows for the entry: the analysed medium's, else what reading it told.
qint64 ListedSize(const ProbedEntry& probe);

// Reads the named files of the open folder folderFd (whose path, ending in "/", is folderPath), each
// opened relative to the folder: facts and stat for all, the analysis for those whose flag in analyse is
// set and that rows lists (segments of streams are left to their rows). The entries are read on
// several threads when the machine has cores to spare (they only read files: nothing shared but the
// registries, which lock); keepGoing is asked on the calling thread between its own entries and while it
// waits for the others, and when it says no the others stop too (after the entry each reads) and what
// was read is returned (entries not read are left unopened). A later call stops the helpers of an
// earlier one still running (a search started again from inside keepGoing).
std::vector<ProbedEntry> ProbeFolderEntries(int folderFd, const QString& folderPath,
                                            const std::vector<QByteArray>& names,
                                            const std::vector<char>& analyse,
                                            const std::function<bool()>& keepGoing = {},
                                            const ProbedRows& rows = {});

// One entry as ProbeFolderEntries reads it, on the calling thread (left unopened when memory ran out).
ProbedEntry ProbeEntry(int folderFd, const QString& folderPath, const QByteArray& name, bool analyse,
                       const ProbedRows& rows);
// How many threads read entries: the machine's cores up to a few, or what SetEntryProbeThreads chose.
int EntryProbeThreads();
// Each reading of entries (ProbeFolderEntries, an EntryReadAhead) is a run; the helpers of an earlier
// run stop reading once a later one started.
quint64 StartEntryRun();
bool IsLatestEntryRun(quint64 run);

// The cache entries of one folder read once (ProbeFolderEntries), by name, with their streams joined and
// added to the registry (media/AssembledMedia.h), until the folder's files have been visited.
class FolderEntries final {
public:
    // Takes what was read of the named entries; the entries' facts go into the grouping. The streams
    // found, as added to the registry.
    std::vector<std::shared_ptr<const AssembledStream>> take(std::vector<ProbedEntry> probes,
                                                             const std::vector<QByteArray>& names);
    void clear();
    // Clears, handing over what was read (to be freed elsewhere).
    std::vector<ProbedEntry> release();
    // The entry of that name in the folder, if it was read.
    ProbedEntry* find(const QString& name);
    bool contains(const QString& name) const { return byName_.contains(name); }
    // Whether the folder holds any joined stream.
    bool anyStream() const { return anyStream_; }

private:
    std::vector<ProbedEntry> probes_;
    QHash<QString, qsizetype> byName_;
    bool anyStream_ = false;
};

// Tests and the benchmark: how many threads read the entries (at least 1); 0 restores the default, the
// machine's cores up to a few.
void SetEntryProbeThreads(int threads);
// Whether AnalyseContent reads the media facts (on unless turned off: the benchmark measures their cost).
void SetMediaFactsReading(bool on);
