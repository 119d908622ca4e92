#pragma once

#include "analysis/EntryReadAhead.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <set>
#include <utility>
#include <vector>

// The folders SourceWalk comes to, in its order, found by a walk of its own on the read-ahead's thread for
// `--extract`: files first, subfolders in byte order of their names, links followed only inside the source,
// the destination skipped and each folder walked once. Every folder the walk opens is handed over in turn;
// one with cache entries comes open (its descriptor, which names the entries' paths, goes to the walk),
// one this walk skips or cannot open comes without a descriptor (the walk opens it itself, and decides
// the same). A tree changed meanwhile makes the two walks part, which the extraction notices.
class SourceLookahead final {
public:
    SourceLookahead(QByteArray root, const QString& rootText, std::pair<quint64, quint64> skipped);
    ~SourceLookahead();
    SourceLookahead(const SourceLookahead&) = delete;
    SourceLookahead& operator=(const SourceLookahead&) = delete;

    bool next(ReadAheadFolder& out);

    // Tests only: runs on the read-ahead's thread after each folder was listed, with its text.
    using Hook = std::function<void(const QString& folderText)>;
    static void setTestHook(Hook hook);

private:
    struct Frame {
        int fd = -1; // a descriptor of its own: the folder's may be the walk's by now
        QString text;
        std::vector<QByteArray> folders;
        size_t next = 0;
    };
    // The folder opened as fd (-1: it could not be), as the walk would take it.
    void visit(int fd, const QString& text, ReadAheadFolder& out);

    QByteArray root_;
    QString rootText_;
    QByteArray rootReal_;
    std::pair<quint64, quint64> skipped_;
    std::set<std::pair<quint64, quint64>> walked_;
    std::vector<Frame> stack_;
    bool started_ = false;
};
