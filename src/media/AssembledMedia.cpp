#include "media/AssembledMedia.h"

#include <QHash>

#include <mutex>

namespace {
struct Registry {
    std::mutex lock;
    QHash<QString, std::shared_ptr<const AssembledStream>> byMain;
    QHash<QString, int> pieces; // how many streams hold each file as a piece other than their main one
};
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
} // namespace

namespace AssembledMedia {

void add(std::shared_ptr<const AssembledStream> stream) {
    if (!stream || stream->layout.pieces.isEmpty()) return;
    Registry& r = TheRegistry();
    const std::lock_guard<std::mutex> guard(r.lock);
    const QStringList& pieces = stream->layout.pieces;
    // A file is the main file of one stream only: the one it was first found the main file of.
    if (r.byMain.contains(pieces.first())) return;
    for (qsizetype i = 1; i < pieces.size(); ++i)
        ++r.pieces[pieces.at(i)];
    r.byMain.insert(pieces.first(), std::move(stream));
}

std::shared_ptr<const AssembledStream> find(const QString& path) {
    Registry& r = TheRegistry();
    const std::lock_guard<std::mutex> guard(r.lock);
    return r.byMain.value(path);
}

bool isPiece(const QString& path) {
    Registry& r = TheRegistry();
    const std::lock_guard<std::mutex> guard(r.lock);
    return r.pieces.contains(path) && !r.byMain.contains(path);
}

bool heldByAnother(const QString& mainPath, const QString& piece) {
    Registry& r = TheRegistry();
    const std::lock_guard<std::mutex> guard(r.lock);
    if (piece == mainPath) return r.pieces.value(piece) > 0;
    // Its own stream is one of the streams that count it as a piece.
    return r.byMain.contains(piece) || r.pieces.value(piece) > 1;
}

void remove(const QString& path) {
    Registry& r = TheRegistry();
    const std::lock_guard<std::mutex> guard(r.lock);
    const auto stream = r.byMain.take(path);
    if (!stream) return;
    const QStringList& pieces = stream->layout.pieces;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const auto at = r.pieces.find(pieces.at(i));
        if (at != r.pieces.end() && --*at <= 0) r.pieces.erase(at);
    }
}

void clear() {
    Registry& r = TheRegistry();
    const std::lock_guard<std::mutex> guard(r.lock);
    r.byMain.clear();
    r.pieces.clear();
}

} // namespace AssembledMedia
