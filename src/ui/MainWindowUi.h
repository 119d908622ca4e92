#pragma once

// Widgets of the main window, built in code with fixed geometry. Every control
// is a public member whose objectName equals the member name, so behaviour code
// and GUI tests can find it either way. No signal is connected here.

#include <QCoreApplication>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;

// The result list's columns as designed, then the duration and the site, and their widths.
constexpr int kListColumnCount = 8;
constexpr int kListColumnWidths[kListColumnCount] = {100, 100, 250, 120, 70, 65, 100, 120};

// A column's width before the user gave it one: the designed width, grown with the interface font; the date
// column at least as wide as a date and time of the locale in the list's font (a long format, or one
// with "PM", is wider than the design's).
int DesignedColumnWidth(const QTreeWidget* list, int column);

struct MainWindowUi {
    // Main page control and its pages
    QTabWidget* PageCon = nullptr;
    QWidget* tsSearch = nullptr;
    QWidget* tsRename = nullptr;
    QWidget* tsCopy = nullptr;
    QWidget* tsOptions = nullptr;

    // Search page
    QToolButton* bOpenPath = nullptr;
    QLabel* lPath = nullptr;
    QComboBox* cbPath = nullptr;
    QToolButton* bPathMinus = nullptr;
    QToolButton* bPathPlus = nullptr;
    QLabel* lExt = nullptr;
    QComboBox* cbExt = nullptr;
    QToolButton* bExtMinus = nullptr;
    QToolButton* bExtPlus = nullptr;
    QCheckBox* cbAutoAnalyze = nullptr;
    QCheckBox* cbSubDirs = nullptr;
    QCheckBox* cbSize = nullptr;
    QLineEdit* eSize = nullptr;
    QLabel* lKbytes = nullptr;
    QCheckBox* cbHideUnknown = nullptr;
    QCheckBox* cbWatch = nullptr;
    QCheckBox* cbDate = nullptr;
    QPushButton* bFarAway = nullptr;
    QDateEdit* dtpDate = nullptr;
    QTimeEdit* dtpTime = nullptr;
    QPushButton* bNow = nullptr;
    QProgressBar* progressBar = nullptr;
    QToolButton* bSearch = nullptr;

    // Rename page: current file and its new name
    QToolButton* bFileFolderOpen = nullptr;
    QLabel* lFullPath = nullptr;
    QPushButton* bCopyName = nullptr;
    QLineEdit* eTempNewName = nullptr;
    QPushButton* bClearTempName = nullptr;
    QToolButton* bPrev = nullptr;
    QToolButton* bNext = nullptr;
    QLineEdit* eNewName = nullptr;
    QLabel* lSimpleDot = nullptr;
    QLineEdit* eNewExt = nullptr;
    QToolButton* bCurNew = nullptr;
    QToolButton* bOldName = nullptr;
    QToolButton* bClearName = nullptr;

    // Rename page: open-with row
    QPushButton* bOpen = nullptr;
    QComboBox* cbPrograms = nullptr;
    QToolButton* bProgramsMinus = nullptr;
    QToolButton* bProgramsPlus = nullptr;

    // Rename page: player row
    QToolButton* bPlay = nullptr;
    QToolButton* bPause = nullptr;
    QToolButton* bStop = nullptr;
    QSlider* tbPos = nullptr;
    QLabel* lTime = nullptr;
    QSlider* tbVolume = nullptr;

    // Copy page
    QToolButton* bOpenFolder = nullptr;
    QComboBox* cbFolders = nullptr;
    QCheckBox* cbCopyNew = nullptr;
    QToolButton* bMinus = nullptr;
    QToolButton* bPlus = nullptr;
    QPushButton* bClear = nullptr;
    QPushButton* bErase = nullptr;
    QProgressBar* prBarCopy = nullptr;
    QPushButton* bCopy = nullptr;

    // Settings page with its inner page control
    QTabWidget* pConOpt = nullptr;
    QWidget* tsOpt1 = nullptr;
    QWidget* tsOpt2 = nullptr;

    QCheckBox* optDblClick = nullptr;
    QCheckBox* optDblClickRunApp = nullptr;
    QCheckBox* optAutoStop = nullptr;
    QCheckBox* optAutoContinue = nullptr;
    QCheckBox* optWriteID3 = nullptr;
    QCheckBox* optMinToTray = nullptr;
    QCheckBox* optCloseToTray = nullptr;
    QCheckBox* optTrayAutoSearch = nullptr;
    QPushButton* bHelp = nullptr;

    QCheckBox* optBreakCopy = nullptr;
    QCheckBox* optCopyMsg = nullptr;
    QCheckBox* optActivateAutoSearch = nullptr;
    QCheckBox* optEnableEraseOption = nullptr;
    QCheckBox* optHideHints = nullptr;
    QPushButton* bStandartPaths = nullptr;
    QPushButton* bEraseOptions = nullptr;
    QLabel* lLanguage = nullptr;
    QComboBox* cbLanguage = nullptr; // the interface language, taken at the next start

    // Result list
    QTreeWidget* lwFiles = nullptr;

    // Status bar; only the first panel is ever written
    QStatusBar* sbBottom = nullptr;
    QLabel* sbPanel0 = nullptr;
    QLabel* sbPanel1 = nullptr;

    // Timers, created stopped
    QTimer* ProgressTimer = nullptr;
    QTimer* PlayerTimer = nullptr;

    // Pop-up menu of the result list, in menu order
    QMenu* lwFilesPopup = nullptr;
    QAction* miSelectAll = nullptr;
    QAction* N1 = nullptr;
    QAction* miClear = nullptr;
    QAction* miCopy = nullptr;   // miCopyMenu->menuAction()
    QMenu* miCopyMenu = nullptr; // "copy to" sub-items are built at run time
    QAction* miOpen = nullptr;
    QAction* nPlay = nullptr;
    QAction* miErase = nullptr;
    QAction* miUseDate = nullptr;
    QAction* miTypeAnalyze = nullptr;
    QAction* N2 = nullptr;
    QAction* miFolder = nullptr;
    QAction* miSearchAgain = nullptr;

    // Pop-up menu of the tray icon
    QMenu* tgTrayIconPopup = nullptr;
    QAction* miShow = nullptr;
    QAction* miExit = nullptr;

    void setupUi(QMainWindow* form);

    Q_DECLARE_TR_FUNCTIONS(MainWindowUi)
};
