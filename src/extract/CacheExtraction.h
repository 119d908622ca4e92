#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <utility>

struct ExtractRequest;

// Saves every recognised medium of the source folder and its subfolders into the destination folder,
// with the window's recognition, proposed names and copy, and without any window system. Files whose
// content is not recognised, and files the filters leave out, are not saved. A taken name gets " (2)",
// " (3)", ... before its extension; nothing is ever replaced. The destination is created when missing
// (not in a dry run) and is never walked itself.
// Prints one line per medium to out: type, size of the saved content in bytes, saved name, source path,
// separated by tabs; then a count. Each file that could not be read or saved goes to err with the reason.
// Returns 0 when every medium found was saved, 1 when some were not, 2 when the destination cannot be
// used (then nothing is saved).
int RunExtraction(const ExtractRequest& request, std::FILE* out, std::FILE* err);

// What a run that goes on after its first walk (the watch, watch/) is told and asked.
struct ExtractionHooks {
    // A medium was saved: its source path, the saved file's path, whether it is the whole medium.
    std::function<void(const QString& source, const QString& saved, bool whole)> saved;
    // A medium not known to be whole was left until its files have been quiet (ExtractRequest::quietSecs):
    // the file's folder (ending in "/") and name, and when (seconds since the epoch) to read it again.
    std::function<void(const QString& folder, const QByteArray& name, qint64 dueSecs)> deferred;
    // Asked before each file: true ends the walk (an interrupt).
    std::function<bool()> stop;
};

class Extraction;

// RunExtraction in steps, keeping what it saved: the media saved once are known when folders are read
// again, so that nothing is saved twice.
class ExtractionRun final {
public:
    ExtractionRun(const ExtractRequest& request, std::FILE* out, std::FILE* err, ExtractionHooks hooks);
    ~ExtractionRun();
    // False, after saying why, when the destination cannot be used.
    bool prepare();
    // What RunExtraction saves.
    void walkAll();
    // Reads one folder (not its subfolders) again: the named files (every file when names is null), the
    // sparse entries whose ranges file is named, and the streams a named file is a piece of.
    void readFolder(const QByteArray& folder, const QString& folderText, const std::set<QByteArray>* names);
    std::pair<quint64, quint64> destinationId() const;
    bool outputLost() const;
    // Prints the count; the exit status.
    int finish();

private:
    std::unique_ptr<Extraction> impl_;
};
