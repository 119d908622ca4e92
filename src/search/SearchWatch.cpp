/*
 * Keeps the result list growing after a search ends. start() records the paths of the rows already
 * listed, opens a FolderWatch on the search root, and ties its descriptor to a socket notifier and
 * a single-shot timer. readEvents feeds events to the watch and arms the timer for the next due
 * change. readDue takes the due changes and passes each folder's changed names to readFolder,
 * which widens them to joined streams and the extension masks. addRow then checks the file against
 * the saved criteria, analyses it, adds it, and copies or announces it. stop() tears everything
 * down, and searchStarted calls it first.
 */
#include "search/SearchWatch.h"

#include "media/AssembledMedia.h"
#include "analysis/EntryProbe.h"
#include "base/ExtensionMask.h"
#include "media/FileContent.h"
#include "base/FileNameCodec.h"
#include "names/FileNames.h"
#include "names/Id3v1Tag.h"
#include "names/NameSanitizer.h"
#include "base/RowText.h"
#include "cache/SparseEntry.h"
#include "media/StreamAssembly.h"
#include "names/TagFromName.h"
#include "core/MainForm.h"
#include "core/ResultRow.h"
#include "desktop/TrayIcon.h"
#include "media/ContentCopy.h"
#include "platform/FolderListing.h"
#include "search/TypeAnalysis.h"
#include "watch/FolderWatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <sys/stat.h>

namespace {
// Far more than one folder holds under one name.
constexpr int kMaxNumber = 100000;

// Turns a watch notice into status-bar text. Only the two failure notices use error, through
// SystemReason. The empty string after the switch covers a value outside the listed cases.
QString NoticeText(FolderWatch::Notice notice, const QString& folder, int error) {
    switch (notice) {
    case FolderWatch::Notice::LimitReached:
        return SearchWatch::tr("Достигнут предел системы на число папок под наблюдением; за папкой \"%1\" "
                               "наблюдение начнётся, когда он освободится")
            .arg(folder);
    case FolderWatch::Notice::WatchedNow:
        return SearchWatch::tr("Папка \"%1\" теперь под наблюдением").arg(folder);
    case FolderWatch::Notice::CannotWatch:
        return SearchWatch::tr("Не удалось следить за папкой \"%1\": %2").arg(folder, SystemReason(error));
    case FolderWatch::Notice::QueueOverflowed:
        return SearchWatch::tr("Очередь изменений переполнилась; папки прочитаны заново");
    case FolderWatch::Notice::RootGone:
        return SearchWatch::tr("Папка \"%1\" исчезла; ожидаю её появления").arg(folder);
    case FolderWatch::Notice::RootBack:
        return SearchWatch::tr("Папка \"%1\" снова на месте; слежу за ней").arg(folder);
    case FolderWatch::Notice::CannotWait:
        return SearchWatch::tr("Не удалось следить за папкой \"%1\": %2").arg(folder, SystemReason(error));
    }
    return {};
}
} // namespace

SearchWatch::SearchWatch(MainForm& form) : f_(form) {
    // Unchecking stops the watch at once. Checking starts it only after a search has finished and
    // none is running, so a folder is never watched mid-search.
    connect(f_.cbWatch, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            stop();
        } else if (searched_ && !f_.Searching) {
            start();
        }
    });
}

SearchWatch::~SearchWatch() = default;

void SearchWatch::searchStarted() {
    stop();
    // Cleared so that checking the box during the new search starts nothing until searchFinished
    // supplies the new criteria and root.
    searched_ = false;
}

void SearchWatch::searchFinished(const SearchCriteria& criteria) {
    criteria_ = criteria;
    // Taken at the end of the search, so row paths and readFolder's prefix test use the same root
    // the list was built from.
    root_ = f_.SearchRoot;
    searched_ = true;
    if (f_.cbWatch->isChecked()) start();
}

