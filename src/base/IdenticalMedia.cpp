/*
 * Finds an earlier file with identical content: known files are grouped by size, and SHA-256
 * digests are computed only when sizes match, then kept. find remembers the file it was asked
 * about so that a following add for the same file reuses its digest.
 */
#include "base/IdenticalMedia.h"

#include "base/FileContent.h"

#include <QCryptographicHash>
#include <QFile>

namespace {
constexpr qint64 kBlock = qint64(1) << 20;

QByteArray MediumDigest(const ContentReader& content, qint64 size) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block;
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min(kBlock, size - done);
        block.resize(n);
        // A failed read makes the digest empty.
        if (!content.readAt(done, n, block.data())) return {};
        hash.addData(block);
        done += n;
    }
    return hash.result();
}

// Empty when the file cannot be opened or its size no longer matches.
QByteArray FileDigest(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != size) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return hash.result();
}
} // namespace

QByteArray IdenticalMedia::digestOf(Known& known, const ContentReader* open) {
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

int IdenticalMedia::find(const QString& path, qint64 size, Kind kind, const ContentReader* open) {
    const auto same = bySize_.constFind(size);
    pending_ = {path, size, kind, {}};
    // No known file of this size: nothing is hashed.
    if (same == bySize_.constEnd()) return -1;
    const QByteArray digest = digestOf(pending_, kind == Kind::Medium ? open : nullptr);
    for (const int index : *same) {
        if (digestOf(known_[size_t(index)]) == digest) return index;
    }
    return -1;
}

int IdenticalMedia::add(const QString& path, qint64 size, Kind kind) {
    Known known{path, size, kind, {}};
    // Reuses the digest find may have computed for this same file.
    if (pending_.path == path && pending_.size == size && pending_.kind == kind) known.digest = pending_.digest;
    known_.push_back(std::move(known));
    const int index = int(known_.size()) - 1;
    bySize_[size].push_back(index);
    return index;
}
