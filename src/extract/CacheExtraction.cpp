#include "extract/CacheExtraction.h"

#include "analysis/EntryProbe.h"
#include "analysis/EntryReadAhead.h"
#include "base/FileNameCodec.h"
#include "cache/DamagedEntry.h"
#include "cache/FirefoxCacheStorage.h"
#include "cache/SparseEntry.h"
#include "extract/ExtractOptions.h"
#include "extract/ExtractOutput.h"
#include "extract/SourceLookahead.h"
#include "extract/SourceWalk.h"
#include "extract/TagGrowth.h"
#include "media/AssembledMedia.h"
#include "media/ContentCopy.h"
#include "media/FileContent.h"
#include "media/FileHead.h"
#include "media/IdenticalMedia.h"
#include "media/StreamAddress.h"
#include "media/StreamAssembly.h"
#include "names/FileNames.h"
#include "names/Id3v1Tag.h"
#include "names/NameSanitizer.h"
#include "names/ProposedName.h"
#include "names/TagFromName.h"
#include "platform/FolderListing.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kBadUsage = 2;
// Far more than any cache holds under one name; past it the medium counts as not saved.
constexpr int kMaxNumber = 100000;

void Print(std::FILE* stream, const QString& text) {
    // Paths go out as the very bytes they came in as.
    const QByteArray bytes = FileNameCodec::encode(text + u'\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

QString CopyProblem(const ContentCopyResult& result) {
    switch (result.problem) {
    case ContentCopyResult::Problem::NotAFile: return QStringLiteral("not a regular file any more");
    case ContentCopyResult::Problem::FolderInTheWay: return QStringLiteral("a folder has that name");
    case ContentCopyResult::Problem::SameFile: return QStringLiteral("the file would be copied onto itself");
    case ContentCopyResult::Problem::Unfinished:
        return QStringLiteral("cannot write the tag: ") + SystemReason(result.errorNumber);
    case ContentCopyResult::Problem::NotWhole: return QStringLiteral("only a part of the medium is cached");
    case ContentCopyResult::Problem::Undecodable: return QStringLiteral("the encoded body does not decode");
    case ContentCopyResult::Problem::System:
    case ContentCopyResult::Problem::None: break;
    }
    return SystemReason(result.errorNumber);
}

// Creates the folder and its missing parents; 0 or errno.
int MakeFolders(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT) return errno;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0) {
        if (const int error = MakeFolders(path.left(slash))) return error;
    }
    if (::mkdir(path.constData(), 0777) != 0 && errno != EEXIST) return errno;
    return 0;
}

// The files already in the destination (not its subfolders, not the copies being written), as media
// saved before.
void RememberSavedMedia(const QByteArray& folder, const QString& folderText, IdenticalMedia& known) {
    FolderListing listing(folder);
    while (listing.next()) {
        EntryStat st;
        const QByteArray name(listing.name(), listing.nameLength());
        if (name.startsWith(".tg-copy-") || !listing.stat(st) || !st.isRegularFile) continue;
        known.add(folderText + FileNameCodec::decode(name.constData(), name.size()), st.size,
                  IdenticalMedia::Kind::PlainFile);
    }
}

// The latest change of any of the medium's files, in seconds since the epoch.
qint64 LastChangeSecs(const MediumLayout& medium, qint64 fileSecs) {
    qint64 last = fileSecs;
    for (const QString& piece : medium.pieces) {
        struct stat st {};
        if (::stat(FileNameCodec::encode(piece).constData(), &st) == 0)
            last = std::max<qint64>(last, st.st_mtime);
    }
    return last;
}

} // namespace

class Extraction final {
public:
    Extraction(const ExtractRequest& request, std::FILE* out, std::FILE* err, ExtractionHooks hooks = {})
        : r_(request), err_(err), output_(out, err, request.json),
          destination_(WithTrailingBackslash(request.destination)), hooks_(std::move(hooks)) {}

    int run() {
        if (!prepare()) return kBadUsage;
        walkAll();
        return finish();
    }

    bool prepare() {
        if (!prepareDestination()) return false;
        // A reader that went away (`| head`) makes the writes fail with EPIPE: the run stops there
        // instead of ending without a word.
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }

