#pragma once

#include "analysis/EntryReadAhead.h"
#include "base/ExtensionMask.h"

#include <QSet>
#include <QString>

#include <utility>
#include <vector>

// The folders whose cache entries FolderScan's walk of one extension reads, in its order, found by a walk of
// its own on the read-ahead's thread: depth-first, a folder's subfolders in listing order, a folder being
// walked not entered again through a link, each folder once a search and only when the mask lets one of its
// cache entries be a row. A tree changed meanwhile makes the two walks part, which the scan notices.
class ScanLookahead final {
public:
    // known: the folders whose entries the search read already (earlier extensions).
    ScanLookahead(QString root, const QString& extension, bool withSubfolders, bool analyse,
                  QSet<QString> known);
    ~ScanLookahead();
    ScanLookahead(const ScanLookahead&) = delete;
    ScanLookahead& operator=(const ScanLookahead&) = delete;

    bool next(ReadAheadFolder& out);

private:
    struct Frame {
        QString relative; // "" for the root, else ending in "/"
        std::pair<quint64, quint64> identity;
        bool known = false;                 // identity holds
        std::vector<QByteArray> subfolders; // in listing order, from the one listing of the folder
        size_t nextSubfolder = 0;
    };
    // Enters the folder as the scan does; true when it has entries to read (out filled).
    bool enter(const QString& relative, ReadAheadFolder& out);
    // Lists the folder once: its subfolders into frame, and its entries into out (true) when it has any to
    // read.
    bool list(Frame& frame, ReadAheadFolder& out);

    QString root_;
    ExtensionMask mask_;
    bool withSubfolders_;
    bool analyse_;
    QSet<QString> known_;
    std::vector<Frame> stack_;
    bool started_ = false;
};
