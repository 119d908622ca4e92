#pragma once

#include "analysis/EntryProbe.h"
#include "analysis/EntryReadAhead.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class EventPump;
class ExtensionMask;
struct ReadFailures;
class QCheckBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
struct SharedState;

// What one search looks for, as the search button hands it to the scan.
struct SearchCriteria {
    QString extensionList;
    bool withSubfolders = false;
    qint64 boundSecs = kNoBound; // files modified before this moment (seconds since the epoch) are skipped
    qint64 minimumSize = 0;      // bytes
    static constexpr qint64 kNoBound = std::numeric_limits<qint64>::min();
};

// The recursive walk that fills the result list: extension by extension, the folder's own files first,
// then depth-first each subfolder. It checks after every file and every folder entry whether its search
// is still the running one, and unwinds at once when not.
class FolderScan final {
    Q_DECLARE_TR_FUNCTIONS(FolderScan)

public:
    struct Targets {
        QTreeWidget* list;
        QLabel* status;
        QCheckBox* hideUnknown;
        SharedState& state;
        EventPump& pump;
        // Recognises the type of a new row before it is added to the list (set while types are analysed
        // during the scan); prepared, when given, is the analysis of its content made as the folder's
        // entries were read.
        std::function<void(QTreeWidgetItem* row, ReadFailures& failures, const ContentAnalysis* prepared)>
            analyseRow;
        ReadFailures& failures;
    };
    explicit FolderScan(Targets targets);

    // Runs the whole search for the criteria from SearchRoot; completes with the idle state.
    void run(const SearchCriteria& criteria, const std::function<void()>& finished);

    // Subfolders that could not be listed and were skipped, each counted once.
    int unreadableFolders() const { return int(unreadable_.size()); }

    void ScanFolder(const QString& root, const QString& relativeFolder, QString extensionList,
                    bool withSubfolders, qint64 boundSecs, qint64 minimumSize, bool topLevel);

private:
    bool stillRunning() const;
    // The file pass and the folder pass of one folder; false when the search stopped meanwhile.
    bool scanOneFolder(const QString& root, const QString& relativeFolder, const QString& extension,
                       bool withSubfolders, qint64 boundSecs, qint64 minimumSize);
    // A row for the file, not yet in the list.
    QTreeWidgetItem* makeRow(const QString& root, const QString& relativeFolder, const QString& caption,
                             qint64 size, qint64 modifiedSecs, bool readOnly);
    // Groups the cache entries of the folder into streams once per search, before its rows are made (when
    // the mask lets any of them be a row). Each entry is read once for that: its stat, and with the
    // analysis on the analysis of the entries the mask lists, are kept for their rows (entries_).
    // One listed entry of the folder being scanned: listed once for its streams and its rows.
    struct Listed {
        QByteArray raw;
        QString name;
        bool file = false;        // the listing says it is a regular file
        bool mayBeFolder = false; // a folder, a link or of a kind the listing does not say
    };
    void assembleStreams(const QString& folderPath, int folderFd, const std::vector<Listed>& listing,
                         const ExtensionMask& mask, const ProbedRows& rows);
    // Starts reading ahead the entries of the folders the walk of this extension comes to (on more than one
    // thread only).
    void startReadAhead(const QString& root, const QString& extension, bool withSubfolders,
                        const ProbedRows& rows);
    void showProgress();
    void pump();

    Targets t_;
    quint64 generation_;
    std::function<void()> finished_;
    int progressCount_ = 0; // rows counted by the last progress step
    int shownCount_ = 0;    // what the status text shows (it starts at 0 when a search starts)
    std::vector<std::pair<quint64, quint64>> openFolders_; // device and inode of each folder being walked
    QSet<QByteArray> unreadable_;
    QHash<QString, bool> assembled_; // folders whose streams are known, and whether they hold any
    // What reading the entries of the folder being listed found, until their rows are made.
    FolderEntries entries_;
    // The entries of the next folders, read while the rows of this one are made (one extension's walk).
    std::unique_ptr<EntryReadAhead> readAhead_;
};
