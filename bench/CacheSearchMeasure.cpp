/*
 * Measures a search of a cache tree in two ways. ReadingWalk uses plain POSIX calls to read the
 * bytes an analysing search has to read, and SearchCacheInWindow drives a real TCacheFindForm
 * through its controls and times only the search click. MeasureReadingWalk repeats the walk and
 * checks each run against a warm-up pass. CountRows then takes the counts the sections compare
 * from the finished list and the status bar, and HeapInUse with SettledHeap gives heap figures
 * once pending deletions and events have run.
 */
#include "CacheSearchMeasure.h"

#include "BenchSupport.h"

#include "core/ResultRow.h"
#include "window/CacheFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRangesFileName(const char* name) {
    // Matches any 18-character name whose last two characters are "_s", such as 16 hex digits plus
    // "_s"; only the length and those two characters are checked.
    return std::strlen(name) == 18 && name[16] == '_' && name[17] == 's';
}

void ReadWhole(int fd, qint64 size, ReadingWalkTally& tally) {
    static char block[1 << 16];
    // Reads 64 KiB blocks until size bytes are counted or a read returns 0 or an error, so a file
    // that shrinks during the walk ends the loop early.
    for (qint64 at = 0; at < size;) {
        const ssize_t got = ::pread(fd, block, sizeof block, off_t(at));
        if (got <= 0) return;
        tally.bytes += got;
        at += got;
    }
}

// The tail read overlaps the head when the file is under 8 KiB: a 6,000-byte file counts 4,096 +
// 4,096 = 8,192 bytes, while a file of 4,096 bytes or less is read only once.
void ReadEnds(int fd, qint64 size, ReadingWalkTally& tally) {
    char block[4096];
    const ssize_t got = ::pread(fd, block, sizeof block, 0);
    if (got > 0) tally.bytes += got;
    if (size > qint64(sizeof block)) {
        const ssize_t tail = ::pread(fd, block, sizeof block, off_t(size - qint64(sizeof block)));
        if (tail > 0) tally.bytes += tail;
    }
}

constexpr int kTypeColumn = ResultRow::ColumnOf(ResultRow::AttributesOrType);

void CountRows(const TCacheFindForm& form, SearchOutcome& out) {
    // Rows are counted by the prefix of their type tooltip, so these texts must match what the
    // window writes.
    const QString partial = QStringLiteral("частично");
    const QString repeat = QStringLiteral("повтор: ");
    out.rows = form.lwFiles->topLevelItemCount();
    for (int i = 0; i < out.rows; ++i) {
        const QTreeWidgetItem* row = form.lwFiles->topLevelItem(i);
        if (!ResultRow::CellText(row, ResultRow::AttributesOrType).isEmpty()) ++out.typed;
        if (!ResultRow::CellText(row, ResultRow::NewName).isEmpty()) ++out.named;
        const QString typeTip = row->toolTip(kTypeColumn);
        if (typeTip.startsWith(partial)) ++out.partial;
        if (typeTip.startsWith(repeat)) ++out.duplicates;
        if (row->toolTip(ResultRow::kCaption).contains(u'\n')) ++out.withPieces;
    }
    out.status = form.sbPanel0->text();
}

qint64 SettledHeap() {
    // Deferred deletions run first, so objects the search released with deleteLater are freed
    // before malloc is asked for its count.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return HeapInUse();
}

double ClickSearch(TCacheFindForm& form, const QString& root, bool analyse) {
    form.cbPath->setEditText(root);
    form.cbExt->setEditText(QStringLiteral("*"));
    form.cbSubDirs->setChecked(true);
    form.cbAutoAnalyze->setChecked(analyse);
    form.cbHideUnknown->setChecked(false);
    QElapsedTimer timer;
    timer.start();
    // The time covers only what the click runs before it returns, so it measures the whole search
    // only when the search finishes inside click().
    form.bSearch->click();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

void ReadingWalk(const std::string& path, ReadingWalkTally& tally) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        // Skips "." and ".." without a string compare.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        struct stat st;
        // With flags 0, fstatat follows symbolic links, so a link to a folder is walked like a
        // folder. Entries that cannot be stat'ed are skipped and not counted.
        if (::fstatat(::dirfd(dir), n, &st, 0) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            ++tally.folders;
            ReadingWalk(path + '/' + n, tally);
            continue;
        }
        ++tally.files;
        const int fd = ::openat(::dirfd(dir), n, O_RDONLY | O_CLOEXEC);
        // A file that cannot be opened is still counted in files but adds no bytes.
        if (fd < 0) continue;
        if (IsRangesFileName(n)) {
            ReadWhole(fd, st.st_size, tally);
        } else {
            ReadEnds(fd, st.st_size, tally);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

Figure MeasureReadingWalk(const QString& name, const QString& root, qint64 files, int repeats) {
    const std::string rootBytes = QFile::encodeName(root).toStdString();
    ReadingWalkTally warm;
    // This untimed pass warms the page cache and fixes the byte count that every timed run must
    // match.
    ReadingWalk(rootBytes, warm);
    Figure walk{name, files, QStringLiteral("files"), {}, {}};
    walk.runsMs = MeasureRuns(repeats, [&] {
        ReadingWalkTally seen;
        QElapsedTimer timer;
        timer.start();
        ReadingWalk(rootBytes, seen);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // A run fails its check when its file count differs from files or its byte count differs
        // from the warm pass.
        Check(seen.files == files && seen.bytes == warm.bytes,
              name + QStringLiteral(": %1 files, %2 bytes").arg(seen.files).arg(seen.bytes));
        return ms;
    });
    walk.note = QStringLiteral("reference, %1 MiB read").arg(double(warm.bytes) / (1 << 20), 0, 'f', 1);
    return walk;
}

SearchOutcome SearchCacheInWindow(const QString& root, bool analyse, bool measureHeap) {
    const QString previousDir = QDir::currentPath();
    QTemporaryDir workDir;
    // Files the window writes into its working folder then land in a temporary folder, which is
    // removed when workDir goes out of scope.
    QDir::setCurrent(workDir.path());
    SearchOutcome out;
    {
        // The form lives inside this block so that it is destroyed before the old working folder
        // is restored.
        auto form = std::make_unique<TCacheFindForm>();
        form->show();
        QApplication::processEvents(); // laid out and painted before the clock starts
        if (measureHeap) {
            // The untimed list-only search fills the same window first, so heapListed and
            // heapAnalysed come from one window and can be subtracted.
            ClickSearch(*form, root, false);
            out.heapListed = SettledHeap();
        }
        out.ms = ClickSearch(*form, root, analyse);
        if (measureHeap) out.heapAnalysed = SettledHeap();
        CountRows(*form, out);
    }
    QDir::setCurrent(previousDir);
    return out;
}

qint64 HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    // Adds the bytes in use by ordinary allocations to the bytes of blocks that malloc serves
    // separately through mmap.
    return qint64(info.uordblks) + qint64(info.hblkhd);
}
