#pragma once

#include "analysis/EntryProbe.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One folder a walk will come to, as the walk would hand it to ProbeFolderEntries.
struct ReadAheadFolder {
    QString path; // as the walk names it, ending in "/"
    // What the entries' paths start with when not path (the folder opened through fd, say); ends in "/".
    QString prefix;
    std::vector<QByteArray> names;
    std::vector<char> analyse;
    int fd = -1; // the open folder; -1 for a folder the walk opens itself (nothing of it read ahead)
};

// A folder taken whole from the read-ahead: its descriptor is the caller's to close.
struct AheadFolder {
    ReadAheadFolder folder;
    std::vector<ProbedEntry> probes;
};

// Reads the entries of the folders a walk comes to next on a few threads while the walk makes the rows of
// the earlier ones, so that many small folders are read in parallel as a big one is. The walk takes the
// folders in its own order; a bounded number of folders and entries is read ahead of it.
class EntryReadAhead final {
public:
    // Called on the read-ahead's own thread, folder after folder in the walk's order, until it says false.
    using Next = std::function<bool(ReadAheadFolder& folder)>;
    EntryReadAhead(Next next, const ProbedRows& rows);
    // Stops: each thread after the entry it reads.
    ~EntryReadAhead();
    EntryReadAhead(const EntryReadAhead&) = delete;
    EntryReadAhead& operator=(const EntryReadAhead&) = delete;

    // The entries of the walk's next folder, read as ProbeFolderEntries reads them, when that folder is path
    // with those names; nullopt when it is not (the tree changed since it was listed ahead, say): the
    // read-ahead has then stopped, and the caller reads the folder itself. The calling thread reads the
    // folder's entries not yet taken; keepGoing is asked on it between them and while it waits, and when it
    // says no the reading stops and every entry is returned unopened.
    std::optional<std::vector<ProbedEntry>> take(const QString& path, const std::vector<QByteArray>& names,
                                                 const std::function<bool()>& keepGoing);
    // The same for a walk that lists the folder after it took it: the next folder whatever its names, with
    // its open descriptor, which the caller closes from now on (and which names the entries' paths: the
    // caller keeps it open while it uses them). nullopt when the next folder is not path, or keepGoing
    // said no: the read-ahead has then stopped.
    std::optional<AheadFolder> takeFolder(const QString& path, const std::function<bool()>& keepGoing);
    // What the walk is done with, freed on the read-ahead's threads (where most of it was made) instead of
    // the walk's.
    void dispose(std::vector<ProbedEntry> spent);

private:
    struct State;
    std::unique_ptr<State> s_;
};