    void walkAll() { walkFolder(FileNameCodec::encode(r_.source), r_.source, true, nullptr); }

    // The named files of one folder (all of them without names), the sparse entries whose ranges are
    // named and the streams any named file is a piece of.
    void readFolder(const QByteArray& folder, const QString& folderText, const std::set<QByteArray>* names) {
        if (!names) {
            walkFolder(folder, folderText, false, nullptr);
            return;
        }
        QSet<QString> wanted;
        for (const QByteArray& raw : *names) {
            const QString name = FileNameCodec::decode(raw);
            wanted.insert(name);
            // A sparse entry grows in its ranges file and is read with its "_0".
            if (IsSparseRangesName(name)) wanted.insert(name.left(name.size() - 1) + u'0');
        }
        walkFolder(folder, folderText, false, &wanted);
    }

    const std::pair<quint64, quint64>& destinationId() const { return destinationId_; }
    bool outputLost() const { return output_.error() != 0; }

    int finish() {
        AssembledMedia::clear();
        FirefoxCacheStorageForget();
        if (r_.quietSecs >= 0) {
            // A watch: what it saved and what failed; the other counts grow with each reading again.
            if (!output_.error())
                output_.count(QStringLiteral("%1 saved, %2 failed").arg(saved_).arg(failed_));
            const bool written = output_.finish();
            if (!written)
                Print(err_, r_.program + QStringLiteral(": cannot write the output: ") +
                                SystemReason(output_.error()));
            std::fflush(err_);
            return written ? 0 : 1;
        }
        if (linksOut_ > 0)
            output_.count(QStringLiteral("%1 links leading out of the source not followed").arg(linksOut_));
        if (alreadySaved_ + duplicates_ > 0)
            output_.count(
                QStringLiteral(
                    "%1 already in the destination, %2 the same as a medium saved above (not saved again)")
                    .arg(alreadySaved_)
                    .arg(duplicates_));
        if (encrypted_ > 0)
            output_.count(
                QStringLiteral("%1 encrypted streams left out (their segments do not play without the key)")
                    .arg(encrypted_));
        if (partial_ > 0)
            output_.count(
                QStringLiteral("%1 partial media left out (--partial saves their first part)").arg(partial_));
        if (unsaveablePartial_ > 0)
            output_.count(
                QStringLiteral("%1 partial media left out (their start is missing, or where their bytes "
                               "end is not known: no part of them is saved)")
                    .arg(unsaveablePartial_));
        const QString saved =
            r_.dryRun ? QStringLiteral("%1 to save (dry run: nothing written)") : QStringLiteral("%1 saved");
        QString count = saved.arg(saved_) +
                        QStringLiteral(", %1 failed, %2 skipped (not recognised or left out by the options)")
                            .arg(failed_)
                            .arg(skipped_);
        if (changed_ > 0)
            count += QStringLiteral(", %1 changed during the run (gone or no longer files)").arg(changed_);
        if (!output_.error()) output_.count(count);
        const bool outputWritten = output_.finish();
        if (!outputWritten) {
            Print(err_,
                  r_.program + QStringLiteral(": cannot write the output: ") + SystemReason(output_.error()));
        }
        std::fflush(err_);
        return failed_ == 0 && outputWritten ? 0 : 1;
    }

private:
    void walkFolder(const QByteArray& folder, const QString& folderText, bool subfolders,
                    const QSet<QString>* wanted) {
        wanted_ = wanted;
        wantedMains_.clear();
        SourceWalk walk(
            [this](const WalkedFile& file) {
                if (!wanted_ || wanted_->contains(file.name) || wantedMains_.contains(file.name))
                    handleFileSafely(file);
            },
            [this](const QString& failed, int error) { folderFailure(failed, error); });
        // The streams of a folder are joined before its files are visited; the open paths are the folder's
        // only while it is walked.
        walk.onFolder([this](const QString& openPrefix, int folderFd, const QStringList& names) {
            readFolderEntries(openPrefix, folderFd, names);
        });
        walk.skipFolder(destinationId_);
        walk.setSubfolders(subfolders);
        // A whole tree's entries are read ahead on a few threads, folder after folder in the walk's order,
        // while the walk saves the media of earlier ones.
        if (subfolders && !wanted && EntryProbeThreads() >= 2) {
            auto lookahead = std::make_shared<SourceLookahead>(folder, folderText, destinationId_);
            readAhead_ = std::make_unique<EntryReadAhead>(
                [lookahead](ReadAheadFolder& next) { return lookahead->next(next); },
                ProbedRows{r_.boundSecs, r_.minimumSize});
            walk.openFolders([this](const QString& text, int parentFd, const QByteArray& name) {
                return adoptFolder(text, parentFd, name);
            });
        }
        walk.run(folder, folderText);
        ahead_.reset();
        readAhead_.reset();
        linksOut_ += walk.linksOut();
        wanted_ = nullptr;
    }

