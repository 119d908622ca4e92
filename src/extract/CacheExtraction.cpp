#include "extract/CacheExtraction.h"

#include "base/FileContent.h"
#include "base/FileHead.h"
#include "base/FileNameCodec.h"
#include "base/FileNames.h"
#include "base/Id3v1Tag.h"
#include "base/IdenticalMedia.h"
#include "base/ProposedName.h"
#include "base/SparseEntry.h"
#include "base/TagFromName.h"
#include "extract/ExtractOptions.h"
#include "platform/ContentCopy.h"
#include "platform/FolderListing.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kBadUsage = 2;
// Far more than any cache holds under one name; past it the medium counts as not saved.
constexpr int kMaxNumber = 100000;

// "name.ext" with n > 1 gives "name (n).ext"; a name without extension, or a hidden one without
// another dot, gets the number at its end.
QString NumberedName(const QString& name, int n) {
    if (n <= 1) return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    if (dot <= 0) return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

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

class Extraction final {
public:
    Extraction(const ExtractRequest& request, std::FILE* out, std::FILE* err)
        : r_(request), out_(out), err_(err), destination_(WithTrailingBackslash(request.destination)) {}

    int run() {
        if (!prepareDestination()) return kBadUsage;
        walk(FileNameCodec::encode(r_.source), WithTrailingBackslash(r_.source));
        if (alreadySaved_ + duplicates_ > 0)
            Print(out_, QStringLiteral("%1 already in the destination, %2 the same as a medium saved above (not saved again)")
                            .arg(alreadySaved_)
                            .arg(duplicates_));
        if (partial_ > 0)
            Print(out_, QStringLiteral("%1 partial media left out (--partial saves their first part)").arg(partial_));
        const QString saved =
            r_.dryRun ? QStringLiteral("%1 to save (dry run: nothing written)") : QStringLiteral("%1 saved");
        Print(out_, saved.arg(saved_) +
                        QStringLiteral(", %1 failed, %2 skipped (not recognised or left out by the options)")
                            .arg(failed_)
                            .arg(skipped_));
        std::fflush(out_);
        std::fflush(err_);
        return failed_ == 0 ? 0 : 1;
    }

private:
    struct Found {
        QByteArray name;
        EntryStat stat;
    };

    void usageError(const QString& message) {
        Print(err_, r_.program + QStringLiteral(": ") + message);
        std::fflush(err_);
    }

    void failure(const QString& path, const QString& message) {
        ++failed_;
        Print(err_, r_.program + QStringLiteral(": ") + path + QStringLiteral(": ") + message);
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

    void walk(const QByteArray& folder, const QString& folderText) {
        EntryStat self;
        if (StatFolder(folder, self)) {
            const std::pair<quint64, quint64> id{self.device, self.inode};
            // The destination holds the copies, and a folder reached again through a link is walked once.
            if (id == destinationId_ || !walked_.insert(id).second) return;
        }
        std::vector<Found> files;
        std::vector<QByteArray> folders;
        {
            FolderListing listing(folder);
            const int openError = errno;
            if (!listing.isOpen()) {
                failure(folderText, QStringLiteral("cannot read the folder: ") + SystemReason(openError));
                return;
            }
            while (listing.next()) {
                Found found{QByteArray(listing.name(), listing.nameLength()), {}};
                if (!listing.stat(found.stat)) continue; // vanished since it was listed
                if (found.stat.isFolder) {
                    folders.push_back(found.name);
                } else if (found.stat.isRegularFile) {
                    files.push_back(std::move(found));
                }
            }
        }
        // Sorted, so that runs over the same cache number taken names the same way.
        std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
        std::sort(folders.begin(), folders.end());
        for (const Found& file : files) {
            const QString name = FileNameCodec::decode(file.name.constData(), file.name.size());
            if (IsSparseRangesPiece(folderText, name)) continue; // read with its "_0"
            handleFile(folderText + name, name, file.stat);
        }
        for (const QByteArray& name : folders) {
            walk(folder + '/' + name,
                 folderText + FileNameCodec::decode(name.constData(), name.size()) + u'/');
        }
    }

    void handleFile(const QString& path, const QString& fileName, const EntryStat& st) {
        if (st.modifiedSecs < r_.boundSecs || st.size < r_.minimumSize) {
            ++skipped_;
            return;
        }
        RecognisedContent content;
        try {
            content = RecogniseContent(path);
        } catch (const FileReadError& error) {
            failure(path, QStringLiteral("cannot read: ") + error.reason());
            return;
        }
        if (content.type.isEmpty() || (!r_.types.isEmpty() && !r_.types.contains(content.type))) {
            ++skipped_;
            return;
        }
        // A medium kept only in part is never saved under the whole one's name.
        if (!content.whole && (!r_.partial || !PartOfMediumCanBeSaved(content))) {
            ++partial_;
            return;
        }
        // Once per medium: one identical to a medium saved before, in this run or earlier, is not saved.
        if (const int same = known_.find(path, content.size); same >= 0) {
            ++(known_.kind(same) == IdenticalMedia::Kind::PlainFile ? alreadySaved_ : duplicates_);
            return;
        }
        QString proposed = ProposedMediaName(tag_, path, fileName, content);
        if (!IsPlainFileName(proposed)) proposed = fileName;
        if (!content.whole) proposed = PartialMediumName(proposed);
        const qint64 size = content.entry.isEntry() ? content.size : st.size;

        QString saved;
        // Numbers below the one after the last taken or given for this name are all taken: the search
        // starts there, so that many media of one name cost one look each.
        int& first = firstFreeNumber_[proposed];
        for (int n = std::max(first, 1); n <= kMaxNumber && saved.isEmpty(); ++n) {
            const QString candidate = NumberedName(proposed, n);
            if (r_.dryRun) {
                if (!planned_.contains(candidate) && !Exists(destination_ + candidate)) saved = candidate;
            } else {
                const ContentCopyResult result =
                    CopyContentFile(path, destination_ + candidate, ExistingTarget::Keep, {},
                                    content.whole ? MediumPart::Whole : MediumPart::UpToFirstGap);
                if (result.status != ContentCopyResult::Status::TargetExists && !result.copied()) {
                    failure(path,
                            QStringLiteral("cannot save as \"%1\": %2").arg(candidate, CopyProblem(result)));
                    return;
                }
                if (result.copied()) saved = candidate;
            }
            first = n + 1;
        }
        if (saved.isEmpty()) {
            failure(path,
                    QStringLiteral("cannot save: every numbered form of \"%1\" is taken").arg(proposed));
            return;
        }
        if (r_.dryRun) planned_.insert(saved);
        known_.add(path, content.size);
        // The tag gets the proposed name's artist and title, without the number a taken name added.
        if (!r_.dryRun && r_.writeTags && SplitFileName(saved).extension == QStringLiteral("mp3"))
            WriteTagFromName(tag_, destination_ + saved, proposed);
        ++saved_;
        Print(out_, content.type + u'\t' + QString::number(size) + u'\t' + saved + u'\t' + path);
    }

    static bool Exists(const QString& path) {
        struct stat st {};
        return ::lstat(FileNameCodec::encode(path).constData(), &st) == 0;
    }

    const ExtractRequest& r_;
    std::FILE* out_;
    std::FILE* err_;
    const QString destination_;
    std::pair<quint64, quint64> destinationId_{~quint64(0), ~quint64(0)};
    std::set<std::pair<quint64, quint64>> walked_;
    QSet<QString> planned_;
    QHash<QString, int> firstFreeNumber_;
    Id3v1Tag tag_;
    int saved_ = 0;
    int failed_ = 0;
    int skipped_ = 0;
    int partial_ = 0;
    int alreadySaved_ = 0;
    int duplicates_ = 0;
    IdenticalMedia known_;
};

} // namespace

int RunExtraction(const ExtractRequest& request, std::FILE* out, std::FILE* err) {
    return Extraction(request, out, err).run();
}
