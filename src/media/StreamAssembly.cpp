#include "media/StreamAssembly.h"

#include "media/DashManifest.h"
#include "media/FileContent.h"
#include "media/HlsPlaylist.h"
#include "media/MediaSignatures.h"
#include "media/Mp4Boxes.h"
#include "media/StreamAddress.h"

#include <QHash>

#include <algorithm>
#include <new>

namespace {

using StreamAssembly::EntryFacts;
using Kind = EntryFacts::Kind;

constexpr qint64 kProbeHead = 512;
constexpr qint64 kMostMissing = 1000000;

// One cache entry, as far as grouping needs it.
struct Probe : EntryFacts {
    explicit Probe(EntryFacts&& facts) : EntryFacts(std::move(facts)) {}
    bool claimed = false; // a piece of a stream found before
    bool isMain = false;  // the main file of a stream found before
    int joinedIn = 0;     // the last join that took it
};

// Every address that names a byte range says "range" or "bytes" (ParseSliceAddress); most say neither.
bool MayNameRange(const QString& address) {
    return address.contains(u"range") || address.contains(u"bytes");
}

bool HexName(QStringView name, bool upper) {
    return std::all_of(name.begin(), name.end(), [upper](QChar c) {
        return (c >= u'0' && c <= u'9') || (upper ? (c >= u'A' && c <= u'F') : (c >= u'a' && c <= u'f'));
    });
}

Kind KindOf(const ContentReader& reader, const QByteArray& head) {
    if (LooksLikeHlsPlaylist(head)) return Kind::Playlist;
    if (LooksLikeDashManifest(head)) return Kind::Manifest;
    if (!reader.medium().encoding.isEmpty()) return Kind::Other;
    if (!head.isEmpty() && uchar(head.at(0)) == kTransportSyncByte &&
        !RecogniseTransportStream(head).isEmpty())
        return Kind::Transport;
    if (LooksLikeMediaSegment(head)) return Kind::Fragment;
    if (LooksLikeIsoMedia(head) && reader.isWhole()) {
        const Mp4Outline outline =
            ReadMp4Outline(reader.size(), [&reader](qint64 offset, qint64 count, char* out) {
                return reader.readAt(offset, count, out);
            });
        if (outline.moov && !outline.samples && outline.complete) return Kind::Init;
    }
    return Kind::Other;
}

// A playlist's or manifest's text, read again when it is joined: only one is held at a time.
QByteArray ListText(const Probe& p) {
    try {
        return ContentReader(p.path).head(StreamAssembly::kMaxPlaylistSize);
    } catch (const std::bad_alloc&) {
        throw; // the folder's failure
    } catch (const std::exception&) {
        return {};
    }
}

// A stream being put together from pieces. Each cache entry is joined once at most: a list that names
// one again (a repeat, a loop, itself) is cut there, so a stream is never larger than the bytes of the
// entries it is read from.
class Join {
public:
    explicit Join(int serial) : serial_(serial) {}

    // The next piece back to back, or a missing one (null, or one whose bytes are not all stored as they
    // were sent): past a missing piece nothing more is placed, since where it would start is not known.
    // false when the piece was joined before: the list is cut there.
    bool append(Probe* p) {
        if (p && p->joinedIn == serial_) {
            miss(1);
            return false;
        }
        if (p) {
            p->joinedIn = serial_;
            members_.push_back(p);
        }
        if (!p || !p->layout.encoding.isEmpty() || !p->layout.whole() ||
            p->layout.prefixSize() != p->layout.storedSize()) {
            if (p) addFiles(*p);
            miss(1);
            return true;
        }
        addFiles(*p);
        ++layout_.joinedPieces;
        if (broken_) return true;
        for (const MediumExtent& e : p->layout.extents)
            layout_.extents.push_back({piece(*p, e.piece), end_ + e.offset, e.fileOffset, e.length});
        end_ += p->layout.prefixSize();
        return true;
    }
    // A slice, at its place in the resource.
    void place(Probe& p, qint64 shift) {
        p.joinedIn = serial_;
        members_.push_back(&p);
        addFiles(p);
        if (!p.layout.encoding.isEmpty() || p.layout.damaged || p.layout.endUnknown) {
            miss(1);
            return;
        }
        ++layout_.joinedPieces;
        for (const MediumExtent& e : p.layout.extents)
            layout_.extents.push_back({piece(p, e.piece), e.offset + shift, e.fileOffset, e.length});
    }
    void miss(qint64 count) {
        layout_.missingPieces = int(std::min(kMostMissing, layout_.missingPieces + count));
        broken_ = true;
    }
    const std::vector<Probe*>& members() const { return members_; }