    // The folder the walk comes to, as the read-ahead opened and read it: its descriptor when it is that
    // very folder (the walk owns it from now on, and its entries' paths name it), else -1 and the walk
    // opens and reads the folder itself from here on.
    int adoptFolder(const QString& text, int parentFd, const QByteArray& name) {
        ahead_.reset();
        if (!readAhead_) return -1;
        std::optional<AheadFolder> taken =
            readAhead_->takeFolder(text, [this] { return !(hooks_.stop && hooks_.stop()); });
        if (!taken) {
            readAhead_.reset(); // the walks parted
            return -1;
        }
        const int fd = taken->folder.fd;
        if (fd < 0) return -1; // skipped or not to be opened: the walk finds the same
        // Renamed or replaced since it was listed ahead: what was read is another folder's.
        struct stat there {
        }, held{};
        if (::fstatat(parentFd, name.constData(), &there, 0) != 0 || ::fstat(fd, &held) != 0 ||
            there.st_dev != held.st_dev || there.st_ino != held.st_ino) {
            ::close(fd);
            readAhead_.reset();
            return -1;
        }
        ahead_ = std::move(taken);
        return fd;
    }

    void usageError(const QString& message) {
        Print(err_, r_.program + QStringLiteral(": ") + message);
        std::fflush(err_);
    }

    void failure(const QString& path, const QString& message) {
        ++failed_;
        Print(err_, r_.program + QStringLiteral(": ") + ExtractOutput::EscapedField(path) +
                        QStringLiteral(": ") + message);
    }

    void folderFailure(const QString& folder, int error) {
        // A folder that went away, or is no folder any more, changed under the run.
        if (error == ENOENT || error == ENOTDIR) {
            ++changed_;
            return;
        }
        failure(folder, QStringLiteral("cannot read the folder: ") + SystemReason(error));
    }

    // Whatever one file does, it is that file's failure: the run goes on with the next.
    void handleFileSafely(const WalkedFile& file) {
        if (output_.error() || (hooks_.stop && hooks_.stop())) return;
        try {
            handleFile(file);
        } catch (const std::bad_alloc&) {
            failure(file.path, QStringLiteral("not enough memory to read it"));
        }
    }

    // A file that is gone, or no longer a regular file, when it is read was changed, not failed.
    bool changedUnderTheRun(const WalkedFile& file) {
        if (SourceWalk::StillAFile(file)) return false;
        ++changed_;
        return true;
    }

    // The destination must be a folder the copies can be written into; it is created when missing. In a
    // dry run nothing is created, and a destination still to be made is empty.
    bool prepareDestination() {
        const QByteArray path = FileNameCodec::encode(r_.destination);
        struct stat st {};
        if (r_.dryRun) {
            if (::stat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                usageError(QStringLiteral("the destination is not a folder: ") + r_.destination);
                return false;
            }
        } else {
            int error = MakeFolders(path);
            if (error == 0 && ::access(path.constData(), W_OK | X_OK) != 0) error = errno;
            if (error != 0) {
                usageError(QStringLiteral("cannot save into the destination folder %1: %2")
                               .arg(r_.destination, SystemReason(error)));
                return false;
            }
        }
        EntryStat self;
        if (StatFolder(path, self)) destinationId_ = {self.device, self.inode};
        RememberSavedMedia(path, destination_, known_);
        // The destination is never walked, so the source itself cannot be it.
        EntryStat source;
        if (StatFolder(FileNameCodec::encode(r_.source), source) &&
            std::pair{source.device, source.inode} == destinationId_) {
            usageError(QStringLiteral("the destination is the source folder: ") + r_.destination);
            return false;
        }
        return true;
    }

