// The folders section: the analysing search over many small folders, against the walk reading the same
// bytes, with the entries read on the machine's cores and folder by folder on one thread.

#include "Sections.h"

#include "CacheSearchMeasure.h"
#include "SmallFolders.h"

#include "analysis/EntryProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr int kFolders = 500;
constexpr int kEntriesEach = 10; // cache entries of distinct media
constexpr int kPlainEach = 100;  // plain files

double Best(const std::vector<double>& runs) {
    return Figure{{}, 0, {}, runs, {}}.bestMs();
}

// The walk, the analysing search on the machine's cores and on one thread, over one shape.
bool MeasureShape(const BenchOptions& options, const QString& name, int each, bool entries) {
    const QString prefix = QStringLiteral("folders.") + name;
    const QString analysing = prefix + QStringLiteral(".search_analyse"),
                  oneThread = prefix + QStringLiteral(".search_one_thread");
    if (!options.wants(prefix + QStringLiteral(".read_walk")) && !options.wants(analysing) &&
        !options.wants(oneThread))
        return true;
    const int folders = std::max(2, int(std::lround(kFolders * options.scale)));
    const qint64 files = qint64(folders) * each;
    QTemporaryDir dir;
    if (!Check(dir.isValid(), prefix + QStringLiteral(": no temporary folder"))) return false;
    const QString root = dir.path() + QStringLiteral("/tree");
    if (!Check(BuildSmallFolders(root, folders, each, entries),
               prefix + QStringLiteral(": could not write ") + root))
        return false;
    PrintLine(
        QStringLiteral("%1.tree  %2 %3 in %4 folders of %5")
            .arg(prefix)
            .arg(files)
            .arg(entries ? QStringLiteral("cache entries of distinct media") : QStringLiteral("plain files"))
            .arg(folders)
            .arg(each));
    FigureTable table(prefix);
    const Figure walk =
        MeasureReadingWalk(prefix + QStringLiteral(".read_walk"), root, files, options.repeats);
    const double walkMs = walk.bestMs();
    table.add(walk);
    bool ok = true;
    for (const int threads : {0, 1}) {
        const QString figure = threads == 1 ? oneThread : analysing;
        if (!options.wants(figure)) continue;
        SetEntryProbeThreads(threads);
        SearchOutcome last;
        const std::vector<double> runs = MeasureRuns(options.repeats, [&] {
            last = SearchCacheInWindow(root, true);
            return last.ms;
        });
        SetEntryProbeThreads(0);
        // Every entry is a medium; of the plain files, those the analysis knows by their start.
        ok = Check(last.rows == files && (entries ? last.typed == files : last.typed > 0),
                   figure + QStringLiteral(": %1 rows, %2 typed, expected %3")
                                .arg(last.rows)
                                .arg(last.typed)
                                .arg(files)) &&
             ok;
        table.add({figure, files, QStringLiteral("rows"), runs,
                   QStringLiteral("%1 typed, ratio ").arg(last.typed) + RatioText(Best(runs), walkMs) +
                       QStringLiteral(" read walk") +
                       (threads == 1 ? QStringLiteral("; entries read folder by folder on one thread")
                                     : QStringLiteral(" (aim: at most 2.5)"))});
    }
    table.print();
    return ok;
}

} // namespace

bool RunFoldersSection(const BenchOptions& options) {
    const int failedBefore = FailedChecks();
    bool ok = MeasureShape(options, QStringLiteral("entries"), kEntriesEach, true);
    ok = MeasureShape(options, QStringLiteral("plain"), kPlainEach, false) && ok;
    return ok && FailedChecks() == failedBefore;
}
