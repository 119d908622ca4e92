#pragma once

#include <QCoreApplication>
#include <QObject>
#include <functional>

class EventPump;
struct ContentAnalysis;
struct SearchCriteria;
class QTreeWidgetItem;
struct ReadFailures;
class MainForm;

// The search page: criteria, the search button that starts and stops the scan, the history buttons of
// the path and extension boxes, the date and size bounds, and the list menu's search commands.
class SearchPage final : public QObject {
    Q_DECLARE_TR_FUNCTIONS(SearchPage)

public:
    SearchPage(MainForm& form, EventPump& pump);

    void bSearchClick();
    // A search nobody asked for (on activation, on the way back from the tray): it never shows a box, a
    // folder it cannot search is said in the status bar, and the rows found again keep their typed names,
    // the order, the selection and the current row. It does not stop a search that runs.
    void AutomaticSearch();
    void SetSearchRunning(bool running);
    void ProgressTimerTimer();
    void cbDateClick();
    void cbSizeClick();
    void bFarAwayClick();
    void bNowClick();
    void miUseDateClick();
    void miSearchAgainClick();
    void bPathMinusClick();
    void bPathPlusClick();
    void bExtMinusClick();
    void bExtPlusClick();

    // Called by the search with each new row while types are analysed; set by the analysis subsystem.
    std::function<void(QTreeWidgetItem* row, ReadFailures& failures, const ContentAnalysis* prepared)>
        analyseRow;
    // A search starts, and one ran to its end with these criteria; set by the watch of the folder.
    std::function<void()> searchStarted;
    std::function<void(const SearchCriteria& criteria)> searchFinished;
    // Stops the preview player when a search starts while it plays; set by the player subsystem.
    std::function<bool()> stopPlaybackIfPlaying;

private:
    enum class SearchKind { User, Automatic };
    void connectControls();
    void Search(SearchKind kind);
    // An error of the search: in a box for the user's search, in the status bar for an automatic one.
    void Report(SearchKind kind, const QString& text);
    // False, after reporting the folder and the reason, when the path box's folder cannot be listed.
    bool FolderCanBeSearched(SearchKind kind);
    // Adds the count of skipped subfolders to the final status.
    void AppendUnreadableFolders(int count);

    MainForm& f_;
    EventPump& pump_;
};
