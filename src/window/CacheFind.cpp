#include "window/CacheFind.h"

#include "base/ProgramTitle.h"
#include "config/AppPaths.h"
#include "config/InterfaceLanguage.h"
#include "config/Settings.h"
#include "config/StandardCachePaths.h"
#include "desktop/HelpForm.h"
#include "desktop/SelectFolderDialog.h"
#include "desktop/TrayIcon.h"
#include "fileops/FileOperations.h"
#include "fileops/RowDrag.h"
#include "player/PreviewPlayer.h"
#include "rename/RenamePage.h"
#include "search/ResultList.h"
#include "search/SearchPage.h"
#include "search/SearchWatch.h"
#include "search/TypeAnalysis.h"
#include "ui/ColumnFill.h"
#include "ui/InterfaceScale.h"
#include "window/KeyCommands.h"
#include "window/WindowHiding.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>

namespace {
constexpr int kPageConWidth = 569; // designed
}

TCacheFindForm::TCacheFindForm(QWidget* parent) : MainForm(parent) {
    setObjectName(QStringLiteral("CacheFindForm"));
    // The language is chosen before the first text is made, by the window itself, as tests make it too.
    InstallLanguageOfSettingsFile(MakeConfigFileName());
    setupUi(this);
    playback_ = std::make_unique<PreviewPlayer>(*this);
    sfd = new TSelectFolderDialog(this);
    search_ = std::make_unique<SearchPage>(*this, scanPump_);
    fileOps_ = std::make_unique<FileOperations>(*this);
    resultList_ = std::make_unique<ResultList>(*this);
    rename_ = std::make_unique<RenamePage>(*this);
    analysis_ = std::make_unique<TypeAnalysis>(*this, scanPump_);
    rowDrag_ = std::make_unique<RowDrag>(*this);
    columnFill_ = new ColumnFill(lwFiles);
    keyCommands_ = std::make_unique<KeyCommands>(*this);
    windowHiding_ = std::make_unique<WindowHiding>(*this);
    TGTrayIcon = windowHiding_->trayIcon();
    settings_ = std::make_unique<SettingsStore>(*this);
    search_->analyseRow = [this](QTreeWidgetItem* row, ReadFailures& failures,
                                 const ContentAnalysis* prepared) {
        analysis_->AnalyseNewRow(row, failures, prepared);
    };
    watch_ = std::make_unique<SearchWatch>(*this);
    search_->searchStarted = [this] { watch_->searchStarted(); };
    search_->searchFinished = [this](const SearchCriteria& criteria) { watch_->searchFinished(criteria); };
    search_->stopPlaybackIfPlaying = [this] {
        if (!IsPlaying()) return false;
        StopPlayback();
        return true;
    };
    connect(bHelp, &QAbstractButton::clicked, this, [this] { ShowAboutWindow(); });
    connect(bStandartPaths, &QAbstractButton::clicked, this, [this] { bStandartPathsClick(this, cbPath); });
    FormCreate();
}

TCacheFindForm::~TCacheFindForm() {
    // Stop a running scan's levels from touching the window while it goes away.
    Searching = false;
    watch_.reset();
    delete helpForm_;
    FormDestroy();
}

void TCacheFindForm::FormDestroy() {
    settings_->SaveSettings();
}

void TCacheFindForm::FormCreate() {
    AnalyseDuringScan = false;
    AppDataDir = MakeAppDataDir();
    PreviewCopyExt.clear();
    PlayerLoaded = false;
    StartDir = QDir::currentPath();
    ConfigFileName = MakeConfigFileName();
    SeekPending = false;
    SetSearchRunning(false);
    ShowFromTray();
    LayoutResultList();
    SearchRoot.clear();
    RenameRow = -1;
    PlayerPosition = 0;
    PlayerLengthText = QStringLiteral("0:00");
    WasPlayingOnSwitch = false;
    QApplication::setApplicationName(QStringLiteral("Trovegleaner"));
    setWindowTitle(ProgramTitle());
    PageCon->setCurrentWidget(tsSearch);
    TGTrayIcon->setToolTip(windowTitle());
    SortColumn = -1;
    SortAscending = true;
    settings_->LoadSettings(); // may bring the order of the last session
    fileOps_->RebuildCopyToMenu();
    pConOpt->setCurrentWidget(tsOpt1);
    eNewName->setText(QCoreApplication::translate("RenamePage", "<не выбрано>"));
}

void TCacheFindForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutResultList();
}

void TCacheFindForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    FormClose();
    // Also from the tray: a hidden window's close would not end the program by itself.
    QCoreApplication::quit();
}

void TCacheFindForm::FormClose() {
    playback_->FormClose();
}

void TCacheFindForm::EndSession() {
    Searching = false;
    FormClose();
    // Every event loop ends, a box's too; the window is destroyed after the main loop and saves then.
    QCoreApplication::quit();
}

void TCacheFindForm::SaveSettingsNow() {
    settings_->SaveSettings();
}

void TCacheFindForm::HideToTray() {
    windowHiding_->HideToTray();
}
void TCacheFindForm::ShowFromTray() {
    windowHiding_->ShowFromTray();
}
bool TCacheFindForm::FormCloseQuery() {
    return windowHiding_->FormCloseQuery();
}

void TCacheFindForm::LayoutResultList() {
    // The list is placed in the central widget, whose height already leaves out the status bar.
    const QWidget* client = centralWidget();
    const int height = client->height() - lwFiles->y() - InterfaceScale::Scaled(5);
    const int width = client->width() - InterfaceScale::Scaled(15);
    lwFiles->setGeometry(lwFiles->x(), lwFiles->y(), width, height);
    // The page control takes the width too (its pages share it out); never less than designed.
    PageCon->resize(
        std::max(InterfaceScale::Scaled(kPageConWidth), client->width() - InterfaceScale::Scaled(14)),
        PageCon->height());
}

THelpForm& TCacheFindForm::AboutWindow() {
    if (!helpForm_) helpForm_ = new THelpForm(this, StartDir);
    return *helpForm_;
}

void TCacheFindForm::ShowAboutWindow() {
    THelpForm& about = AboutWindow();
    // Transient for the main window, so that the window manager keeps it above the disabled main window
    // (a click on the main window would otherwise raise that over it).
    winId();
    about.winId();
    if (about.windowHandle()) about.windowHandle()->setTransientParent(windowHandle());
    about.show();
    about.raise();
    about.activateWindow();
    setEnabled(false);
    about.setEnabled(true);
}

void TCacheFindForm::ShowAboutOnFirstStart() {
    if (!FirstStart) return;
    ShowAboutWindow();
    FirstStart = false;
}

void TCacheFindForm::RememberActivePage() {
    SavedTabIndex = PageCon->currentIndex();
}

void TCacheFindForm::RestoreActivePage() {
    if (SavedTabIndex >= 0 && SavedTabIndex < PageCon->count()) PageCon->setCurrentIndex(SavedTabIndex);
}

void TCacheFindForm::ShowCurrentRow() {
    rename_->ShowCurrentRow();
}
void TCacheFindForm::ApplyRenameEdits() {
    rename_->ApplyRenameEdits();
}

void TCacheFindForm::AnalyseRowType(int row) {
    ReadFailures failures;
    analysis_->AnalyseRowType(row, failures);
    failures.report(*this);
}

void TCacheFindForm::bSearchClick() {
    search_->bSearchClick();
}
void TCacheFindForm::SetSearchRunning(bool running) {
    search_->SetSearchRunning(running);
}
