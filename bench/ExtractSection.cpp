// The extract section: `--extract` of a cache of a few thousand entries, made from the real Chromium and
// Firefox fixtures, against `cp -r` of the same folder.

#include "BenchSupport.h"
#include "Sections.h"
#include "SmallFolders.h"

#include "analysis/EntryProbe.h"

#include "extract/CacheExtraction.h"
#include "extract/ExtractOptions.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {
// Copies of every file of the fixture caches under new names until the folder holds `wanted` files.
int ReplicateFixtures(const QString& folder, int wanted, qint64& bytes) {
    // Collects the paths of the files directly inside the two fixture cache folders; the iterator
    // is not given QDirIterator::Subdirectories, so files in nested folders are not taken.
    QStringList entries;
    for (const char* cache : {"chromium/Cache_Data", "firefox/cache2/entries"}) {
        QDirIterator it(QStringLiteral(TROVEGLEANER_TEST_DATA "/cache/") + QLatin1String(cache), QDir::Files);
        while (it.hasNext())
            entries << it.next();
    }
    // Sorting gives a fixed order whatever order the file system lists in, so a given `wanted`
    // always copies the same fixtures.
    entries.sort();
    int made = 0;
    bytes = 0;
    // Each round copies the whole fixture list once, and the inner check stops at `wanted`. With
    // 40 fixtures and wanted 100, rounds 0 and 1 copy 40 each and round 2 copies 20. An empty list
    // skips the loop and returns 0.
    for (int round = 0; made < wanted && !entries.isEmpty(); ++round) {
        for (const QString& entry : entries) {
            if (made == wanted) break;
            // The zero-padded round keeps names of different rounds apart: round 3 and fixture
            // "abc" give "0003_abc".
            const QString target = QStringLiteral("%1/%2_%3")
                                       .arg(folder)
                                       .arg(round, 4, 10, QLatin1Char('0'))
                                       .arg(QFileInfo(entry).fileName());
            // QFile::copy does not overwrite an existing target. A failed copy returns -1, which
            // the caller's `files == wanted` check turns into a failure.
            if (!QFile::copy(entry, target)) return -1;
            // Sums the sizes of the copies, which the caller reports in MiB.
            bytes += QFileInfo(target).size();
            ++made;
        }
    }
    return made;
}

// Counts only the files directly in `folder`, hidden ones included; files in subfolders are not
// counted.
int FilesIn(const QString& folder) {
    return int(QDir(folder).entryList(QDir::Files | QDir::Hidden).size());
}

// Returns milliseconds as a double taken from the nanosecond clock, so short runs keep their
// fractions.
double Timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Builds a throwaway Figure holding only the runs, to reuse its bestMs.
double Best(const std::vector<double>& runs) {
    return Figure{{}, 0, {}, runs, {}}.bestMs();
}

