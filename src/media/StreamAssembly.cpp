#include "media/StreamAssembly.h"

#include "media/DashManifest.h"
#include "media/FileContent.h"
#include "media/HlsPlaylist.h"
#include "media/MediaSignatures.h"
#include "media/Mp4Boxes.h"
#include "media/StreamAddress.h"

#include <QHash>

#include <algorithm>

namespace {

using StreamAssembly::EntryFacts;
using Kind = EntryFacts::Kind;

constexpr qint64 kProbeHead = 512;
constexpr qint64 kMostMissing = 1000000;

// One cache entry, as far as grouping needs it.
struct Probe : EntryFacts {
    explicit Probe(EntryFacts&& facts) : EntryFacts(std::move(facts)) {}
    bool claimed = false; // a piece of a stream found before
};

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
    } catch (const std::exception&) {
        return {};
    }
}

// A stream being put together from pieces.
class Join {
public:
    explicit Join(const QString& mainPath) { pieceOf(mainPath); }

    // The next piece back to back, or a missing one (null, or one whose bytes are not all stored as they
    // were sent): past a missing piece nothing more is placed, since where it would start is not known.
    void append(const Probe* p) {
        if (!p || !p->layout.encoding.isEmpty() || !p->layout.whole() ||
            p->layout.prefixSize() != p->layout.storedSize()) {
            if (p) addFiles(*p);
            miss(1);
            return;
        }
        addFiles(*p);
        ++layout_.joinedPieces;
        if (broken_) return;
        for (const MediumExtent& e : p->layout.extents)
            layout_.extents.push_back({piece(*p, e.piece), end_ + e.offset, e.fileOffset, e.length});
        end_ += p->layout.prefixSize();
    }
    // A slice, at its place in the resource.
    void place(const Probe& p, qint64 shift) {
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

    // The stream, or null when none of its pieces is there.
    std::shared_ptr<const AssembledStream> finish(qint64 totalSize, const QString& nameAddress, bool placed) {
        if (layout_.joinedPieces == 0) return {};
        auto stream = std::make_shared<AssembledStream>();
        stream->layout = std::move(layout_);
        MediumLayout& l = stream->layout;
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

    MediumLayout layout_;
    QHash<QString, int> index_;
    qint64 end_ = 0;
    bool broken_ = false;
};

class Assembler {
public:
    explicit Assembler(std::vector<EntryFacts> entries) {
        probes_.reserve(entries.size());
        for (EntryFacts& facts : entries)
            probes_.emplace_back(std::move(facts));
        for (int i = 0; i < int(probes_.size()); ++i) {
            if (!probes_[size_t(i)].address.isEmpty()) byAddress_.insert(probes_[size_t(i)].address, i);
        }
    }

    std::vector<std::shared_ptr<const AssembledStream>> run() {
        for (Probe& p : probes_) {
            if (p.kind == Kind::Playlist) joinPlaylist(p, ParseHlsPlaylist(ListText(p), p.address));
        }
        for (Probe& p : probes_) {
            if (p.kind == Kind::Manifest) joinManifest(p, ParseDashManifest(ListText(p), p.address));
        }
        joinSlices();
        joinNumbered();
        return std::move(out_);
    }

private:
    Probe* lookup(const QString& address) {
        if (address.isEmpty()) return nullptr;
        const auto at = byAddress_.constFind(address);
        return at == byAddress_.constEnd() ? nullptr : &probes_[size_t(*at)];
    }

    void keep(std::shared_ptr<const AssembledStream> stream, const std::vector<Probe*>& members) {
        if (!stream) return;
        for (Probe* p : members)
            p->claimed = true;
        out_.push_back(std::move(stream));
    }

    void joinPlaylist(Probe& playlist, const HlsPlaylist& list) {
        if (!list.media) return;
        if (list.encrypted) {
            // Listed as what it is, and its segments stay as they are: they do not play without the key.
            auto stream = std::make_shared<AssembledStream>();
            stream->layout.pieces << playlist.path;
            stream->layout.encrypted = true;
            out_.push_back(std::move(stream));
            playlist.claimed = true;
            return;
        }
        Join join(playlist.path);
        std::vector<Probe*> members{&playlist};
        if (!list.initAddress.isEmpty()) addMember(join, members, lookup(list.initAddress));
        for (const QString& segment : list.segments)
            addMember(join, members, lookup(segment));
        if (list.truncated) join.miss(1);
        keep(join.finish(-1, playlist.address, false), members);
    }

    void addMember(Join& join, std::vector<Probe*>& members, Probe* p) {
        join.append(p);
        if (p) members.push_back(p);
    }

    void joinManifest(Probe& manifest, const DashManifest& parsed) {
        for (const DashRepresentation& r : parsed.representations) {
            Probe* init = lookup(r.initAddress);
            std::vector<Probe*> segments;
            if (r.countKnown) {
                for (const QString& address : r.segments)
                    segments.push_back(lookup(address));
            } else {
                for (qint64 k = 0; k < DashManifest::kMaxSegments; ++k) {
                    Probe* p = lookup(DashSegmentAddress(r, k));
                    if (!p) break;
                    segments.push_back(p);
                }
            }
            const auto present = std::find_if(segments.begin(), segments.end(), [](Probe* p) { return p; });
            if (present == segments.end()) continue;
            Probe* main = init ? init : *present;
            Join join(main->path);
            std::vector<Probe*> members;
            if (!r.initAddress.isEmpty()) addMember(join, members, init);
            for (Probe* p : segments)
                addMember(join, members, p);
            keep(join.finish(-1, manifest.address, false), members);
        }
    }

    void joinSlices() {
        QHash<QString, std::vector<std::pair<SliceAddress, Probe*>>> groups;
        std::vector<QString> order;
        for (Probe& p : probes_) {
            if (p.claimed || p.address.isEmpty() || p.kind == Kind::Playlist || p.kind == Kind::Manifest)
                continue;
            SliceAddress slice = ParseSliceAddress(p.address);
            if (!slice.ranged) continue;
            auto& group = groups[slice.key];
            if (group.empty()) order.push_back(slice.key);
            group.emplace_back(std::move(slice), &p);
        }
        for (const QString& key : order) {
            auto& group = groups[key];
            std::stable_sort(group.begin(), group.end(),
                             [](const auto& a, const auto& b) { return a.first.start < b.first.start; });
            Join join(group.front().second->path);
            std::vector<Probe*> members;
            qint64 total = -1;
            for (auto& [slice, p] : group) {
                // A 206 answer already lies at its range's start; a 200 answer to a ranged address at 0.
                const bool placedByServer =
                    !p->layout.extents.empty() && p->layout.extents.front().offset > 0;
                join.place(*p, placedByServer ? 0 : slice.start);
                members.push_back(p);
                if (slice.total >= 0) total = std::max(total, slice.total);
                // Only a Content-Range's total is more than the slice itself.
                if (slice.total < 0 && p->layout.totalSize > p->layout.storedSize())
                    total = std::max(total, p->layout.totalSize);
            }
            keep(join.finish(total, QString(), true), members);
        }
    }

    void joinNumbered() {
        QHash<QString, std::vector<std::pair<qint64, Probe*>>> groups;
        std::vector<QString> order;
        QHash<QString, std::vector<Probe*>> initsByFolder;
        for (Probe& p : probes_) {
            if (p.claimed) continue;
            if (p.kind == Kind::Init) initsByFolder[Folder(p.address)].push_back(&p);
            if (p.kind != Kind::Transport && p.kind != Kind::Fragment) continue;
            const NumberedAddress numbered = ParseNumberedAddress(p.address);
            if (numbered.number < 0) continue;
            auto& group = groups[numbered.key];
            if (group.empty()) order.push_back(numbered.key);
            group.emplace_back(numbered.number, &p);
        }
        for (const QString& key : order) {
            auto& group = groups[key];
            std::stable_sort(group.begin(), group.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            const bool fragments = group.front().second->kind == Kind::Fragment;
            Probe* init = fragments ? InitFor(key, initsByFolder.value(Folder(key))) : nullptr;
            if (fragments ? init == nullptr : group.size() < 2) continue;
            Join join(init ? init->path : group.front().second->path);
            std::vector<Probe*> members;
            if (init) addMember(join, members, init);
            qint64 previous = -1;
            for (auto& [number, p] : group) {
                if (number == previous || p->kind != group.front().second->kind) continue; // a repeat
                if (previous >= 0 && number > previous + 1)
                    join.miss(std::min(kMostMissing, number - previous - 1));
                addMember(join, members, p);
                previous = number;
            }
            keep(join.finish(-1, CommonSegmentAddress(key), false), members);
        }
    }

    static QString Folder(const QString& address) {
        const qsizetype question = address.indexOf(u'?');
        const QStringView path = question < 0 ? QStringView(address) : QStringView(address).left(question);
        return path.left(path.lastIndexOf(u'/') + 1).toString();
    }

    // The init segment beside the segments: the only one in their folder, or the one whose name shares
    // most numbers with theirs ("init-1.mp4" for "chunk-1-#.m4s").
    static Probe* InitFor(const QString& key, const std::vector<Probe*>& inits) {
        Probe* best = nullptr;
        int bestScore = -1;
        const QString name = key.mid(key.lastIndexOf(u'/') + 1);
        for (Probe* init : inits) {
            int score = 0;
            const QString initName = init->address.mid(init->address.lastIndexOf(u'/') + 1);
            for (qsizetype i = 0; i < initName.size();) {
                if (!initName.at(i).isDigit()) {
                    ++i;
                    continue;
                }
                qsizetype j = i;
                while (j < initName.size() && initName.at(j).isDigit())
                    ++j;
                if (name.contains(initName.mid(i, j - i))) ++score;
                i = j;
            }
            if (score > bestScore) {
                best = init;
                bestScore = score;
            }
        }
        return best;
    }

    std::vector<Probe> probes_;
    QHash<QString, int> byAddress_;
    std::vector<std::shared_ptr<const AssembledStream>> out_;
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
    p.layout = reader.medium();
    const QByteArray head = reader.head(kProbeHead);
    p.kind = KindOf(reader, head);
    return p;
}

std::vector<std::shared_ptr<const AssembledStream>> Assemble(std::vector<EntryFacts> entries) {
    return Assembler(std::move(entries)).run();
}

} // namespace StreamAssembly
