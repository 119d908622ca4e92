#include "search/FolderScan.h"

#include "base/ExtensionMask.h"
#include "base/FileNameCodec.h"
#include "base/KeepGoing.h"
#include "base/RowText.h"
#include "cache/SparseEntry.h"
#include "core/EventPump.h"
#include "core/ResultRow.h"
#include "core/SharedState.h"
#include "media/StreamAssembly.h"
#include "names/FileNames.h"
#include "platform/FolderListing.h"
#include "search/ScanLookahead.h"
#include "search/TypeAnalysis.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QTreeWidget>
#include <algorithm>
#include <new>
#include <optional>
#include <utility>

FolderScan::FolderScan(Targets targets) : t_(std::move(targets)), generation_(t_.state.SearchGeneration) {}

bool FolderScan::stillRunning() const {
    return t_.state.Searching && t_.state.SearchGeneration == generation_;
}

void FolderScan::run(const SearchCriteria& criteria, const std::function<void()>& finished) {
    finished_ = finished;
    // A store's database read for a row hears "Стоп" as well.
    const KeepGoingScope keepGoing([this] {
        pump();
        return stillRunning();
    });
    ScanFolder(t_.state.SearchRoot, QString(), criteria.extensionList, criteria.withSubfolders,
               criteria.boundSecs, criteria.minimumSize, true);
}

void FolderScan::showProgress() {
    progressCount_ = t_.list->topLevelItemCount();
}

void FolderScan::pump() {
    // The progress text is written only when the window is about to show it.
    if (!t_.pump.due()) return;
    if (progressCount_ != shownCount_) {
        t_.status->setText(tr("Подождите, выполняется поиск файлов. Найдено %n файлов", "", progressCount_));
        shownCount_ = progressCount_;
    }
    t_.pump.pumpNow();
}

QTreeWidgetItem* FolderScan::makeRow(const QString& root, const QString& relativeFolder,
                                     const QString& caption, qint64 size, qint64 modifiedSecs,
                                     bool readOnly) {
    QString proposed;
    if (SplitFileName(caption).extension == QStringLiteral("mp3")) {
        proposed = TagDerivedName(*t_.state.TagHandle, root + relativeFolder + caption);
    }
    SanitizeFileName(proposed);
    const QString attributes =
        t_.state.AnalyseDuringScan ? QString() : AttributeLetters(readOnly, caption.startsWith(u'.'));
    return ResultRow::Make(caption,
                           {proposed == caption ? QString() : proposed, relativeFolder,
                            DateTimeText(modifiedSecs), SizeText(size), attributes},
                           size, modifiedSecs);
}

void FolderScan::assembleStreams(const QString& folderPath, int folderFd, const std::vector<Listed>& listing,
                                 const ExtensionMask& mask, const ProbedRows& rows) {
    if (assembled_.contains(folderPath)) return;
    std::vector<QByteArray> names;
    std::vector<char> analyse;
    bool listed = false; // a stream's row would be listed: its main file's name matches the mask
    for (const Listed& entry : listing) {
        const bool matches = mask.matches(entry.name);
        // Other files are read with the entries only to analyse them (no device or pipe is opened).
        if (!StreamAssembly::MayBeCacheEntry(entry.name) &&
            !(matches && t_.state.AnalyseDuringScan && entry.file))
            continue;
        names.push_back(entry.raw);
        analyse.push_back(matches && t_.state.AnalyseDuringScan);
        listed = listed || matches;
    }
    if (!listed) return;
    assembled_.insert(folderPath, false);
    const auto keepGoing = [this] {
        pump();
        return stillRunning();
    };
    std::optional<std::vector<ProbedEntry>> ahead;
    if (readAhead_) {
        ahead = readAhead_->take(folderPath, names, keepGoing);
        // The tree changed since it was listed ahead: the walk reads for itself from here on.
        if (!ahead) readAhead_.reset();
    }
    std::vector<ProbedEntry> probes =
        ahead ? std::move(*ahead) : ProbeFolderEntries(folderFd, folderPath, names, analyse, keepGoing, rows);
    // Stopped: a newer search owns the registry.
    if (!stillRunning()) return;
    try {
        entries_.take(std::move(probes), names);
    } catch (const std::bad_alloc&) {
        // That folder's failure: its entries are listed one by one, and the search goes on.
        entries_.clear();
        if (t_.failures.count++ == 0)
            t_.failures.first = tr("Не хватило памяти, чтобы соединить части потоков в папке %1. Её файлы "
                                   "кэша показаны по одному.")
                                    .arg(folderPath);
        return;
    }
    assembled_.insert(folderPath, entries_.anyStream());
}

void FolderScan::startReadAhead(const QString& root, const QString& extension, bool withSubfolders,
                                const ProbedRows& rows) {
    readAhead_.reset();
    if (EntryProbeThreads() < 2) return;
    QSet<QString> known;
    for (auto at = assembled_.cbegin(); at != assembled_.cend(); ++at)
        known.insert(at.key());
    auto lookahead = std::make_shared<ScanLookahead>(root, extension, withSubfolders,
                                                     t_.state.AnalyseDuringScan, std::move(known));
    readAhead_ = std::make_unique<EntryReadAhead>(
        [lookahead](ReadAheadFolder& folder) { return lookahead->next(folder); }, rows);
}

