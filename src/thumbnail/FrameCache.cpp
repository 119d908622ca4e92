/*
 * Keeps pictures in a least-recently-used order. used_ holds the entries with the latest used at
 * the front, and byKey_ maps each key to its list node. bytes_ stays the sum of the kept pictures'
 * sizes.
 */
#include "thumbnail/FrameCache.h"

QImage FrameCache::find(const QString& key) {
    const auto at = byKey_.constFind(key);
    if (at == byKey_.constEnd()) return {};
    // splice moves the node to the front without copying the picture, and the iterator stored in
    // byKey_ stays valid.
    used_.splice(used_.begin(), used_, *at);
    return used_.front().picture;
}

void FrameCache::insert(const QString& key, const QImage& picture) {
    const auto at = byKey_.find(key);
    // An existing entry for the key is always removed first, so inserting a null picture under a
    // key drops the old one.
    if (at != byKey_.end()) {
        bytes_ -= (*at)->picture.sizeInBytes();
        used_.erase(*at);
        byKey_.erase(at);
    }
    const qint64 size = picture.sizeInBytes();
    if (picture.isNull() || size > budget_) return;
    // Frees room for the new picture: with a budget of 100, 90 bytes kept and a 30-byte picture,
    // the oldest pictures go until at most 70 bytes remain.
    dropTo(budget_ - size);
    used_.push_front({key, picture});
    byKey_.insert(key, used_.begin());
    bytes_ += size;
}

void FrameCache::setBudget(qint64 budgetBytes) {
    budget_ = budgetBytes;
    dropTo(budget_);
}

void FrameCache::dropTo(qint64 budget) {
    while (bytes_ > budget && !used_.empty()) {
        bytes_ -= used_.back().picture.sizeInBytes();
        byKey_.remove(used_.back().key);
        used_.pop_back();
    }
}
