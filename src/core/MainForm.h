#pragma once

#include "core/EventPump.h"
#include "core/SharedState.h"
#include "ui/MainWindowUi.h"

#include <QMainWindow>

class ColumnFill;
class FileOperations;
class RenamePage;
class ResultList;
class RowDrag;
class SearchPage;
class SettingsStore;
class THelpForm;
class TSelectFolderDialog;
class TTrayIcon;
class TypeAnalysis;

// The main window as its subsystems see it: its controls, its shared state, and the operations the
// subsystems call on each other. The window itself (window/CacheFind.h) builds and connects them; a
// subsystem never needs more than this, so no subsystem depends on the window that owns it.
class MainForm : public QMainWindow, public MainWindowUi, public SharedState {
public:
    explicit MainForm(QWidget* parent = nullptr) : QMainWindow(parent) {}
    ~MainForm() override = default;

    virtual void RememberActivePage() = 0;
    virtual void RestoreActivePage() = 0;
    virtual void ShowAboutWindow() = 0;
    virtual void HideToTray() = 0;
    virtual void ShowFromTray() = 0;

    // Search page operations, also pressed by other subsystems.
    virtual void bSearchClick() = 0;
    virtual void SetSearchRunning(bool running) = 0;

    // Operations the subsystems call on each other.
    virtual void ShowCurrentRow() = 0;
    virtual void ApplyRenameEdits() = 0;
    virtual void AnalyseRowType(int row) = 0;
    virtual bool IsPlaying() const = 0;
    virtual void StopPlayback() = 0;
    virtual void PlayCurrent() = 0;
    virtual void SeekToSlider() = 0;
    virtual void ApplyVolume() = 0;
    virtual void lwFilesDblClick() = 0;
    virtual void ReleasePlayerFile(const QString& path) = 0;

    virtual SearchPage& search() = 0;
    virtual FileOperations& fileOps() = 0;
    virtual ResultList& resultList() = 0;
    virtual RenamePage& rename() = 0;
    virtual TypeAnalysis& analysis() = 0;
    virtual RowDrag& rowDrag() = 0;
    virtual ColumnFill& columnFill() = 0;
    virtual SettingsStore& settings() = 0;
    virtual EventPump& scanPump() = 0;
    // The about window, made when first wanted.
    virtual THelpForm& AboutWindow() = 0;

    TSelectFolderDialog* sfd = nullptr;
    TTrayIcon* TGTrayIcon = nullptr;
};