    // Reads the cache entries of a folder once, on the machine's cores: the streams among them are joined
    // (the registry holds the folder's streams while its files are visited), and each entry's analysis
    // waits for its file.
    void readFolderEntries(const QString& openPrefix, int folderFd, const QStringList& names) {
        AssembledMedia::clear();
        entries_.clear();
        groupingFailed_.clear();
        groupingFailureTold_ = false;
        segmentNames_.clear();
        const ProbedRows rows{r_.boundSecs, r_.minimumSize};
        if (wanted_) {
            // A folder read again for a few files reads those alone, unless one of them may belong to a
            // stream: then every entry's facts are needed to join it.
            std::vector<QByteArray> few;
            for (const QString& name : names) {
                if (StreamAssembly::MayBeCacheEntry(name) && wanted_->contains(name))
                    few.push_back(FileNameCodec::encode(name));
            }
            std::vector<ProbedEntry> probes =
                ProbeFolderEntries(folderFd, openPrefix, few, std::vector<char>(few.size(), 1), {}, rows);
            const bool streamPiece = std::any_of(probes.begin(), probes.end(), [](const ProbedEntry& p) {
                return p.opened && (p.facts.kind != StreamAssembly::EntryFacts::Kind::Other ||
                                    ParseSliceAddress(p.facts.address).ranged);
            });
            if (!streamPiece) {
                entries_.take(std::move(probes), few);
                return;
            }
        }
        std::vector<QByteArray> entries;
        std::vector<char> analyse;
        for (const QString& name : names) {
            if (!StreamAssembly::MayBeCacheEntry(name)) continue;
            entries.push_back(FileNameCodec::encode(name));
            // Reading a folder again for a few files analyses those only.
            analyse.push_back(!wanted_ || wanted_->contains(name));
        }
        // Read ahead, when the walk lists what the read-ahead listed.
        std::optional<AheadFolder> ahead = std::move(ahead_);
        ahead_.reset();
        if (ahead && (ahead->folder.fd != folderFd || ahead->folder.prefix != openPrefix ||
                      ahead->folder.names != entries)) {
            ahead.reset();
            readAhead_.reset(); // the tree changed since: the walk reads for itself from here on
        }
        if (entries.empty()) return;
        std::vector<std::shared_ptr<const AssembledStream>> streams;
        try {
            std::vector<ProbedEntry> probes =
                ahead ? std::move(ahead->probes)
                      : ProbeFolderEntries(folderFd, openPrefix, entries, analyse, {}, rows);
            if (r_.quietSecs >= 0) rememberSegmentNames(probes, entries);
            streams = entries_.take(std::move(probes), entries);
        } catch (const std::bad_alloc&) {
            // The folder's cache entries are its failure (one, told with its first entry); its other files
            // and the other folders are saved.
            AssembledMedia::clear();
            entries_.clear();
            groupingFailed_ = openPrefix;
            return;
        }
        if (!wanted_) return;
        // A stream is read again when any of its pieces changed: it is saved with its main file.
        for (const auto& stream : streams) {
            const QStringList& pieces = stream->layout.pieces;
            for (const QString& piece : pieces) {
                if (!wanted_->contains(piece.mid(piece.lastIndexOf(u'/') + 1))) continue;
                wantedMains_.insert(pieces.first().mid(pieces.first().lastIndexOf(u'/') + 1));
                break;
            }
        }
    }

    // Whether the file is a cache entry of a folder whose streams could not be joined (told once).
    bool inFailedGrouping(const WalkedFile& file) {
        if (groupingFailed_.isEmpty() || !StreamAssembly::MayBeCacheEntry(file.name) ||
            file.openPath.size() != groupingFailed_.size() + file.name.size() ||
            !file.openPath.startsWith(groupingFailed_))
            return false;
        if (!groupingFailureTold_) {
            groupingFailureTold_ = true;
            failure(file.path.left(file.path.size() - file.name.size()),
                    QStringLiteral(
                        "not enough memory to join the streams of its cache entries; they are not saved"));
        }
        return true;
    }