// Counts files recursively, for the nested tree that BuildSmallFolders writes, where FilesIn would
// only see the top level.
int FilesBelow(const QString& folder) {
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// --extract of many small folders (5,000 cache entries of distinct media in 500 folders of 10) in this
// process, their entries read ahead on the machine's cores and folder by folder on one thread, against
// `cp -r` of the tree.
bool MeasureSmallFolders(const BenchOptions& options, const QString& base) {
    const QString prefix = QStringLiteral("extract.folders");
    // When none of the three figures is asked for, nothing is built or run, and this returns true
    // so the section does not fail.
    if (!options.wants(prefix + QStringLiteral(".cp_r")) && !options.wants(prefix + QStringLiteral(".run")) &&
        !options.wants(prefix + QStringLiteral(".run_one_thread")))
        return true;
    // Rounds the scaled count and keeps at least 2 folders. Scale 0.1 gives 50 folders, or 500
    // files; scale 0.001 gives lround(0.5) = 1, which is raised to 2.
    const int folders = std::max(2, int(std::lround(500 * options.scale)));
    constexpr int kEach = 10;
    const int files = folders * kEach;
    const QString source = base + QStringLiteral("/folders");
    // As in the folders section, the final `true` asks for cache entries rather than plain files.
    if (!Check(BuildSmallFolders(source, folders, kEach, true),
               prefix + QStringLiteral(": could not write ") + source))
        return false;
    FigureTable table(prefix);
    bool ok = true;
    int run = 0;
    // `run` is shared by all the loops below, so every target folder gets a new name (fcp1, fcp2,
    // then fin3, …) and no run writes into a leftover folder.
    const std::vector<double> reference = MeasureRuns(options.repeats, [&] {
        const QString target = base + QStringLiteral("/fcp%1").arg(++run);
        const double ms = Timed([&] {
            // QProcess::execute blocks until cp ends and its exit code is ignored; the file count
            // below is what catches a failed copy.
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source, target});
        });
        // `Check(...) && ok` calls Check before looking at ok, so every run is checked and
        // reported even after an earlier failure.
        ok = Check(FilesBelow(target) == files,
                   prefix + QStringLiteral(": cp -r copied %1 files").arg(FilesBelow(target))) &&
             ok;
        // Removing the copy keeps each later run copying into a fresh target and stops the disk
        // filling over the repeats.
        QDir(target).removeRecursively();
        return ms;
    });
    const double cpMs = Best(reference);
    table.add({prefix + QStringLiteral(".cp_r"), files, QStringLiteral("files"), reference,
               QStringLiteral("reference, %1 folders of %2").arg(folders).arg(kEach)});
    // Setting 0 is measured first and is the setting restored after the loop; setting 1 reads the
    // entries folder by folder on one thread.
    for (const int threads : {0, 1}) {
        const QString figure =
            prefix + (threads == 1 ? QStringLiteral(".run_one_thread") : QStringLiteral(".run"));
        // Set before the runs and reset to 0 after them, so later figures and sections get the
        // default.
        SetEntryProbeThreads(threads);
        const std::vector<double> runs = MeasureRuns(options.repeats, [&] {
            ExtractRequest request;
            request.program = QStringLiteral("trovegleaner");
            request.source = source;
            request.destination = base + QStringLiteral("/fin%1").arg(++run);
            // The extraction's standard output goes to /dev/null and its errors to stderr. Only
            // the RunExtraction call is inside the timer.
            std::FILE* sink = std::fopen("/dev/null", "w");
            int status = -1;
            const double ms = Timed([&] { status = RunExtraction(request, sink, stderr); });
            std::fclose(sink);
            // Every entry is a medium of its own.
            const int saved = FilesIn(request.destination);
            // Passes only if the extraction returned 0 and the destination holds exactly one saved
            // file for each source entry, directly in the destination folder.
            ok = Check(status == 0 && saved == files,
                       figure +
                           QStringLiteral(": status %1, %2 saved of %3").arg(status).arg(saved).arg(files)) &&
                 ok;
            QDir(request.destination).removeRecursively();
            return ms;
        });
        SetEntryProbeThreads(0);
        table.add({figure, files, QStringLiteral("files"), runs,
                   QStringLiteral("ratio ") + RatioText(Best(runs), cpMs) + QStringLiteral(" cp -r") +
                       (threads == 1 ? QStringLiteral("; entries read folder by folder on one thread")
                                     : QStringLiteral("; entries of the next folders read ahead"))});
    }
    table.print();
    return ok;
}
} // namespace

