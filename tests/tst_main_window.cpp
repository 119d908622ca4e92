/*
 * Tests the main form's controls, captions, initial states, layout, column filling, path
 * completion, page memory and about window. Every test function builds its own FormHarness and
 * reaches the form's members through its arrow operator, with form(), search(), columnFill(),
 * setPath() and captions() as helpers. Data-driven tests pair a _data function, which adds rows
 * with QTest::newRow, with a body that reads each row through QFETCH or QTEST, and QtTest runs the
 * body once per row. Geometry tests show the window and wait for it to be exposed before
 * measuring, and use the QTRY_ macros because resizes and page switches settle through the event
 * loop.
 */
#include "FormHarness.h"
#include "TestTree.h"
#include "core/HeaderMenu.h"
#include "core/HistoryList.h"
#include "core/MessageBox.h"
#include "desktop/HelpForm.h"
#include "search/SearchPage.h"
#include "ui/ColumnFill.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Each row's tag and name is an object name, and its kind is a class name checked with
    // inherits(), so a QAbstractButton row passes for push buttons and tool buttons alike.
    void controlsExistWithTheirKinds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        // Class name first, then the object names of that class; a name listed twice would give
        // two rows with the same tag.
        const QList<QPair<const char*, QStringList>> kinds = {
            {"QComboBox", {"cbPath", "cbExt", "cbFolders", "cbPrograms"}},
            {"QCheckBox",
             {"cbAutoAnalyze", "cbHideUnknown", "cbSubDirs", "cbSize", "cbDate", "optDblClick",
              "optDblClickRunApp", "optAutoStop", "optAutoContinue", "optMinToTray", "optCloseToTray",
              "optTrayAutoSearch", "optWriteID3", "optBreakCopy", "optCopyMsg", "optActivateAutoSearch",
              "optEnableEraseOption", "optHideHints"}},
            {"QAbstractButton",
             {"bPathMinus",     "bPathPlus",      "bOpenPath",     "bExtMinus",       "bExtPlus",
              "bFarAway",       "bNow",           "bSearch",       "bFileFolderOpen", "bPrev",
              "bNext",          "bCurNew",        "bOldName",      "bClearName",      "bCopyName",
              "bClearTempName", "bProgramsMinus", "bProgramsPlus", "bOpen",           "bPlay",
              "bPause",         "bStop",          "bOpenFolder",   "bMinus",          "bPlus",
              "bCopy",          "bClear",         "bErase",        "bHelp",           "bStandartPaths",
              "bEraseOptions"}},
            {"QLineEdit", {"eSize", "eNewName", "eNewExt", "eTempNewName"}},
            {"QLabel", {"lPath", "lExt", "lKbytes", "lFullPath", "lSimpleDot", "lTime"}},
            {"QTreeWidget", {"lwFiles"}},
            {"QDateEdit", {"dtpDate"}},
            {"QTimeEdit", {"dtpTime"}},
            {"QProgressBar", {"progressBar", "prBarCopy"}},
            {"QTabWidget", {"PageCon", "pConOpt"}},
            {"QTimer", {"ProgressTimer", "PlayerTimer"}},
            {"QAction",
             {"miSelectAll", "miClear", "miCopy", "miOpen", "nPlay", "miErase", "miUseDate", "miTypeAnalyze",
              "miFolder", "miSearchAgain", "miShow", "miExit"}},
        };
        // The kind is a const char* here and is turned into a QString only for the row.
        for (const auto& [kind, names] : kinds) {
            for (const QString& name : names)
                QTest::newRow(qPrintable(name)) << name << QString(kind);
        }
    }
    void controlsExistWithTheirKinds() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        FormHarness h;
        QObject* found = h->findChild<QObject*>(name);
        // The form is searched first, then the file list's popup, then the tray popup, and the
        // first match wins.
        if (!found) { // menus' actions belong to their menus
            for (QMenu* menu : {h->lwFilesPopup, h->tgTrayIconPopup}) {
                if (!found) found = menu->findChild<QObject*>(name);
            }
        }
        QVERIFY2(found, qPrintable(name));
        // On failure the message names the class the object really has, not only the one expected.
        QVERIFY2(found->inherits(qPrintable(kind)),
                 qPrintable(name + " is " + found->metaObject()->className()));
    }

    // Checks the state straight after construction, without showing the window.
    void startsIdleOnTheSearchPage() {
        FormHarness h;
        QCOMPARE(h->windowTitle(), QString("Trovegleaner v1.34c"));
        QCOMPARE(QCoreApplication::applicationName(), QString("Trovegleaner"));
        QCOMPARE(h->PageCon->currentWidget(), h->tsSearch);
        QCOMPARE(h->pConOpt->currentWidget(), h->tsOpt1);
        QCOMPARE(h->eNewName->text(), QString("<не выбрано>"));
        QCOMPARE(h->bSearch->text(), QString("Найти"));
        QVERIFY(!h->ProgressTimer->isActive());
        QVERIFY(h->cbHideUnknown->isEnabled());
        QCOMPARE(h->Searching, false);
        QCOMPARE(h->RenameRow, -1);
        QCOMPARE(h->SortColumn, -1);
        QCOMPARE(h->SortAscending, true);
        QCOMPARE(h->PlayerLengthText, QString("0:00"));
        // The data folder must end with the application's folder name and a slash, and must
        // already exist as a directory.
        QVERIFY(h->AppDataDir.endsWith("/Trovegleaner/"));
        QVERIFY(QFileInfo(h->AppDataDir).isDir());
        // Both paths are compared with the working directory read at check time, so this assumes
        // it does not change between construction and the checks.
        QCOMPARE(h->ConfigFileName, QDir::currentPath() + "/TG_config.ini");
        QCOMPARE(h->StartDir, QDir::currentPath());
    }

    void pagesColumnsAndStatusBar() {
        FormHarness h;
        const QStringList pages{"Поиск", "Переименование", "Копирование", "Настройки"};
        QCOMPARE(h->PageCon->count(), pages.size());
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(h->PageCon->tabText(i), pages[i]);
        QCOMPARE(h->PageCon->widget(0), h->tsSearch);
        QCOMPARE(h->pConOpt->tabText(0), QString("Главные"));
        QCOMPARE(h->pConOpt->tabText(1), QString("Дополнительные"));

        // The six designed columns, then the duration and the site.
        const QStringList columns{"Имя",    "Новое имя", "Путь",         "Дата",
                                  "Размер", "Атрибуты",  "Длительность", "Сайт"};
        // The date column as designed, or as wide as the locale's dates need (tst_languages checks that).
        const int date = DesignedColumnWidth(h->lwFiles, 3);
        QVERIFY(date >= 120 && date <= 200);
        // Widths in column order; sectionSize must match exactly for all eight columns.
        const QList<int> widths{100, 100, 250, date, 70, 65, 100, 120};
        QCOMPARE(h->lwFiles->columnCount(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(h->lwFiles->headerItem()->text(i), columns[i]);
            QCOMPARE(h->lwFiles->header()->sectionSize(i), widths[i]);
        }
        QCOMPARE(h->lwFiles->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(!h->lwFiles->rootIsDecorated());

        // findChildren searches recursively, so the panels only have to be somewhere under the
        // status bar; the left panel comes before the fixed 200 px right panel.
        const QList<QLabel*> panels = h->sbBottom->findChildren<QLabel*>();
        QVERIFY(panels.contains(h->sbPanel0) && panels.contains(h->sbPanel1));
        QVERIFY(h->sbPanel0->width() >= 350);
        QCOMPARE(h->sbPanel1->width(), 200);
        QVERIFY(h->sbPanel0->x() < h->sbPanel1->x());
        QVERIFY(h->sbPanel1->text().isEmpty());
    }

    void popupMenuOrderAndStates() {
        FormHarness h;
        // actions() includes the separators, so the order and the count must both match the list
        // below exactly.
        const QList<QAction*> actions = h->lwFilesPopup->actions();
        const QList<QAction*> expected{h->miSelectAll,   h->N1,    h->miClear,  h->miCopy,
                                       h->miOpen,        h->nPlay, h->miErase,  h->miUseDate,
                                       h->miTypeAnalyze, h->N2,    h->miFolder, h->miSearchAgain};
        QCOMPARE(actions, expected);
        QVERIFY(h->N1->isSeparator() && h->N2->isSeparator());
        for (QAction* a : {h->miSelectAll, h->miFolder, h->miSearchAgain})
            QVERIFY(a->isEnabled());
        // Everything that acts on a selection starts disabled; the failure message gives the text
        // of the offending action.
        for (QAction* a :
             {h->miClear, h->miCopy, h->miOpen, h->nPlay, h->miErase, h->miUseDate, h->miTypeAnalyze})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        // The erase action is also hidden, not only disabled.
        QVERIFY(!h->miErase->isVisible());
        QCOMPARE(h->miUseDate->text(), QString("Использовать дату"));
        QCOMPARE(h->miSearchAgain->text(), QString("Новый поиск"));
    }

    // An empty caption means a button's text is not checked (see the body); an empty hint means
    // the control must have no tooltip.
    void searchPageCaptionsAndHints_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("cbPath") << "cbPath"
                                << ""
                                << "путь к кэшу браузера";
        QTest::newRow("cbExt") << "cbExt"
                               << ""
                               << "фильтр расширений (можно выводить через запятую)";
        QTest::newRow("cbAutoAnalyze") << "cbAutoAnalyze"
                                       << "Автоматически анализировать тип"
                                       << "Включите, если пользуетесь Chromium, Chrome, Firefox…";
        QTest::newRow("cbHideUnknown") << "cbHideUnknown"
                                       << "Отсеивать неопределившиеся"
                                       << "Автоматически удалять неопределившиеся";
        QTest::newRow("cbSubDirs") << "cbSubDirs"
                                   << "Включая подпапки"
                                   << "Рекурсивно искать во вложенных папках";
        QTest::newRow("cbSize") << "cbSize"
                                << "размер файлов больше"
                                << "";
        QTest::newRow("cbDate") << "cbDate"
                                << "дата позже"
                                << "";
        QTest::newRow("bFarAway") << "bFarAway"
                                  << "давно"
                                  << "дата и время Roduzuzuva";
        QTest::newRow("bNow") << "bNow"
                              << "сейчас"
                              << "Текущие дата и время";
        QTest::newRow("bSearch") << "bSearch"
                                 << "Найти"
                                 << "ctrl+F";
        QTest::newRow("bPathMinus") << "bPathMinus"
                                    << ""
                                    << "удалить путь";
        QTest::newRow("bPathPlus") << "bPathPlus"
                                   << ""
                                   << "добавить путь";
        QTest::newRow("bExtMinus") << "bExtMinus"
                                   << ""
                                   << "удалить расширение";
        QTest::newRow("bExtPlus") << "bExtPlus"
                                  << ""
                                  << "добавить текущее расширение в список";
        QTest::newRow("lPath") << "lPath"
                               << "Путь:"
                               << "";
        QTest::newRow("lExt") << "lExt"
                              << "Расширения:"
                              << "";
        QTest::newRow("lKbytes") << "lKbytes"
                                 << "kb"
                                 << "";
        QTest::newRow("bHelp") << "bHelp"
                               << "О программе"
                               << "ctrl+H";
    }
    void searchPageCaptionsAndHints() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        FormHarness h;
        auto* w = h->findChild<QWidget*>(name);
        QVERIFY(w);
        // The tooltip is always compared, even when the expected hint is empty.
        QCOMPARE(w->toolTip(), hint);
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        // Buttons are compared only when a caption is given, because icon-only buttons carry no
        // checked text. Any other widget is always compared: cbPath is a combo box, neither cast
        // matches, text stays empty and must equal the empty caption.
        if (!qobject_cast<QAbstractButton*>(w) || !caption.isEmpty()) QCOMPARE(text, caption);
    }

    void designedStatesOfTheSearchPage() {
        FormHarness h;
        QCOMPARE(h->cbExt->itemText(0), QString("*"));
        QCOMPARE(h->eSize->text(), QString("100"));
        QCOMPARE(h->cbPrograms->itemText(0), QString("<по-умолчанию>"));
        QCOMPARE(h->progressBar->minimum(), 0);
        QCOMPARE(h->progressBar->maximum(), 10);
        QCOMPARE(h->ProgressTimer->interval(), 100);
        QCOMPARE(h->PlayerTimer->interval(), 500);
        // The casts give the initializer list a single element type; every control that depends on
        // the size and date boxes starts disabled.
        for (QWidget* w : {static_cast<QWidget*>(h->bFarAway), static_cast<QWidget*>(h->bNow),
                           static_cast<QWidget*>(h->dtpDate), static_cast<QWidget*>(h->dtpTime),
                           static_cast<QWidget*>(h->eSize), static_cast<QWidget*>(h->lKbytes)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(h->bErase->isHidden());
        // All four combo boxes are editable, so the user can type paths, extensions, folders and
        // programs.
        for (QComboBox* box : {h->cbPath, h->cbExt, h->cbFolders, h->cbPrograms})
            QVERIFY(box->isEditable());
    }

    void dependentControlsFollowTheirCheckBoxes() {
        FormHarness h;
        // setChecked emits the toggled signal synchronously, so the dependent controls are enabled
        // by the time of the check.
        h->cbDate->setChecked(true);
        for (QWidget* w : {static_cast<QWidget*>(h->bFarAway), static_cast<QWidget*>(h->bNow),
                           static_cast<QWidget*>(h->dtpDate), static_cast<QWidget*>(h->dtpTime)})
            QVERIFY(w->isEnabled());
        h->cbDate->setChecked(false);
        QVERIFY(!h->dtpDate->isEnabled() && !h->bNow->isEnabled());
        h->cbSize->setChecked(true);
        QVERIFY(h->eSize->isEnabled() && h->lKbytes->isEnabled());
        // A real click 5 px from the left at mid-height goes through the mouse path rather than
        // setChecked, and must uncheck the box and disable its field and label again.
        QTest::mouseClick(h->cbSize, Qt::LeftButton, {}, QPoint(5, h->cbSize->height() / 2));
        QVERIFY(!h->cbSize->isChecked());
        QVERIFY(!h->eSize->isEnabled() && !h->lKbytes->isEnabled());
    }

    // The earlier date and time are set first so that the fixed values after bFarAway cannot come
    // from leftovers.
    void farAwayAndNowSetBothPickers() {
        FormHarness h;
        h->cbDate->setChecked(true);
        h->dtpDate->setDate(QDate(2020, 1, 1));
        h->dtpTime->setTime(QTime(1, 1, 1));
        h->bFarAway->click();
        QCOMPARE(h->dtpDate->date(), QDate(1983, 6, 19));
        QCOMPARE(h->dtpTime->time(), QTime(23, 59, 59));
        // The one-second margin on each side allows for the pickers dropping milliseconds and for
        // the clock moving during the click.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        h->bNow->click();
        const QDateTime picked(h->dtpDate->date(), h->dtpTime->time());
        QVERIFY(picked >= before && picked <= QDateTime::currentDateTime().addSecs(1));
    }

    void progressBarRunsRound() {
        FormHarness h;
        QList<int> seen;
        for (int i = 0; i < 11; ++i) {
            // The timer slot is called directly, so no event loop or real timer is involved. From
            // 0, nine ticks reach 9 and the tenth wraps to 0 instead of showing the maximum of 10;
            // the eleventh gives 1 again.
            h->search().ProgressTimerTimer();
            seen << h->progressBar->value();
        }
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
    }

    void resultListFollowsTheWindowSize() {
        FormHarness h;
        // The window is shown at one size, then resized, so the check covers reacting to a resize
        // rather than only the first layout.
        h->resize(800, 600);
        h->show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form()));
        h->resize(900, 700);
        // Margins inside the central widget are 8 px left, 7 px right and 5 px below, with the
        // list starting at y 168 just under the page control.
        QTRY_COMPARE(h->lwFiles->geometry().right() + 1, h->centralWidget()->width() - 7);
        QCOMPARE(h->lwFiles->x(), 8);
        QCOMPARE(h->lwFiles->y(), 168);
        QCOMPARE(h->lwFiles->geometry().bottom() + 1, h->centralWidget()->height() - 5);
        // The status bar starts on the first row below the central widget.
        QCOMPARE(h->sbBottom->geometry().top(), h->centralWidget()->geometry().bottom() + 1);
        // The page control takes the width too, with the margin it has at the design's size.
        QCOMPARE(h->PageCon->geometry(), QRect(8, 8, h->centralWidget()->width() - 14, 161));
    }

    // At the design's size every control is where the design puts it; maximised, the page control, the
    // boxes and the sliders take the gained width and what is right of them follows the right edge, with
    // the heights as designed; the list's columns use the list's width.
    void layoutAtTheDesignSizeAndMaximised_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("designed");
        // For share 1 the right edge moves by the gain; for share 2 the whole rectangle moves by
        // it; for share 0 nothing changes.
        QTest::addColumn<int>("share"); // 0 stays, 1 widens, 2 follows the right edge
        const QList<std::tuple<const char*, QRect, int>> controls{
            {"bOpenPath", {8, 0, 41, 25}, 0},         {"cbPath", {96, 2, 393, 21}, 1},
            {"bPathPlus", {520, 1, 23, 22}, 2},       {"cbExt", {96, 28, 160, 21}, 1},
            {"bExtMinus", {262, 27, 23, 22}, 2},      {"cbAutoAnalyze", {316, 30, 237, 17}, 2},
            {"cbHideUnknown", {332, 54, 221, 17}, 2}, {"cbSize", {8, 79, 165, 17}, 0},
            {"dtpTime", {268, 102, 81, 21}, 0},       {"bSearch", {448, 77, 105, 34}, 2},
            {"progressBar", {448, 115, 105, 10}, 2},  {"lFullPath", {40, 8, 513, 16}, 1},
            {"eNewName", {80, 32, 273, 21}, 1},       {"eNewExt", {376, 32, 57, 21}, 2},
            {"bClearName", {520, 32, 33, 25}, 2},     {"bOpen", {0, 64, 97, 25}, 0},
            {"cbPrograms", {104, 64, 393, 21}, 1},    {"bProgramsPlus", {528, 64, 23, 22}, 2},
            {"bStop", {38, 96, 33, 25}, 0},           {"tbPos", {74, 96, 329, 25}, 1},
            {"lTime", {405, 101, 54, 16}, 2},         {"tbVolume", {459, 96, 94, 25}, 2},
            {"cbFolders", {48, 24, 441, 21}, 1},      {"bPlus", {520, 24, 23, 22}, 2},
            {"bClear", {8, 72, 97, 33}, 0},           {"prBarCopy", {120, 72, 321, 32}, 1},
            {"bCopy", {456, 72, 89, 33}, 2},          {"pConOpt", {0, 2, 561, 129}, 1},
            {"optAutoStop", {8, 40, 316, 17}, 0},     {"bHelp", {424, 64, 121, 25}, 2},
            {"optHideHints", {8, 76, 340, 17}, 0},    {"cbLanguage", {408, 72, 137, 21}, 2},
        };
        // Each control's designed rectangle is relative to its own parent, as geometry() reports
        // it.
        for (const auto& [name, designed, share] : controls)
            QTest::newRow(name) << QString(name) << designed << share;
    }
    void layoutAtTheDesignSizeAndMaximised() {
        QFETCH(QString, name);
        QFETCH(QRect, designed);
        QFETCH(int, share);
        FormHarness h;
        QWidget* control = h->findChild<QWidget*>(name);
        QVERIFY(control);
        // Makes the control's outer page, and its inner options page, current before measuring,
        // then lets the switch take effect.
        const auto shownPage = [&] {
            for (QWidget* page : {h->tsSearch, h->tsRename, h->tsCopy, h->tsOptions}) {
                if (page->isAncestorOf(control)) h->PageCon->setCurrentWidget(page);
            }
            for (QWidget* page : {h->tsOpt1, h->tsOpt2}) {
                if (page->isAncestorOf(control)) h->pConOpt->setCurrentWidget(page);
            }
            QCoreApplication::processEvents();
        };
        // 583 by 398 is the window size at which the page control is 569 wide, that is 583 minus
        // the 14 px of margins.
        h->resize(583, 398);
        h->show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form()));
        shownPage();
        QTRY_COMPARE(h->PageCon->geometry(), QRect(8, 8, 569, 161));
        QTRY_COMPARE(control->geometry(), designed);

        h->showMaximized();
        // Maximising is asynchronous, so the test waits until the window has grown by more than
        // 100 px.
        QTRY_VERIFY(h->width() > 583 + 100);
        shownPage();
        // Controls on the options pages (names starting with opt, plus bHelp and cbLanguage) are
        // measured against the inner tab widget's designed width of 561, and all others against
        // the page control's 569. If pConOpt becomes 861 wide, the gain is 300: a share-1 control
        // 393 wide becomes 693 wide, and a share-2 control moves 300 px to the right.
        const int reference = name.startsWith("opt") || name == "bHelp" || name == "cbLanguage" ? 561 : 569;
        const QWidget* measured = reference == 561 ? static_cast<QWidget*>(h->pConOpt) : h->PageCon;
        QTRY_COMPARE(h->PageCon->width(), h->centralWidget()->width() - 14);
        const int gain = measured->width() - reference;
        QVERIFY(gain > 100);
        const QRect expected = share == 0   ? designed
                               : share == 1 ? designed.adjusted(0, 0, gain, 0)
                                            : designed.translated(gain, 0);
        QTRY_COMPARE(control->geometry(), expected);
        // Nothing leaves its page.
        QVERIFY(control->parentWidget()->rect().contains(control->geometry()));
    }

    // A desktop font larger than the design's 8 pt is the window's, and every designed place and size grows
    // with it in proportion; a smaller one gives way to the design's. Made wider, the gain is shared as at
    // the design's font.
    void layoutFollowsTheDesktopFont_data() {
        // The factor is the point size divided by 8 above 8 pt, and 1.0 at or below it, because a
        // smaller desktop font gives way to the design's.
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("factor");
        QTest::newRow("design's 8 pt") << 8.0 << 1.0;
        QTest::newRow("smaller 6 pt") << 6.0 << 1.0;
        QTest::newRow("10 pt") << 10.0 << 1.25;
        QTest::newRow("12 pt") << 12.0 << 1.5;
        QTest::newRow("20 pt") << 20.0 << 2.5;
    }
    void layoutFollowsTheDesktopFont() {
        QFETCH(double, points);
        QFETCH(double, factor);
        const auto scaled = [factor](int v) { return int(std::lround(v * factor)); };
        // Edges are scaled, not widths, so that neighbouring controls stay touching after
        // rounding. At 1.25, {8, 8, 569, 161} gives x 10 and right edge lround(721.25) = 721, so
        // width 711; y 10 and bottom 211, so height 201.
        const auto scaledRect = [&](const QRect& r) {
            return QRect(scaled(r.x()), scaled(r.y()), scaled(r.x() + r.width()) - scaled(r.x()),
                         scaled(r.y() + r.height()) - scaled(r.y()));
        };
        // Built with kDesignedSettings and the given desktop point size.
        FormHarness h(kDesignedSettings, points);
        // The window and its children carry the larger of the desktop size and 8 pt.
        QCOMPARE(h->font().pointSizeF(), std::max(points, 8.0));
        QCOMPARE(h->cbAutoAnalyze->font().pointSizeF(), std::max(points, 8.0));
        h->resize(scaled(583), scaled(398));
        h->show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form()));
        QTRY_COMPARE(h->PageCon->geometry(), scaledRect({8, 8, 569, 161}));
        const QList<std::pair<QWidget*, QRect>> designed{
            {h->cbPath, {96, 2, 393, 21}},          {h->bPathPlus, {520, 1, 23, 22}},
            {h->cbAutoAnalyze, {316, 30, 237, 17}}, {h->dtpTime, {268, 102, 81, 21}},
            {h->bSearch, {448, 77, 105, 34}},
        };
        for (const auto& [control, place] : designed)
            QTRY_COMPARE(control->geometry(), scaledRect(place));
        // The list fills the window below the pages (its height leaves the status bar out).
        QCOMPARE(h->lwFiles->pos(), QPoint(scaled(8), scaled(168)));
        QCOMPARE(h->lwFiles->geometry().right() + 1, h->centralWidget()->width() - scaled(7));
        QCOMPARE(h->lwFiles->columnWidth(2), scaled(250));
        QCOMPARE(h->sbPanel1->width(), scaled(200));
        // The about window grows alike; its link and its version box stay on the empty lines of its text
        // left for them, however the text's lines grew.
        THelpForm& about = h->AboutWindow();
        // The about window's designed 517 by 333 scales with the same factor.
        QCOMPARE(about.size(), QSize(scaled(517), scaled(333)));
        const int line = QFontMetrics(about.lText->font()).lineSpacing();
        // Turns a control's vertical centre, measured from the top of the text label, into the
        // index of the text line it sits on.
        const auto lineOf = [&](const QWidget* control) {
            return (control->geometry().center().y() - about.lText->y()) / line;
        };
        // The text's lines are split on CRLF, so a control's line index can be matched against an
        // empty line.
        const QStringList lines = about.lText->text().split(QStringLiteral("\r\n"));
        for (const QWidget* control :
             {static_cast<QWidget*>(about.lLink), static_cast<QWidget*>(about.eWMR)}) {
            const int at = lineOf(control);
            QVERIFY2(at >= 0 && at < lines.size() && lines[at].isEmpty(),
                     qPrintable(QStringLiteral("%1 on line %2").arg(control->objectName()).arg(at)));
        }

        // The options' places moved by an option are designed places too.
        h->optEnableEraseOption->click();
        // After the option is enabled, bClear is at x 112 instead of its designed 8, and that
        // moved place scales as well.
        QTRY_COMPARE(h->bClear->geometry(), scaledRect({112, 72, 97, 33}));

        // Made 200 px wider and 100 px taller than the scaled design, the gain is shared as at 8
        // pt: cbPath widens and bSearch moves right.
        h->resize(scaled(583) + 200, scaled(398) + 100);
        QTRY_COMPARE(h->PageCon->width(), h->centralWidget()->width() - scaled(14));
        const int gain = h->PageCon->width() - scaled(569);
        QTRY_COMPARE(h->cbPath->geometry(), scaledRect({96, 2, 393, 21}).adjusted(0, 0, gain, 0));
        QTRY_COMPARE(h->bSearch->geometry(), scaledRect({448, 77, 105, 34}).translated(gain, 0));
    }

    // Maximised, the columns fill the list (the room goes to the name and path columns); the widths the
    // settings keep stay the columns' own.
    void columnsUseTheListsWidth() {
        // Shown first and then maximised, so that column filling reacts to a real change in width.
        FormHarness h;
        h->show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form()));
        h->showMaximized();
        QTRY_VERIFY(h->width() > 700);
        // The six designed columns alone (with the duration and site columns too they are wider than this
        // screen, and there is no room to share).
        for (int i = 6; i < h->lwFiles->columnCount(); ++i)
            ListColumns::SetShown(h->lwFiles, i, false);
        // Hidden columns report a width of 0 from the header, so the sum covers only the shown
        // columns.
        const auto total = [&] {
            int sum = 0;
            for (int i = 0; i < h->lwFiles->columnCount(); ++i)
                sum += h->lwFiles->columnWidth(i);
            return sum;
        };
        // The shown columns must add up exactly to the viewport's width, with nothing left over.
        QTRY_COMPARE(total(), h->lwFiles->viewport()->width());
        const QList<int> designed{100, 100, 250, DesignedColumnWidth(h->lwFiles, 3), 70, 65};
        for (int i = 0; i < 6; ++i) {
            // The stored own width stays the designed one even for the columns that took the extra
            // room; only the date, size and type columns keep their designed actual width too.
            QCOMPARE(h->columnFill().OwnWidth(i), designed[i]);
            if (i >= 3) QCOMPARE(h->lwFiles->columnWidth(i), designed[i]); // date, size, type keep theirs
        }
        // A column the user widens keeps that width as its own.
        h->lwFiles->setColumnWidth(3, 150);
        QCOMPARE(h->columnFill().OwnWidth(3), 150);
    }

    // The path box offers its remembered paths in a list under it; what is typed stays as typed, and Enter
    // searches the typed folder.
    void pathBoxCompletesInAList() {
        // Two folders share the prefix typed, and only the longer one is in the history, so typing
        // the shorter name makes the completer offer the longer one.
        TestTree tree;
        tree.file("typed/a.tmp", "x");
        tree.file("typed-and-longer/b.tmp", "x");
        FormHarness h;
        // Adds the longer folder to the path box's history before the window is shown.
        HistoryPush(tree.root() + "typed-and-longer", -1, h->cbPath);
        h->show();
        QVERIFY(QTest::qWaitForWindowActive(&h.form()));
        h->cbPath->lineEdit()->setFocus();
        h.setPath(tree.root() + "typed");
        // The popup completion mode leaves the typed text unchanged instead of filling in the
        // offered path.
        QCOMPARE(h->cbPath->currentText(), tree.root() + "typed");
        QCOMPARE(h->cbPath->completer()->completionMode(), QCompleter::PopupCompletion);
        QTRY_VERIFY(h->cbPath->completer()->popup()->isVisible());
        // Return goes to whichever widget has focus while the popup is open, and must still search
        // the typed folder.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Only a.tmp is found, so the search ran on the typed folder and not on the suggested one;
        // the search root gets a trailing slash.
        QTRY_COMPARE(h.captions(), QStringList{"a.tmp"});
        QCOMPARE(h->SearchRoot, tree.root() + "typed/");
    }

    void activePageIsRestored_data() {
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("expected");
        // There are four pages, so a saved index of 7 is out of range and restoring leaves the
        // current page as it was, here index 1.
        QTest::newRow("copy page") << 2 << 2;
        QTest::newRow("no such page leaves it") << 7 << 1;
    }
    void activePageIsRestored() {
        QFETCH(int, saved);
        FormHarness h;
        h->PageCon->setCurrentIndex(2);
        // Remembering stores the current page index, here 2, in SavedTabIndex.
        h->RememberActivePage();
        QCOMPARE(h->SavedTabIndex, 2);
        // The stored index is then overwritten with the row's value and another page is made
        // current, so restoring has something to change.
        h->SavedTabIndex = saved;
        h->PageCon->setCurrentIndex(1);
        h->RestoreActivePage();
        QTEST(h->PageCon->currentIndex(), "expected");
    }

    void aboutWindowDisablesTheMainWindowUntilDismissed_data() {
        QTest::addColumn<bool>("byCloseBox");
        // The about window is dismissed once with its OK button and once through its close box,
        // and both must re-enable the main window.
        QTest::newRow("OK") << false;
        QTest::newRow("close box") << true;
    }
    void aboutWindowDisablesTheMainWindowUntilDismissed() {
        QFETCH(bool, byCloseBox);
        FormHarness h;
        h->show();
        QVERIFY(!h->AboutWindow().isVisible());
        h->bHelp->click();
        QVERIFY(h->AboutWindow().isVisible());
        // While the about window is open, the main window is disabled but the about window itself
        // stays enabled.
        QVERIFY(!h->isEnabled());
        QVERIFY(h->AboutWindow().isEnabled());
        QCOMPARE(h->AboutWindow().windowTitle(), QString("О программе"));
        if (byCloseBox)
            h->AboutWindow().close();
        else
            h->AboutWindow().bOK->click();
        QVERIFY(!h->AboutWindow().isVisible());
        QVERIFY(h->isEnabled());
    }
};

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