void FolderScan::ScanFolder(const QString& root, const QString& relativeFolder, QString extensionList,
                            bool withSubfolders, qint64 boundSecs, qint64 minimumSize, bool topLevel) {
    extensionList.remove(u' ');
    const qsizetype comma = extensionList.indexOf(u',');
    const QString extension = comma < 0 ? extensionList : extensionList.left(comma);
    if (topLevel) startReadAhead(root, extension, withSubfolders, {boundSecs, minimumSize});
    {
        // What was read ahead is of this extension's walk only, and a stopped walk reads no more.
        struct EndReadAhead {
            std::unique_ptr<EntryReadAhead>& readAhead;
            bool active;
            ~EndReadAhead() {
                if (active) readAhead.reset();
            }
        } end{readAhead_, topLevel};
        if (!scanOneFolder(root, relativeFolder, extension, withSubfolders, boundSecs, minimumSize)) return;
    }

    if (!topLevel) return;
    if (comma >= 0) {
        ScanFolder(root, QString(), extensionList.mid(comma + 1), withSubfolders, boundSecs, minimumSize,
                   true);
    } else if (finished_) {
        finished_();
    }
}

bool FolderScan::scanOneFolder(const QString& root, const QString& relativeFolder, const QString& extension,
                               bool withSubfolders, qint64 boundSecs, qint64 minimumSize) {
    // A folder already being walked (reached again through a link) is not entered twice.
    const QByteArray folder = FileNameCodec::encode(root + relativeFolder);
    EntryStat self;
    const bool known = StatFolder(folder, self);
    const auto identity = std::make_pair(self.device, self.inode);
    if (known && std::find(openFolders_.begin(), openFolders_.end(), identity) != openFolders_.end())
        return true;
    if (known) openFolders_.push_back(identity);
    struct PopOnExit {
        std::vector<std::pair<quint64, quint64>>& v;
        bool active;
        ~PopOnExit() {
            if (active) v.pop_back();
        }
    } pop{openFolders_, known};
    const ExtensionMask mask(extension);
    // The folder is listed once for its streams and its rows.
    FolderListing files(folder);
    if (!files.isOpen()) unreadable_.insert(folder);
    std::vector<Listed> listing;
    while (files.next()) {
        QByteArray raw(files.name(), files.nameLength());
        QString name = FileNameCodec::decode(raw);
        listing.push_back({std::move(raw), std::move(name), files.listedAsFile(), files.mayBeFolder()});
    }
    assembleStreams(root + relativeFolder, files.descriptor(), listing, mask, {boundSecs, minimumSize});
    if (!stillRunning()) return false;

    {
        // The rows take what reading the entries found; what is left of it is of no use past this folder.
        struct ForgetEntries {
            FolderEntries& entries;
            std::unique_ptr<EntryReadAhead>& readAhead;
            ~ForgetEntries() {
                if (readAhead)
                    readAhead->dispose(entries.release());
                else
                    entries.clear();
            }
        } forget{entries_, readAhead_};
        const bool streamsHere = assembled_.value(root + relativeFolder, false);
        for (const Listed& entry : listing) {
            const QString& name = entry.name;
            if (!mask.matches(name)) continue;
            const ProbedEntry* probed = entries_.find(name);
            if (IsSparseRangesName(name)) {
                // The ranges of a sparse entry are part of its "_0" file's row.
                const QString main = name.left(17) + u'0';
                if (entries_.contains(main) || IsSparseRangesPiece(root + relativeFolder, name)) continue;
            }
            QString path;
            std::shared_ptr<const AssembledStream> stream;
            // The pieces of a stream are its main file's row, and that row is as large as the stream.
            if (streamsHere && StreamAssembly::MayBeCacheEntry(name)) {
                path = root + relativeFolder + name;
                if (AssembledMedia::isPiece(path)) continue;
                stream = AssembledMedia::find(path);
            }
            EntryStat st;
            if (probed) {
                st = probed->stat;
                // Other files read with the entries (to analyse them) are as large as they are.
                if (StreamAssembly::MayBeCacheEntry(name)) st.size = ListedSize(*probed);
            } else if (!StatAt(files.descriptor(), entry.raw.constData(), st)) {
                continue; // vanished since it was listed
            }
            if (stream && !stream->layout.encrypted) st.size = stream->layout.prefixSize();
            // Folders are walked below; pipes, sockets and devices are no files a browser cached.
            if (st.modifiedSecs < boundSecs || st.size < minimumSize || !st.isRegularFile) continue;

            // The row is analysed before the list shows it, so that its cells are filled without the list
            // redrawing it each time.
            QTreeWidgetItem* row = makeRow(root, relativeFolder, name, st.size, st.modifiedSecs, st.readOnly);
            if (t_.state.AnalyseDuringScan && t_.analyseRow) {
                // A stream's main file reads as the stream now, not as the entry it was read as.
                const ContentAnalysis* prepared =
                    probed && probed->analysed && !stream ? &probed->analysis : nullptr;
                try {
                    t_.analyseRow(row, t_.failures, prepared);
                } catch (...) {
                    t_.list->addTopLevelItem(row); // found, if not analysed
                    throw;
                }
                if (t_.hideUnknown->isChecked() &&
                    ResultRow::CellText(row, ResultRow::AttributesOrType).isEmpty()) {
                    delete row;
                    pump();
                    if (!stillRunning()) return false;
                    continue;
                }
            }
            t_.list->addTopLevelItem(row);
            showProgress();
            pump();
            if (!stillRunning()) return false;
        }
    }

    if (withSubfolders) {
        // The subfolders of the same listing, each looked at again when it comes: one removed since is
        // not walked, nor counted as unreadable.
        for (const Listed& entry : listing) {
            EntryStat st;
            if (entry.mayBeFolder && StatAt(files.descriptor(), entry.raw.constData(), st) && st.isFolder) {
                ScanFolder(root, relativeFolder + entry.name + u'/', extension, true, boundSecs, minimumSize,
                           false);
            }
            pump();
            if (!stillRunning()) return false;
        }
    }
    return true;
}