    // The stream with main as its main file (one of its members), or null when none of its pieces is there.
    std::shared_ptr<const AssembledStream> finish(const Probe& main, qint64 totalSize,
                                                  const QString& nameAddress, bool placed) {
        if (layout_.joinedPieces == 0) return {};
        const int first = pieceOf(main.path);
        auto stream = std::make_shared<AssembledStream>();
        stream->layout = std::move(layout_);
        MediumLayout& l = stream->layout;
        // The main file is the first piece, wherever its bytes are.
        if (first != 0) {
            l.pieces.swapItemsAt(0, first);
            for (MediumExtent& e : l.extents)
                e.piece = e.piece == first ? 0 : e.piece == 0 ? first : e.piece;
        }
        if (placed) l.extents = PlaceRanges(std::move(l.extents));
        l.totalSize = placed ? totalSize : broken_ ? -1 : end_;
        l.nameAddress = nameAddress;
        return stream;
    }

private:
    int pieceOf(const QString& path) {
        const auto known = index_.constFind(path);
        if (known != index_.constEnd()) return *known;
        layout_.pieces << path;
        const int index = int(layout_.pieces.size()) - 1;
        index_.insert(path, index);
        return index;
    }
    int piece(const Probe& p, int own) { return pieceOf(p.layout.pieces.at(own)); }
    void addFiles(const Probe& p) {
        pieceOf(p.path);
        for (const QString& file : p.layout.pieces)
            pieceOf(file);
    }

    const int serial_;
    MediumLayout layout_;
    QHash<QString, int> index_;
    std::vector<Probe*> members_;
    qint64 end_ = 0;
    bool broken_ = false;
};

// An address within its cache partition: a page's player fetched nothing outside its own.
QString PartitionedKey(const QString& partition, const QString& address) {
    return partition.isEmpty() ? address : partition + u'\n' + address;
}

// The words of a file name (without its extension): its runs of digits and of letters, in lower case.
template <typename Visit> void ForEachNameWord(QStringView name, Visit visit) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) name = name.left(dot);
    for (qsizetype i = 0; i < name.size();) {
        const bool digit = name.at(i).isDigit();
        if (!digit && !name.at(i).isLetter()) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < name.size() && (digit ? name.at(j).isDigit() : name.at(j).isLetter()))
            ++j;
        visit(name.mid(i, j - i).toString().toLower());
        i = j;
    }
}

// The init segments of one address folder (within one partition), indexed by the words of their names.
struct FolderInits {
    // A word more inits share than this tells none of them apart ("init", "mp"): it is not looked up, so
    // that matching stays linear however many inits a folder holds.
    static constexpr size_t kMostSharing = 8;
    std::vector<Probe*> inits;
    QHash<QString, std::vector<int>> byWord;

    void add(Probe* init, QStringView name) {
        const int index = int(inits.size());
        inits.push_back(init);
        ForEachNameWord(name, [&](const QString& word) {
            std::vector<int>& holders = byWord[word];
            if (holders.size() <= kMostSharing && (holders.empty() || holders.back() != index))
                holders.push_back(index);
        });
    }

    // The init for the segments named so ("chunk-1-#.m4s"): the one whose name shares most words with
    // theirs ("init-1.mp4"), the first on a tie; the only one, or the first, when no word tells.
    Probe* bestFor(QStringView segmentName) const {
        if (inits.empty()) return nullptr;
        QHash<int, int> score;
        ForEachNameWord(segmentName, [&](const QString& word) {
            const auto at = byWord.constFind(word);
            if (at == byWord.constEnd() || at->size() > kMostSharing) return;
            for (const int index : *at)
                ++score[index];
        });
        int best = 0, bestScore = 0;
        for (auto it = score.cbegin(); it != score.cend(); ++it) {
            if (it.value() > bestScore || (it.value() == bestScore && it.key() < best)) {
                best = it.key();
                bestScore = it.value();
            }
        }
        return inits[size_t(best)];
    }
};

class Assembler {
public:
    explicit Assembler(std::vector<EntryFacts> entries) {
        probes_.reserve(entries.size());
        for (EntryFacts& facts : entries)
            probes_.emplace_back(std::move(facts));
        for (int i = 0; i < int(probes_.size()); ++i) {
            const Probe& p = probes_[size_t(i)];
            if (!p.address.isEmpty()) byAddress_.insert(PartitionedKey(p.partition, p.address), i);
        }
    }

