#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

class ContentReader;

// Tells media of identical content apart from new ones: the same medium is often kept twice (the HTTP
// cache and a service worker's store, two profiles, a copy saved before). Sizes are compared first, then a
// quick print of the content's first and last 4 KiB (what the content reader holds already); the whole
// content (a SHA-256 of it) is read only when another medium of the same size and print is known, and
// then once.
class IdenticalMedia final {
public:
    enum class Kind {
        Medium,    // read through the content reader (a cache entry's body, decoded, its ranges)
        PlainFile, // read as the file it is (a copy saved earlier)
    };

    // The index of a known medium whose content is identical to that of the medium at path, or -1.
    // open, when given, is a reader already open on path (a Medium), read instead of opening it again;
    // print, when given, is the medium's PrintOf, taken while it was open before.
    int find(const QString& path, qint64 size, Kind kind = Kind::Medium, const ContentReader* open = nullptr,
             std::optional<size_t> print = {});
    // The quick print of a medium's content (of that size) through a reader open on it; none when its
    // bytes cannot be read.
    static std::optional<size_t> PrintOf(const ContentReader& content, qint64 size);
    // Adds a medium; its index.
    int add(const QString& path, qint64 size, Kind kind = Kind::Medium);

    const QString& path(int index) const { return known_[size_t(index)].path; }
    Kind kind(int index) const { return known_[size_t(index)].kind; }

private:
    struct Known {
        QString path;
        qint64 size;
        Kind kind;
        QByteArray digest; // empty until needed
        enum class Print { Unknown, Readable, Unreadable } print = Print::Unknown;
        size_t quick = 0; // the print of the content's ends, when Readable
    };
    QByteArray digestOf(Known& known, const ContentReader* open = nullptr);
    // Whether the two may be identical by their prints (computed when missing).
    bool mayBeSame(Known& a, Known& b);
    void printOf(Known& known, const ContentReader* open = nullptr);

    std::vector<Known> known_;
    QHash<qint64, std::vector<int>> bySize_;
    Known pending_; // the medium last looked for, so that adding it right after reads it no more
};
