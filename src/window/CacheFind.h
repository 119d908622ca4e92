#pragma once

#include "core/MainForm.h"
#include "player/PlaybackControl.h"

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
class ColumnFill;
class TSelectFolderDialog;

// The main window: builds every control of the design, owns the shared state and connects each
// control's events to the subsystem that handles them.
class TCacheFindForm final : public MainForm {
public:
    explicit TCacheFindForm(QWidget* parent = nullptr);
    ~TCacheFindForm() override;

    void FormCreate();
    void FormDestroy();
    void LayoutResultList();
    void ShowAboutWindow() override;
    void RememberActivePage() override;
    void RestoreActivePage() override;
    // Program start: the about window is shown over the main window on a first start.
    void ShowAboutOnFirstStart();
    // The tray: hiding the window there and bringing it back; closing may hide it instead.
    void HideToTray() override;
    void ShowFromTray() override;
    bool FormCloseQuery();
    // The window closes: playback stops.
    void FormClose();
    // The desktop ends the program (a signal, a logout): whatever runs stops and the program ends as after
    // "Выход", whatever the tray options say; the settings are saved as the window goes.
    void EndSession();
    // Writes the settings file now (the session manager asks for it before a logout).
    void SaveSettingsNow();

    // Search page operations, also pressed by other subsystems.
    void bSearchClick() override;
    void SetSearchRunning(bool running) override;

    // Operations the subsystems call on each other.
    void ShowCurrentRow() override;
    void ApplyRenameEdits() override;
    void AnalyseRowType(int row) override;
    bool IsPlaying() const override { return playback_->IsPlaying(); }
    void StopPlayback() override { playback_->StopPlayback(); }
    void PlayCurrent() override { playback_->PlayCurrent(); }
    void SeekToSlider() override { playback_->SeekToSlider(); }
    void ApplyVolume() override { playback_->ApplyVolume(); }
    void lwFilesDblClick() override { playback_->lwFilesDblClick(); }
    void ReleasePlayerFile(const QString& path) override { playback_->ReleaseFile(path); }
    void setPlayback(std::unique_ptr<PlaybackControl> playback) { playback_ = std::move(playback); }

    SearchPage& search() override { return *search_; }
    FileOperations& fileOps() override { return *fileOps_; }
    ResultList& resultList() override { return *resultList_; }
    RenamePage& rename() override { return *rename_; }
    TypeAnalysis& analysis() override { return *analysis_; }
    RowDrag& rowDrag() override { return *rowDrag_; }
    ColumnFill& columnFill() override { return *columnFill_; }
    SettingsStore& settings() override { return *settings_; }
    EventPump& scanPump() override { return scanPump_; }
    // The about window, made when first wanted (it is seldom shown, and building it costs start-up time).
    THelpForm& AboutWindow() override;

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
    ColumnFill* columnFill_ = nullptr;
};