    std::vector<std::shared_ptr<const AssembledStream>> run() {
        for (Probe& p : probes_) {
            if (p.kind == Kind::Playlist) joinPlaylist(p);
        }
        for (Probe& p : probes_) {
            if (p.kind == Kind::Manifest) joinManifest(p, ParseDashManifest(ListText(p), p.address));
        }
        joinSlices();
        joinNumbered();
        return std::move(out_);
    }

private:
    // The entry at that address in the list's partition.
    Probe* lookup(const Probe& list, const QString& address) {
        if (address.isEmpty()) return nullptr;
        const auto at = byAddress_.constFind(PartitionedKey(list.partition, address));
        return at == byAddress_.constEnd() ? nullptr : &probes_[size_t(*at)];
    }

    // Keeps the joined stream under its main file: the preferred one, else its first member that is no
    // other stream's main file (a file is the main file of one stream only). A stream whose members are
    // all other streams' main files is not kept: those streams list them.
    void keep(Join& join, Probe* preferred, qint64 totalSize, const QString& nameAddress, bool placed) {
        Probe* main = preferred && !preferred->isMain ? preferred : nullptr;
        for (size_t i = 0; !main && i < join.members().size(); ++i) {
            if (!join.members()[i]->isMain) main = join.members()[i];
        }
        if (!main) return;
        auto stream = join.finish(*main, totalSize, nameAddress, placed);
        if (!stream) return;
        main->isMain = true;
        for (Probe* p : join.members())
            p->claimed = true;
        out_.push_back(std::move(stream));
    }

    void joinPlaylist(Probe& playlist) {
        const QByteArray text = ListText(playlist);
        const HlsPlaylist list = ParseHlsPlaylist(text, playlist.address);
        if (!list.media) return;
        if (list.encrypted) {
            // Listed as what it is, and its segments stay as they are: they do not play without the key.
            auto stream = std::make_shared<AssembledStream>();
            stream->layout.pieces << playlist.path;
            stream->layout.encrypted = true;
            out_.push_back(std::move(stream));
            playlist.claimed = true;
            playlist.isMain = true;
            return;
        }
        Join join(++serial_);
        // The playlist itself is the main file; it is joined only if it names itself.
        if (!list.initAddress.isEmpty()) join.append(lookup(playlist, list.initAddress));
        ExpansionBudget budget;
        const HlsPlaylist read = ParseHlsPlaylist(
            text, playlist.address,
            [&](const QString& segment) { return join.append(lookup(playlist, segment)); }, &budget);
        if (read.truncated) join.miss(1);
        if (!join.members().empty()) keepWithList(join, playlist);
    }

    // A playlist's stream: the playlist is its main file, though no member.
    void keepWithList(Join& join, Probe& playlist) {
        if (playlist.isMain) return;
        auto stream = join.finish(playlist, -1, playlist.address, false);
        if (!stream) return;
        playlist.isMain = true;
        playlist.claimed = true;
        for (Probe* p : join.members())
            p->claimed = true;
        out_.push_back(std::move(stream));
    }

    void joinManifest(Probe& manifest, const DashManifest& parsed) {
        // One budget for all the representations of the manifest.
        ExpansionBudget budget;
        for (const DashRepresentation& r : parsed.representations) {
            if (budget.spent()) break;
            Join join(++serial_);
            Probe* init = r.initAddress.isEmpty() ? nullptr : lookup(manifest, r.initAddress);
            if (!r.initAddress.isEmpty()) join.append(init);
            bool present = false;
            const qint64 count = r.countKnown() ? r.count : DashManifest::kMaxSegments;
            for (qint64 k = 0; k < count; ++k) {
                const QString address = DashSegmentAddress(r, k, &budget);
                if (budget.spent()) {
                    join.miss(1); // cut where the budget ended
                    break;
                }
                Probe* p = lookup(manifest, address);
                // Without a count the stream ends where the cached segments stop.
                if (!p && !r.countKnown()) break;
                if (!join.append(p)) break;
                present = present || p != nullptr;
            }
            if (present) keep(join, init, -1, manifest.address, false);
        }
    }

