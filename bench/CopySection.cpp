// The copy section: the copy run of the copy page (selected rows copied under their names into the
// destination folder) against `cp` of the same files into a fresh folder.

#include "BenchSupport.h"
#include "Sections.h"

#include "window/CacheFind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

namespace {
// Fills one block of at most 1 MiB with random words per step and writes it until size bytes are
// out; a 1 GiB file takes 1,024 blocks.
bool WriteFile(const QString& path, qint64 size, QRandomGenerator& random) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray block(qMin<qint64>(size, 1 << 20), Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        const qint64 n = qMin<qint64>(left, block.size());
        if (f.write(block.constData(), n) != n) return false;
        left -= n;
    }
    return true;
}

// Counts only the folder's own files, hidden ones included, and no subfolders; the copy check
// compares source and target with it.
qint64 FolderBytes(const QString& folder, int& files) {
    qint64 bytes = 0;
    files = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        bytes += info.size();
        ++files;
    }
    return bytes;
}

// `cp` of every file of the folder into a new destination, as one command.
double CopyWithCp(const QString& source, const QString& destination) {
    // The destination is created before the clock starts, but the time includes starting the cp
    // process.
    QDir().mkpath(destination);
    QStringList arguments;
    for (const QString& name : QDir(source).entryList(QDir::Files))
        arguments << source + u'/' + name;
    arguments << destination + u'/';
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("cp"), arguments);
    return double(timer.nsecsElapsed()) / 1e6;
}

// One copy run through the window: a search lists the files, all rows are selected, "Копировать".
double CopyWithWindow(const QString& source, const QString& destination) {
    // The window's search, selection and settings all run before the timer starts, so only the
    // copy click is timed.
    QDir().mkpath(destination);
    auto form = std::make_unique<TCacheFindForm>();
    form->cbPath->setEditText(source);
    form->cbExt->setEditText(QStringLiteral("*"));
    // Subfolders are off because the source folders hold only files, which keeps the list in step
    // with FolderBytes' top-level count.
    form->cbSubDirs->setChecked(false);
    form->bSearch->click();
    form->lwFiles->selectAll();
    // Both options are switched off so that the run copies without a message and without writing
    // tags.
    form->optCopyMsg->setChecked(false);
    form->optWriteID3->setChecked(false);
    form->cbFolders->setEditText(destination);
    QElapsedTimer timer;
    timer.start();
    form->bCopy->click();
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

bool RunCopySection(const BenchOptions& options) {
    QTemporaryDir dir;
    if (!Check(dir.isValid(), QStringLiteral("copy: no temporary folder"))) return false;
    const QString small = dir.path() + QStringLiteral("/small");
    const QString big = dir.path() + QStringLiteral("/big");
    QDir().mkpath(small);
    QDir().mkpath(big);
    QRandomGenerator random(1216);
    // Scale shrinks the work down to a floor: 0.1 gives 100 small files, and 0.001 still gives 10.
    const int smallCount = std::max(10, int(1000 * options.scale));
    for (int i = 0; i < smallCount; ++i) {
        const QString name = QStringLiteral("%1/f_%2").arg(small).arg(i, 6, 16, QLatin1Char('0'));
        // Sizes run from 2,000 to 61,999 bytes; the fixed seed gives the same sizes and contents
        // on every run.
        if (!Check(WriteFile(name, 2000 + random.bounded(60000), random),
                   QStringLiteral("copy: cannot write ") + name))
            return false;
    }
    // At least 1 MiB: a scale of 0.5 gives 512 MiB, and 0.0001 gives 1 MiB.
    const qint64 bigSize = std::max<qint64>(1 << 20, qint64(double(qint64(1) << 30) * options.scale));
    if (!Check(WriteFile(big + QStringLiteral("/video_1gib"), bigSize, random),
               QStringLiteral("copy: cannot write the big file")))
        return false;

    FigureTable table(QStringLiteral("copy"));
    bool ok = true;
    // Shared by both cases and both measurements, so every run gets a fresh target folder name
    // (cp1, cp2, run3, ...).
    int run = 0;
    struct Case {
        const char* name;
        QString source;
        int files;
    };
    for (const Case& c : {Case{"small_files", small, smallCount}, Case{"one_big_file", big, 1}}) {
        int sourceFiles = 0;
        const qint64 sourceBytes = FolderBytes(c.source, sourceFiles);
        const QString figureName = QStringLiteral("copy.") + QLatin1String(c.name);
        // cp runs first and serves as the reference for the ratio below.
        std::vector<double> reference = MeasureRuns(options.repeats, [&] {
            const QString target = dir.path() + QStringLiteral("/cp%1").arg(++run);
            const double ms = CopyWithCp(c.source, target);
            // Each target is removed after its run, so copies do not pile up on disk across
            // repeats.
            QDir(target).removeRecursively();
            return ms;
        });
        table.add({figureName + QStringLiteral("_cp"), c.files, QStringLiteral("files"), reference,
                   QStringLiteral("reference, %1 MiB").arg(double(sourceBytes) / (1 << 20), 0, 'f', 1)});
        std::vector<double> runs = MeasureRuns(options.repeats, [&] {
            const QString target = dir.path() + QStringLiteral("/run%1").arg(++run);
            const double ms = CopyWithWindow(c.source, target);
            int copiedFiles = 0;
            const qint64 copiedBytes = FolderBytes(target, copiedFiles);
            // Check comes first so it is evaluated in every run, and one failing run keeps ok
            // false.
            ok = Check(copiedFiles == sourceFiles && copiedBytes == sourceBytes,
                       figureName + QStringLiteral(": %1 files, %2 bytes copied instead of %3, %4")
                                        .arg(copiedFiles)
                                        .arg(copiedBytes)
                                        .arg(sourceFiles)
                                        .arg(sourceBytes)) &&
                 ok;
            QDir(target).removeRecursively();
            return ms;
        });
        Figure figure{figureName, c.files, QStringLiteral("files"), runs, {}};
        figure.note = QStringLiteral("ratio ") +
                      RatioText(figure.bestMs(), Figure{{}, 0, {}, reference, {}}.bestMs()) +
                      QStringLiteral(" cp");
        table.add(figure);
    }
    table.print();
    PrintLine(
        QStringLiteral("copy.cases  \"Копировать\" with every row of a search selected (own copy through a "
                       "temporary file renamed over the target) vs. one `cp` command of the same files; "
                       "the files stay in the page cache, so this measures the copy, not the disk"));
    // False when any copied folder did not match its source in file count or bytes.
    return ok;
}