bool RunExtractSection(const BenchOptions& options) {
    // QTemporaryDir deletes the folder, with every copy and target in it, when it goes out of
    // scope.
    QTemporaryDir dir;
    if (!Check(dir.isValid(), QStringLiteral("extract: no temporary folder"))) return false;
    const QString source = dir.path() + QStringLiteral("/cache");
    QDir().mkpath(source);
    // Truncates instead of rounding and keeps at least 30 entries: scale 0.5 gives 1500, and scale
    // 0.005 gives 15, which is raised to 30.
    const int wanted = std::max(30, int(3000 * options.scale));
    qint64 bytes = 0;
    const int files = ReplicateFixtures(source, wanted, bytes);
    // Fails when a copy failed (-1) or when there are no fixtures at all (0 is not 30).
    if (!Check(files == wanted, QStringLiteral("extract: cannot make the cache"))) return false;

    FigureTable table(QStringLiteral("extract"));
    int run = 0;
    bool ok = true;
    std::vector<double> reference = MeasureRuns(options.repeats, [&] {
        const QString target = dir.path() + QStringLiteral("/cp%1").arg(++run);
        const double ms = Timed([&] {
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source, target});
        });
        // This cache is flat, so the top-level count is enough to confirm cp -r copied every
        // entry.
        ok = Check(FilesIn(target) == files,
                   QStringLiteral("extract: cp -r copied %1 files").arg(FilesIn(target))) &&
             ok;
        QDir(target).removeRecursively();
        return ms;
    });
    const double cpMs = Figure{{}, 0, {}, reference, {}}.bestMs();
    // Turns bytes into MiB with one decimal: 3,145,728 bytes prints as "3.0".
    table.add({QStringLiteral("extract.cp_r"), files, QStringLiteral("files"), reference,
               QStringLiteral("reference, %1 MiB").arg(double(bytes) / (1 << 20), 0, 'f', 1)});

    // The media among the entries: the same count every run.
    int media = -1;
    // The first call records how many files were saved; every later run, in process or as a
    // command, must save that same count, and more than zero. Each call removes the target
    // afterwards.
    const auto check = [&](const QString& target, const QString& what) {
        const int saved = FilesIn(target);
        if (media < 0) media = saved;
        ok = Check(saved == media && saved > 0, what + QStringLiteral(": %1 files saved").arg(saved)) && ok;
        QDir(target).removeRecursively();
    };
    std::vector<double> inProcess = MeasureRuns(options.repeats, [&] {
        ExtractRequest request;
        request.program = QStringLiteral("trovegleaner");
        request.source = source;
        request.destination = dir.path() + QStringLiteral("/in%1").arg(++run);
        std::FILE* sink = std::fopen("/dev/null", "w");
        int status = -1;
        const double ms = Timed([&] { status = RunExtraction(request, sink, stderr); });
        std::fclose(sink);
        // A nonzero status is reported on its own; check() still counts the saved files and
        // removes the folder.
        ok = Check(status == 0, QStringLiteral("extract: status %1").arg(status)) && ok;
        check(request.destination, QStringLiteral("extract.run"));
        return ms;
    });
    table.add({QStringLiteral("extract.run"), files, QStringLiteral("files"), inProcess,
               QStringLiteral("ratio ") + RatioText(Figure{{}, 0, {}, inProcess, {}}.bestMs(), cpMs) +
                   QStringLiteral(" cp -r; in this process")});
    // Also measures starting the program as a separate process, so the difference from extract.run
    // is that start-up cost.
    std::vector<double> command = MeasureRuns(options.repeats, [&] {
        const QString target = dir.path() + QStringLiteral("/cmd%1").arg(++run);
        QProcess process;
        // Only standard output is discarded here.
        process.setStandardOutputFile(QProcess::nullDevice());
        const double ms = Timed([&] {
            process.start(QStringLiteral(TROVEGLEANER_BINARY), {QStringLiteral("--extract"), source, target});
            // -1 waits with no time limit, so a hung extraction stalls the benchmark instead of
            // being cut short.
            process.waitForFinished(-1);
        });
        ok = Check(process.exitCode() == 0,
                   QStringLiteral("extract: the command ended with %1").arg(process.exitCode())) &&
             ok;
        check(target, QStringLiteral("extract.command"));
        return ms;
    });
    table.add({QStringLiteral("extract.command"), files, QStringLiteral("files"), command,
               QStringLiteral("ratio ") + RatioText(Figure{{}, 0, {}, command, {}}.bestMs(), cpMs) +
                   QStringLiteral(" cp -r; trovegleaner --extract as a process")});
    table.print();
    // The last figure is media divided by 12, at least 1: 600 media give 50.
    PrintLine(
        QStringLiteral(
            "extract.cache  %1 entry files (%2 MiB) replicated from the real Chromium and Firefox "
            "fixtures, %3 media among them; each of the 12 proposed names is given about %4 times, so most "
            "get numbered names; the files stay in the page cache")
            .arg(files)
            .arg(double(bytes) / (1 << 20), 0, 'f', 1)
            .arg(media)
            .arg(std::max(1, media / 12)));
    // MeasureSmallFolders is called before `ok` is read, so it always runs, in the same temporary
    // folder, even after a failure above.
    return MeasureSmallFolders(options, dir.path()) && ok;
}
