/*
 * Matches a medium against earlier ones of identical content. find takes the candidates of the
 * same size, compares quick prints of the first and last 4 KiB, and computes SHA-256 digests only
 * when those prints do not tell them apart. The medium looked for is kept in pending_ with
 * whatever print and digest were computed. A call to add right after, with the same path, size and
 * kind, takes that record over so nothing is read again.
 */
#include "media/IdenticalMedia.h"

#include "media/FileContent.h"

#include <QCryptographicHash>
#include <QFile>

#include <functional>

namespace {
constexpr qint64 kBlock = qint64(1) << 20;

// Reads from offset 0 in 1 MiB blocks; 2.5 MiB takes blocks of 1, 1 and 0.5 MiB. Any failed read
// gives an empty digest.
QByteArray MediumDigest(const ContentReader& content, qint64 size) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block;
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min(kBlock, size - done);
        block.resize(n);
        if (!content.readAt(done, n, block.data())) return {};
        hash.addData(block);
        done += n;
    }
    return hash.result();
}

// A hash of the first and the last 4 KiB: the bytes the content reader keeps of an open file, so that
// printing a medium already open costs no reading. false when they cannot be read.
constexpr qint64 kEnds = 4096;
using ReadAt = std::function<bool(qint64 offset, qint64 count, char* out)>;
bool EndsPrint(qint64 size, const ReadAt& read, size_t& print) {
    // The tail never overlaps the head. For 6000 bytes, head is 4096 and tail is 1904; at 4096
    // bytes or fewer, tail is 0.
    const qint64 head = std::min(size, kEnds);
    const qint64 tail = std::min(kEnds, size - head);
    QByteArray ends(head + tail, Qt::Uninitialized);
    if ((head > 0 && !read(0, head, ends.data())) || (tail > 0 && !read(size - tail, tail, ends.data() + head)))
        return false;
    print = qHashBits(ends.constData(), size_t(ends.size()), 0);
    return true;
}

QByteArray FileDigest(const QString& path, qint64 size) {
    QFile file(path);
    // A file whose size no longer matches the recorded one counts as unreadable.
    if (!file.open(QIODevice::ReadOnly) || file.size() != size) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return hash.result();
}
} // namespace

QByteArray IdenticalMedia::digestOf(Known& known, const ContentReader* open) {
    // The digest is computed only once per record and cached in known.digest.
    if (known.digest.isEmpty()) {
        if (known.kind == Kind::PlainFile) {
            known.digest = FileDigest(known.path, known.size);
        } else {
            known.digest = open ? MediumDigest(*open, known.size) : MediumDigest(ContentReader(known.path), known.size);
        }
        // Unreadable content is like no other.
        if (known.digest.isEmpty()) known.digest = "unreadable:" + known.path.toUtf8();
    }
    return known.digest;
}

void IdenticalMedia::printOf(Known& known, const ContentReader* open) {
    // The print is computed only from the Unknown state.
    if (known.print != Known::Print::Unknown) return;
    bool readable = false;
    if (known.kind == Kind::PlainFile) {
        QFile file(known.path);
        readable = file.open(QIODevice::ReadOnly) && file.size() == known.size &&
                   EndsPrint(known.size, [&file](qint64 offset, qint64 count, char* out) {
                       return file.seek(offset) && file.read(out, count) == count;
                   }, known.quick);
    } else {
        const std::optional<size_t> print = open ? PrintOf(*open, known.size) : PrintOf(ContentReader(known.path), known.size);
        readable = print.has_value();
        if (print) known.quick = *print;
    }
    known.print = readable ? Known::Print::Readable : Known::Print::Unreadable;
}

bool IdenticalMedia::mayBeSame(Known& a, Known& b) {
    printOf(a);
    printOf(b);
    // Unreadable content is told apart by its digest below.
    if (a.print != Known::Print::Readable || b.print != Known::Print::Readable) return true;
    return a.quick == b.quick;
}

std::optional<size_t> IdenticalMedia::PrintOf(const ContentReader& content, qint64 size) {
    size_t print = 0;
    const bool readable = EndsPrint(size, [&content](qint64 offset, qint64 count, char* out) {
        return content.readAt(offset, count, out);
    }, print);
    return readable ? std::optional<size_t>(print) : std::nullopt;
}

int IdenticalMedia::find(const QString& path, qint64 size, Kind kind, const ContentReader* open,
                         std::optional<size_t> print) {
    const auto same = bySize_.constFind(size);
    // Resets pending_ with an empty digest, so nothing from an earlier lookup carries over.
    pending_ = {path, size, kind, {}};
    if (print) {
        pending_.print = Known::Print::Readable;
        pending_.quick = *print;
    }
    // A reader is used only for a Medium; one passed with a PlainFile is ignored.
    const ContentReader* reader = kind == Kind::Medium ? open : nullptr;
    // Printed at once when the medium is open: a later medium of its size then needs not open it again.
    if (reader) printOf(pending_, reader);
    if (same == bySize_.constEnd()) return -1;
    for (const int index : *same) {
        Known& known = known_[size_t(index)];
        if (!mayBeSame(known, pending_)) continue;
        // pending_'s digest is cached on the first comparison and reused for the remaining
        // candidates of this size.
        if (digestOf(known) == digestOf(pending_, reader)) return index;
    }
    return -1;
}

int IdenticalMedia::add(const QString& path, qint64 size, Kind kind) {
    Known known{path, size, kind, {}};
    // Takes over pending_ only when it describes the same medium; otherwise a fresh record is read
    // again when needed.
    if (pending_.path == path && pending_.size == size && pending_.kind == kind) known = pending_;
    known_.push_back(std::move(known));
    const int index = int(known_.size()) - 1;
    bySize_[size].push_back(index);
    return index;
}