    // The analysis of the file made when its folder was read, if it still holds: not for a stream's main
    // file (it reads as the stream now), nor for a file replaced since.
    const ContentAnalysis* preparedAnalysis(const WalkedFile& file) {
        const ProbedEntry* probe = entries_.find(file.name);
        if (!probe || !probe->analysed || probe->stat.device != file.stat.device ||
            probe->stat.inode != file.stat.inode || AssembledMedia::find(file.openPath))
            return nullptr;
        return &probe->analysis;
    }

    void handleFile(const WalkedFile& file) {
        const EntryStat& st = file.stat;
        // A Chromium sparse entry's ranges are read with its "_0".
        if (IsSparseRangesPiece(file.path.left(file.path.size() - file.name.size()), file.name)) return;
        if (inFailedGrouping(file)) return;
        // The pieces of a stream are saved with its main file, as one file.
        // A cache entry is as large as its medium (a sparse entry's ranges, an entry's body), as in the
        // window.
        qint64 listedSize = st.size;
        if (const ProbedEntry* probe = entries_.find(file.name);
            probe && probe->stat.device == st.device && probe->stat.inode == st.inode)
            listedSize = ListedSize(*probe);
        if (StreamAssembly::MayBeCacheEntry(file.name)) {
            if (AssembledMedia::isPiece(file.openPath)) return;
            if (const auto stream = AssembledMedia::find(file.openPath); stream && !stream->layout.encrypted)
                listedSize = stream->layout.prefixSize();
        }
        if (st.modifiedSecs < r_.boundSecs || listedSize < r_.minimumSize) {
            ++skipped_;
            return;
        }
        // One reader for the recognition and the comparison with media saved before, unless the folder's
        // reading analysed the file already.
        const ContentAnalysis* prepared = preparedAnalysis(file);
        std::optional<ContentReader> reader;
        ContentAnalysis analysed;
        if (!prepared) {
            reader.emplace(file.openPath);
            analysed = AnalyseContent(*reader, file.openPath);
            prepared = &analysed;
        }
        const RecognisedContent& content = prepared->content;
        if (!prepared->failure.isEmpty()) {
            if (!changedUnderTheRun(file))
                failure(file.path, QStringLiteral("cannot read: ") + prepared->failureReason);
            return;
        }
        if (content.medium.encrypted) {
            ++encrypted_;
            return;
        }
        if (content.type.isEmpty() && changedUnderTheRun(file)) return;
        if (content.type.isEmpty() || (!r_.types.isEmpty() && !r_.types.contains(content.type))) {
            ++skipped_;
            return;
        }
        if (!content.entry.isEntry() && LooksLikeDamagedFirefoxEntry(file.path, file.openPath)) {
            // While watching, an entry written moments ago is most likely still being written.
            if (r_.quietSecs >= 0 && std::time(nullptr) - st.modifiedSecs <= r_.quietSecs + 1) return;
            failure(file.path,
                    QStringLiteral("a damaged cache entry (its records cannot be read); not saved"));
            return;
        }
        // A medium kept only in part is never saved under the whole one's name.
        if (!content.whole && !PartOfMediumCanBeSaved(content)) {
            ++unsaveablePartial_; // --partial would not save it either
            return;
        }
        if (!content.whole && !r_.partial) {
            ++partial_;
            return;
        }
        if (deferredWhileChanging(file, content)) return;
        // Once per medium: one identical to a medium saved before, in this run or earlier, is not saved.
        if (const int same = known_.find(file.path, content.size, IdenticalMedia::Kind::Medium,
                                         reader ? &*reader : nullptr, prepared->print);
            same >= 0) {
            ++(known_.kind(same) == IdenticalMedia::Kind::PlainFile ? alreadySaved_ : duplicates_);
            return;
        }
        QString proposed = PreparedMediaName(*prepared, file.name);
        if (!IsPlainFileName(proposed)) proposed = SanitizedName(file.name, NameOrigin::OnDisk);
        if (!content.whole) proposed = PartialMediumName(proposed);
        qint64 size = content.entry.isEntry() ? content.size : st.size;
        // The tag gets the proposed name's artist and title, without the number a taken name added, and
        // is written into the copy before the copy has its name.
        CopyFinisher writeTag;
        const bool tagged = r_.writeTags && SplitFileName(proposed).extension == QStringLiteral("mp3");
        if (tagged) {
            writeTag = [this, &proposed](int fd) { return WriteTagFromNameInto(tag_, fd, proposed); };
        }

        QString saved;
        // Numbers below the one after the last taken or given for this name are all taken: the search
        // starts there, so that many media of one name cost one look each.
        int& first = firstFreeNumber_[proposed];
        for (int n = std::max(first, 1); n <= kMaxNumber && saved.isEmpty(); ++n) {
            const QString candidate = NumberedName(proposed, n);
            if (r_.dryRun) {
                // The dry run names what the real run saves, and fails where it would.
                if (FileNameCodec::encode(candidate).size() > kMaxNameBytes) {
                    failure(file.path, QStringLiteral("cannot save as \"%1\": %2")
                                           .arg(candidate, SystemReason(ENAMETOOLONG)));
                    return;
                }
                if (!planned_.contains(candidate) && !Exists(destination_ + candidate)) saved = candidate;
            } else {
                const ContentCopyResult result =
                    CopyContentFile(file.openPath, destination_ + candidate, ExistingTarget::Keep, {},
                                    writeTag, content.whole ? MediumPart::Whole : MediumPart::UpToFirstGap);
                if (result.status != ContentCopyResult::Status::TargetExists && !result.copied()) {
                    if ((result.problem == ContentCopyResult::Problem::NotAFile ||
                         result.errorNumber == ENOENT) &&
                        changedUnderTheRun(file))
                        return;
                    failure(file.path,
                            QStringLiteral("cannot save as \"%1\": %2").arg(candidate, CopyProblem(result)));
                    return;
                }
                if (result.copied()) {
                    saved = candidate;
                    size = result.size;
                }
            }
            first = n + 1;
        }
        if (saved.isEmpty()) {
            failure(file.path,
                    QStringLiteral("cannot save: every numbered form of \"%1\" is taken").arg(proposed));
            return;
        }
        // A dry run's copy would get the tag as well.
        if (r_.dryRun && tagged) size += TaggedCopyGrowth(tag_, file.openPath, proposed);
        if (r_.dryRun) planned_.insert(saved);
        // A watch outlives the cache's files (dropped, renamed, evicted): the copy, when it holds just the
        // medium's bytes, is what a later medium is compared with.
        if (r_.quietSecs >= 0 && !tagged && !r_.dryRun)
            known_.add(destination_ + saved, size, IdenticalMedia::Kind::PlainFile);
        else
            known_.add(file.path, content.size);
        ++saved_;
        output_.medium({content.type, size, saved, file.path, content.address, ContentExtent(content),
                        prepared->facts.durationSeconds, prepared->site});
        if (hooks_.saved && !r_.dryRun) hooks_.saved(file.path, destination_ + saved, content.whole);
    }

