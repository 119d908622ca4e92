// The folders section: the analysing search over many small folders, against the walk reading the same
// bytes, with the entries read on the machine's cores and folder by folder on one thread.

#include "Sections.h"

#include "CacheSearchMeasure.h"
#include "CacheTreeWriter.h"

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

// A medium of its own for each index, starting as its type does (MP3, MP4, WebM, Ogg in turn).
QByteArray MediumBytes(int index) {
    BenchRandom random(quint64(index) * 131 + 7);
    QByteArray data = random.bytes(600 + int(random.next() % 2400));
    static const QByteArray heads[] = {QByteArray("\xFF\xFB\x90\x64", 4),
                                       QByteArray("\x00\x00\x00\x20"
                                                  "ftypisom",
                                                  12),
                                       QByteArray("\x1A\x45\xDF\xA3\x87\x42\x82\x84webm", 12),
                                       QByteArray("OggS")};
    const QByteArray& head = heads[index % 4];
    data.replace(0, head.size(), head);
    return data;
}

// folders × each files under root/fNNN/: Chromium "_0" entries of distinct media, or plain files named
// by their type (every other one without an extension).
bool BuildTree(const QString& root, int folders, int each, bool entries) {
    static const char* const extensions[] = {".mp3", ".mp4", ".webm", ".ogg"};
    for (int f = 0; f < folders; ++f) {
        const QByteArray folder = QFile::encodeName(root + QStringLiteral("/f%1").arg(f, 3, 10, QChar(u'0')));
        if (!QDir().mkpath(QFile::decodeName(folder))) return false;
        for (int e = 0; e < each; ++e) {
            const int i = f * each + e;
            const QByteArray body = MediumBytes(i);
            bool ok = false;
            if (entries) {
                const QByteArray address =
                    "http://127.0.0.1:43613/m/" + QByteArray::number(i) + extensions[i % 4];
                ok =
                    WriteBenchFile(folder + '/' + ChromiumHashName(quint64(i)) + "_0",
                                   ChromiumEntryFile(ChromiumKey(address), body, "HTTP/1.1 200 OK",
                                                     {"Content-Type: application/octet-stream",
                                                      "Content-Length: " + QByteArray::number(body.size())}));
            } else {
                ok = WriteBenchFile(
                    folder + "/file" + QByteArray::number(i) + (i % 2 ? extensions[i % 4] : ""), body);
            }
            if (!ok) return false;
        }
    }
    return true;
}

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
    if (!Check(BuildTree(root, folders, each, entries), prefix + QStringLiteral(": could not write ") + root))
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