    void joinSlices() {
        struct Group {
            std::vector<std::pair<SliceAddress, Probe*>> slices;
        };
        QHash<QString, Group> groups;
        std::vector<QString> order;
        for (Probe& p : probes_) {
            if (p.claimed || p.address.isEmpty() || p.kind == Kind::Playlist || p.kind == Kind::Manifest)
                continue;
            if (!MayNameRange(p.address)) continue;
            SliceAddress slice = ParseSliceAddress(p.address);
            if (!slice.ranged) continue;
            const QString key = PartitionedKey(p.partition, slice.key);
            auto& group = groups[key].slices;
            if (group.empty()) order.push_back(key);
            group.emplace_back(std::move(slice), &p);
        }
        for (const QString& key : order) {
            auto& group = groups[key].slices;
            std::stable_sort(group.begin(), group.end(),
                             [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
            Join join(++serial_);
            qint64 total = -1;
            for (auto& [slice, p] : group) {
                // A 206 answer already lies at its range's start; a 200 answer to a ranged address at 0.
                const bool placedByServer =
                    !p->layout.extents.empty() && p->layout.extents.front().offset > 0;
                join.place(*p, placedByServer ? 0 : slice.start);
                if (slice.total >= 0) total = std::max(total, slice.total);
                // Only a Content-Range's total is more than the slice itself.
                if (slice.total < 0 && p->layout.totalSize > p->layout.storedSize())
                    total = std::max(total, p->layout.totalSize);
            }
            keep(join, group.front().second, total, QString(), true);
        }
    }

    void joinNumbered() {
        struct Group {
            QString key; // without the partition
            std::vector<std::pair<qint64, Probe*>> segments;
        };
        QHash<QString, Group> groups;
        std::vector<QString> order;
        QHash<QString, FolderInits> initsByFolder;
        for (Probe& p : probes_) {
            if (p.claimed) continue;
            if (p.kind == Kind::Init) {
                const QString folder = Folder(p.address);
                initsByFolder[PartitionedKey(p.partition, folder)].add(&p, NameIn(p.address, folder));
            }
            if (p.kind != Kind::Transport && p.kind != Kind::Fragment) continue;
            NumberedAddress numbered = ParseNumberedAddress(p.address);
            if (numbered.number < 0) continue;
            const QString key = PartitionedKey(p.partition, numbered.key);
            Group& group = groups[key];
            if (group.segments.empty()) {
                order.push_back(key);
                group.key = std::move(numbered.key);
            }
            group.segments.emplace_back(numbered.number, &p);
        }
        for (const QString& key : order) {
            Group& g = groups[key];
            auto& group = g.segments;
            std::stable_sort(group.begin(), group.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            const Probe& first = *group.front().second;
            const bool fragments = first.kind == Kind::Fragment;
            Probe* init = nullptr;
            if (fragments) {
                const QString folder = Folder(g.key);
                const auto inits = initsByFolder.constFind(PartitionedKey(first.partition, folder));
                if (inits != initsByFolder.constEnd()) init = inits->bestFor(NameIn(g.key, folder));
            }
            if (fragments ? init == nullptr : group.size() < 2) continue;
            Join join(++serial_);
            // One init may begin several groups (video and audio beside one "init.mp4"): each gets it.
            if (init) join.append(init);
            qint64 previous = -1;
            for (auto& [number, p] : group) {
                if (number == previous || p->kind != first.kind) continue; // a repeat
                if (previous >= 0 && number > previous + 1)
                    join.miss(std::min(kMostMissing, number - previous - 1));
                join.append(p);
                previous = number;
            }
            keep(join, init ? init : group.front().second, -1, CommonSegmentAddress(g.key), false);
        }
    }

    static QString Folder(const QString& address) {
        const qsizetype question = address.indexOf(u'?');
        const QStringView path = question < 0 ? QStringView(address) : QStringView(address).left(question);
        return path.left(path.lastIndexOf(u'/') + 1).toString();
    }
    // The file name in an address (or a numbered key) whose folder is folder.
    static QStringView NameIn(const QString& address, const QString& folder) {
        QStringView name = QStringView(address).mid(folder.size());
        const qsizetype question = name.indexOf(u'?');
        return question < 0 ? name : name.left(question);
    }

    std::vector<Probe> probes_;
    QHash<QString, int> byAddress_;
    std::vector<std::shared_ptr<const AssembledStream>> out_;
    int serial_ = 0;
};

} // namespace

namespace StreamAssembly {

bool MayBeCacheEntry(const QString& fileName) {
    if (fileName.size() == 18 && fileName.endsWith(u"_0"))
        return HexName(QStringView(fileName).left(16), false);
    return fileName.size() == 40 && HexName(fileName, true);
}

EntryFacts FactsOf(const QString& path, const ContentReader& reader) {
    EntryFacts p;
    p.path = path;
    if (!reader.isOpen() || !reader.entry().isEntry()) return p;
    p.address = NormalizedAddress(reader.entry().address);
    if (p.address.isEmpty()) return p;
    p.partition = reader.entry().partition;
    p.layout = reader.medium();
    const QByteArray head = reader.head(kProbeHead);
    p.kind = KindOf(reader, head);
    return p;
}

std::vector<std::shared_ptr<const AssembledStream>> Assemble(std::vector<EntryFacts> entries) {
    // Nothing joins without a list, a segment or a slice (most folders of a cache).
    if (std::none_of(entries.begin(), entries.end(), [](const EntryFacts& e) {
            return e.kind != EntryFacts::Kind::Other || (!e.address.isEmpty() && MayNameRange(e.address));
        }))
        return {};
    return Assembler(std::move(entries)).run();
}

} // namespace StreamAssembly