    // The address a numbered join of each segment would be named after (the grouping takes the facts).
    void rememberSegmentNames(const std::vector<ProbedEntry>& probes, const std::vector<QByteArray>& names) {
        using Kind = StreamAssembly::EntryFacts::Kind;
        for (size_t i = 0; i < probes.size() && i < names.size(); ++i) {
            const ProbedEntry& p = probes[i];
            if (!p.opened || (p.facts.kind != Kind::Transport && p.facts.kind != Kind::Fragment)) continue;
            const NumberedAddress numbered = ParseNumberedAddress(p.facts.address);
            if (numbered.number >= 0)
                segmentNames_.insert(FileNameCodec::decode(names[i]), CommonSegmentAddress(numbered.key));
        }
    }

    static QString NameOf(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

    // Whether more pieces may still join the medium: a segment alone, segments joined by their numbers
    // alone (no playlist or manifest says where they end), slices of a resource of unknown size.
    bool moreMayFollow(const WalkedFile& file, const MediumLayout& medium) {
        using Kind = StreamAssembly::EntryFacts::Kind;
        if (medium.joinedPieces == 0) {
            const ProbedEntry* probe = entries_.find(file.name);
            return probe && probe->opened &&
                   (probe->facts.kind == Kind::Transport || probe->facts.kind == Kind::Fragment ||
                    probe->facts.kind == Kind::Init);
        }
        if (medium.nameAddress.isEmpty()) return medium.totalSize < 0;
        // A numbered join is named after its segments' common address, a listed one after its list.
        for (qsizetype i = 1; i < medium.pieces.size(); ++i) {
            const auto common = segmentNames_.constFind(NameOf(medium.pieces[i]));
            if (common != segmentNames_.constEnd()) return *common == medium.nameAddress;
        }
        return false;
    }

    // While watching, a medium not known to be whole (a part, or pieces joined by their numbers alone,
    // which more may follow) is saved only once none of its files changed for the quiet time.
    bool deferredWhileChanging(const WalkedFile& file, const RecognisedContent& content) {
        if (r_.quietSecs < 0) return false;
        const MediumLayout& medium = content.medium;
        if (content.whole && !moreMayFollow(file, medium)) return false;
        // Times are whole seconds: the change may have been up to a second after the one written.
        const qint64 due = LastChangeSecs(medium, file.stat.modifiedSecs) + 1 + r_.quietSecs;
        if (std::time(nullptr) >= due) return false;
        if (hooks_.deferred)
            hooks_.deferred(file.path.left(file.path.size() - file.name.size()), file.rawName, due);
        return true;
    }

    static bool Exists(const QString& path) {
        struct stat st {};
        return ::lstat(FileNameCodec::encode(path).constData(), &st) == 0;
    }

    const ExtractRequest& r_;
    std::FILE* err_;
    // What reading the cache entries of the folder being walked found.
    FolderEntries entries_;
    // The entries of the folders the walk comes to next, read ahead (a whole tree's walk), and the folder
    // the walk took from it last, until its files are read.
    std::unique_ptr<EntryReadAhead> readAhead_;
    std::optional<AheadFolder> ahead_;
    QString groupingFailed_; // the open prefix of the folder whose streams could not be joined
    int linksOut_ = 0;       // links that lead out of the source, not followed
    bool groupingFailureTold_ = false;
    ExtractOutput output_;
    const QString destination_;
    std::pair<quint64, quint64> destinationId_{~quint64(0), ~quint64(0)};
    QSet<QString> planned_;
    QHash<QString, int> firstFreeNumber_;
    Id3v1Tag tag_;
    int saved_ = 0;
    int failed_ = 0;
    int skipped_ = 0;
    int changed_ = 0;
    int partial_ = 0;
    int unsaveablePartial_ = 0;
    int encrypted_ = 0;
    int alreadySaved_ = 0;
    int duplicates_ = 0;
    IdenticalMedia known_;
    ExtractionHooks hooks_;
    const QSet<QString>* wanted_ = nullptr; // the files read again, while a folder is read for them
    QSet<QString> wantedMains_;             // the streams they are pieces of
    QHash<QString, QString>
        segmentNames_; // watching: the folder's numbered segments and their common address
};

int RunExtraction(const ExtractRequest& request, std::FILE* out, std::FILE* err) {
    return Extraction(request, out, err).run();
}

ExtractionRun::ExtractionRun(const ExtractRequest& request, std::FILE* out, std::FILE* err,
                             ExtractionHooks hooks)
    : impl_(std::make_unique<Extraction>(request, out, err, std::move(hooks))) {}
ExtractionRun::~ExtractionRun() = default;
bool ExtractionRun::prepare() {
    return impl_->prepare();
}
void ExtractionRun::walkAll() {
    impl_->walkAll();
}
void ExtractionRun::readFolder(const QByteArray& folder, const QString& folderText,
                               const std::set<QByteArray>* names) {
    impl_->readFolder(folder, folderText, names);
}
std::pair<quint64, quint64> ExtractionRun::destinationId() const {
    return impl_->destinationId();
}
bool ExtractionRun::outputLost() const {
    return impl_->outputLost();
}
int ExtractionRun::finish() {
    return impl_->finish();
}