void SearchWatch::start() {
    // Drops any earlier notifier, timer and watch, so calling start twice replaces them instead of
    // doubling them.
    stop();
    rows_.clear();
    // Rebuilt from the list as it stands (root plus Folder cell plus caption), so a medium already
    // listed is never added again.
    for (int i = 0; i < f_.lwFiles->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = f_.lwFiles->topLevelItem(i);
        rows_.insert(root_ + ResultRow::CellText(row, ResultRow::Folder) + row->text(ResultRow::kCaption));
    }
    QByteArray root = FileNameCodec::encode(root_);
    // The trailing slash is dropped except for a root of "/" alone, so the watch's root compares
    // equal with change.folder in readDue, which trims the same way.
    if (root.size() > 1 && root.endsWith('/')) root.chop(1);
    watch_ = std::make_unique<FolderWatch>(
        root, [this](FolderWatch::Notice notice, const QByteArray& folder, int error) {
            f_.sbPanel0->setText(NoticeText(notice, FileNameCodec::decode(folder), error));
        });
    // A nonzero result is the error shown through SystemReason. The watch is discarded and no
    // notifier or timer is made, so watching() returns false.
    if (const int error = watch_->start()) {
        watch_.reset();
        f_.sbPanel0->setText(NoticeText(FolderWatch::Notice::CannotWatch, root_, error));
        return;
    }
    // Both are children of this object; stop() deletes them explicitly so restarts do not pile
    // them up.
    notifier_ = new QSocketNotifier(watch_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    timer_ = new QTimer(this);
    // Single-shot: armTimer sets it again after every read, for the watch's next due time.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { readDue(); });
}

void SearchWatch::stop() {
    delete notifier_;
    notifier_ = nullptr;
    delete timer_;
    timer_ = nullptr;
    watch_.reset();
}

void SearchWatch::readEvents() {
    if (!watch_) return;
    watch_->readEvents(FolderWatch::NowMs());
    armTimer();
}

void SearchWatch::armTimer() {
    if (!watch_ || !timer_) return;
    const qint64 due = watch_->nextDueMs();
    // A negative due time means nothing is pending.
    if (due < 0) {
        timer_->stop();
        return;
    }
    // The delay is due minus now, clamped at zero. Due 1500 ms with now 1200 waits 300 ms; an
    // overdue change (due 1000, now 1200) fires at once.
    timer_->start(int(std::max<qint64>(0, due - FolderWatch::NowMs())));
}

void SearchWatch::readDue() {
    if (!watch_) return;
    // Trimmed as in start so the comparison with change.folder below holds.
    QByteArray root = FileNameCodec::encode(root_);
    if (root.size() > 1 && root.endsWith('/')) root.chop(1);
    for (FolderWatch::Change& change : watch_->takeDue(FolderWatch::NowMs())) {
        // Subfolders only when the search took them; Firefox's dropped entries are nothing new.
        if (!criteria_.withSubfolders && change.folder != root) continue;
        if (change.folder.endsWith("/doomed")) continue;
        // A whole change carries no names: the folder is listed and every entry becomes a
        // candidate. Rows already listed are filtered out later by rows_ in addRow.
        if (change.whole) {
            FolderListing listing(change.folder);
            while (listing.next())
                change.names.emplace(listing.name(), listing.nameLength());
        }
        readFolder(change.folder, change.names);
        // A row may have closed the watch (a box, a new search from the event loop).
        if (!watch_) return;
    }
    // Arms the timer for changes that are not yet due.
    armTimer();
}

void SearchWatch::readFolder(const QByteArray& folder, const std::set<QByteArray>& names) {
    const QString folderPath = WithTrailingBackslash(FileNameCodec::decode(folder));
    // A folder outside root_ is ignored. relative is what follows root_, so root_ + relative +
    // name rebuilds the path form that rows_ holds.
    if (!folderPath.startsWith(root_)) return;
    const QString relative = folderPath.mid(root_.size());
    QSet<QString> wanted;
    for (const QByteArray& raw : names) {
        const QString name = FileNameCodec::decode(raw);
        // Chromium's dropped entries keep the bytes of a medium already known.
        if (name.startsWith(QStringLiteral("todelete_"))) continue;
        // A name that IsSparseRangesName accepts is looked up with its last character replaced by
        // '0', so a change to that file reaches the entry it belongs to.
        wanted.insert(IsSparseRangesName(name) ? name.left(name.size() - 1) + u'0' : name);
    }
    // The streams of the folder are joined afresh: a changed file may be a piece of one.
    FolderListing listing(folder);
    std::vector<QByteArray> entries;
    while (listing.next()) {
        const QByteArray name(listing.name(), listing.nameLength());
        // Only names that MayBeCacheEntry accepts are probed, through the listing's open
        // descriptor.
        if (StreamAssembly::MayBeCacheEntry(FileNameCodec::decode(name))) entries.push_back(name);
    }
    if (!entries.empty()) {
        FolderEntries read;
        const auto streams = read.take(ProbeFolderEntries(listing.descriptor(), folderPath, entries,
                                                          std::vector<char>(entries.size(), 0)),
                                       entries);
        // When any piece of a stream is among the changed names, the stream's first piece is
        // added, since that name carries the stream's row. The break stops after one match per
        // stream.
        for (const auto& stream : streams) {
            const QStringList& pieces = stream->layout.pieces;
            for (const QString& piece : pieces) {
                if (!wanted.contains(piece.mid(piece.lastIndexOf(u'/') + 1))) continue;
                wanted.insert(pieces.first().mid(pieces.first().lastIndexOf(u'/') + 1));
                break;
            }
        }
    }
    QStringList masks = criteria_.extensionList.split(u',', Qt::SkipEmptyParts);
    // An empty extension list means every name. A name passes when any trimmed mask matches it.
    if (masks.isEmpty()) masks << QStringLiteral("*");
    for (const QString& name : std::as_const(wanted)) {
        bool matches = false;
        for (const QString& mask : std::as_const(masks))
            matches = matches || ExtensionMask(mask.trimmed()).matches(name);
        if (matches) addRow(root_, relative, name);
    }
}

bool SearchWatch::addRow(const QString& root, const QString& relativeFolder, const QString& name) {
    const QString path = root + relativeFolder + name;
    // Pieces of an assembled medium never get rows of their own.
    if (rows_.contains(path) || AssembledMedia::isPiece(path)) return false;
    const QByteArray raw = FileNameCodec::encode(path);
    struct stat st {};
    // A file gone by now, or anything that is not a regular file, is skipped.
    if (::stat(raw.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const ContentReader reader(path);
    const ContentAnalysis analysis = AnalyseContent(reader, path);
    const RecognisedContent& content = analysis.content;
    // A medium the browser is still writing, or pieces joined by their numbers alone that more may
    // follow, is no row yet: its next change brings it back.
    const MediumLayout& medium = content.medium;
    // An empty type means the content was not recognised; encrypted streams are never added here.
    if (content.type.isEmpty() || !content.whole || medium.encrypted ||
        (medium.joinedPieces > 0 && medium.nameAddress.isEmpty() && medium.totalSize < 0))
        return false;
    // As the search lists it: the file's size, a stream's its joined bytes.
    const auto stream = AssembledMedia::find(path);
    const qint64 size = stream ? stream->layout.prefixSize() : qint64(st.st_size);
    // Same bounds as the search: modified no earlier than boundSecs and at least minimumSize
    // bytes.
    if (qint64(st.st_mtime) < criteria_.boundSecs || size < criteria_.minimumSize) return false;
    QTreeWidgetItem* row = ResultRow::Make(
        name, {QString(), relativeFolder, DateTimeText(st.st_mtime), SizeText(size), QString()}, size,
        st.st_mtime);
    ReadFailures failures;
    // The finished analysis is handed over, so the file is not read a second time.
    f_.analysis().AnalyseNewRow(row, failures, &analysis);
    f_.lwFiles->addTopLevelItem(row);
    // Recorded after the row is added, so a later change to the same file stops at the check
    // above.
    rows_.insert(path);
    const QString newName = ResultRow::CellText(row, ResultRow::NewName);
    // The copy needs both the check box and a non-empty folder box. Either way, the row's new name
    // is used, falling back to the file name.
    if (f_.cbCopyNew->isChecked() && !f_.cbFolders->currentText().isEmpty()) {
        copyNew(path, newName.isEmpty() ? name : newName);
    } else {
        tell(tr("Новый файл в кэше: %1").arg(newName.isEmpty() ? name : newName));
    }
    return true;
}

void SearchWatch::copyNew(const QString& path, const QString& newName) {
    const QString folder = WithTrailingBackslash(f_.cbFolders->currentText());
    CopyFinisher writeTag;
    QString named = newName;
    if (f_.optWriteID3->isChecked() && SplitFileName(newName).extension == QStringLiteral("mp3"))
        writeTag = [this, &named](int fd) { return WriteTagFromNameInto(*f_.TagHandle, fd, named); };
    // Tries the numbered names n = 1, 2, … in turn. An existing target moves on to the next
    // number; any other result, copied or failed, ends the loop after one message.
    for (int n = 1; n <= kMaxNumber; ++n) {
        const QString candidate = NumberedName(newName, n);
        const ContentCopyResult result =
            CopyContentFile(path, folder + candidate, ExistingTarget::Keep, {}, writeTag);
        if (result.status == ContentCopyResult::Status::TargetExists) continue;
        if (result.copied()) {
            tell(tr("Скопирован новый файл: %1").arg(folder + candidate));
        } else {
            tell(tr("Не удалось скопировать \"%1\" в \"%2\": %3")
                     .arg(newName, folder, SystemReason(result.errorNumber)));
        }
        return;
    }
}

void SearchWatch::tell(const QString& text) {
    // The tray message comes first. The status bar is used when there is no tray icon or
    // ShowMessage returns false.
    if (!f_.TGTrayIcon || !f_.TGTrayIcon->ShowMessage(f_.windowTitle(), text)) f_.sbPanel0->setText(text);
}
