#pragma once

#include "search/FolderScan.h"

#include <QCoreApplication>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <set>

class FolderWatch;
class QSocketNotifier;
class QTimer;
class MainForm;

// "Следить за папкой": after a search, the searched folder (and its subfolders when the search took
// them) is watched through the kernel's change notification (watch/FolderWatch.h). Each medium cached
// afterwards gets its row once the browser has all of it (a whole entry, ranges that cover the medium, a
// playlist with all its pieces), analysed as an analysing search analyses rows and under the same
// criteria; with "Копировать новые в" checked and a folder in the copy page's folder box, it is copied
// there as the copy page copies it (under its new name, a taken name numbered, nothing replaced), and the
// tray icon, or the status bar without one, says so. A new search, the check box and the window's end
// stop it.
class SearchWatch final : public QObject {
    Q_DECLARE_TR_FUNCTIONS(SearchWatch)

public:
    explicit SearchWatch(MainForm& form);
    ~SearchWatch() override;

    // The search button started a search: the watch of the last one ends.
    void searchStarted();
    // A search ran to its end: its folder is watched when the check box is on.
    void searchFinished(const SearchCriteria& criteria);
    bool watching() const { return watch_ != nullptr; }

private:
    void start();
    void stop();
    void readEvents();
    void readDue();
    void armTimer();
    void readFolder(const QByteArray& folder, const std::set<QByteArray>& names);
    // Adds the row of a medium that is whole; false when it is not (yet) a row.
    bool addRow(const QString& root, const QString& relativeFolder, const QString& name);
    void copyNew(const QString& path, const QString& newName);
    void tell(const QString& text);

    MainForm& f_;
    bool searched_ = false;
    SearchCriteria criteria_;
    QString root_;
    std::unique_ptr<FolderWatch> watch_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
    QSet<QString> rows_; // the paths of the list's rows, so that a medium gets one
};
