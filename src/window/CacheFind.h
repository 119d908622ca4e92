#pragma once

#include "core/EventPump.h"
#include "core/SharedState.h"
#include "player/PlaybackControl.h"
#include "ui/MainWindowUi.h"

#include <QMainWindow>
#include <memory>

class KeyCommands;
class RenamePage;
class SettingsStore;
class ResultList;
class FileOperations;
class SearchPage;
class SearchWatch;
class TypeAnalysis;
class THelpForm;
class TTrayIcon;
class WindowHiding;
class RowDrag;
class TSelectFolderDialog;

// The main window: builds every control of the design, owns the shared state and connects each
// control's events to the subsystem that handles them.
class TCacheFindForm final : public QMainWindow, public MainWindowUi, public SharedState {
public:
    explicit TCacheFindForm(QWidget* parent = nullptr);
    ~TCacheFindForm() override;

    void FormCreate();
    void FormDestroy();
    void LayoutResultList();
    void ShowAboutWindow();
    void RememberActivePage();
    void RestoreActivePage();
    // Program start: the about window is shown over the main window on a first start.
    void ShowAboutOnFirstStart();
    // The tray: hiding the window there and bringing it back; closing may hide it instead.
    void HideToTray();
    void ShowFromTray();
    bool FormCloseQuery();
    // The window closes: playback stops.
    void FormClose();

    // Search page operations, also pressed by other subsystems.
    void bSearchClick();
    void SetSearchRunning(bool running);

    // Operations the subsystems call on each other.
    void ShowCurrentRow();
    void ApplyRenameEdits();
    void AnalyseRowType(int row);
    bool IsPlaying() const { return playback_->IsPlaying(); }
    void StopPlayback() { playback_->StopPlayback(); }
    void PlayCurrent() { playback_->PlayCurrent(); }
    void SeekToSlider() { playback_->SeekToSlider(); }
    void ApplyVolume() { playback_->ApplyVolume(); }
    void lwFilesDblClick() { playback_->lwFilesDblClick(); }
    void ReleasePlayerFile(const QString& path) { playback_->ReleaseFile(path); }
    void setPlayback(std::unique_ptr<PlaybackControl> playback) { playback_ = std::move(playback); }

    SearchPage& search() { return *search_; }
    FileOperations& fileOps() { return *fileOps_; }
    ResultList& resultList() { return *resultList_; }
    RenamePage& rename() { return *rename_; }
    TypeAnalysis& analysis() { return *analysis_; }
    RowDrag& rowDrag() { return *rowDrag_; }
    SettingsStore& settings() { return *settings_; }
    EventPump& scanPump() { return scanPump_; }
    // The about window, made when first wanted (it is seldom shown, and building it costs start-up time).
    THelpForm& AboutWindow();
    TSelectFolderDialog* sfd = nullptr;
    TTrayIcon* TGTrayIcon = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    EventPump scanPump_;
    std::unique_ptr<PlaybackControl> playback_;
    std::unique_ptr<SearchPage> search_;
    std::unique_ptr<SearchWatch> watch_;
    std::unique_ptr<FileOperations> fileOps_;
    std::unique_ptr<ResultList> resultList_;
    std::unique_ptr<RenamePage> rename_;
    std::unique_ptr<TypeAnalysis> analysis_;
    std::unique_ptr<RowDrag> rowDrag_;
    std::unique_ptr<KeyCommands> keyCommands_;
    std::unique_ptr<WindowHiding> windowHiding_;
    std::unique_ptr<SettingsStore> settings_;
    THelpForm* helpForm_ = nullptr;
};
