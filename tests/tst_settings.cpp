/*
 * Tests how the main form, TCacheFindForm, loads and saves its settings file. It covers stored
 * values reaching the controls, changes written back in place, first-start defaults, stored
 * geometry fitted to the screen and scale, dates stored under other locales, where the file lives,
 * damaged or huge values, resetting, and saves that fail. Most cases hand settings text to
 * FormHarness, check the form through it, then destroy the form, which saves, and read the file
 * back with IniFile. Qt's standard-paths test mode stays on, and init and cleanup empty the test
 * config folder so no case sees another's file.
 */
#include "FileSizeLimit.h"
#include "FormHarness.h"
#include "UnexpectedBoxCloser.h"
#include "base/IniFile.h"
#include "base/RowText.h"
#include "config/AppPaths.h"
#include "config/Settings.h"
#include "config/StandardCachePaths.h"
#include "core/HistoryList.h"
#include "core/MessageBox.h"
#include "desktop/HelpForm.h"
#include "search/ResultList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder the program uses when no settings file sits in the working folder; under test mode it
// lies inside Qt's test location, not the user's real configuration.
QString testConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Trovegleaner");
}

// Replaces the @DATE@ placeholder with 3 February 2021 in the locale's short form, so the stored
// date parses whatever locale the test runs under.
QByteArray withStoredDate(QByteArray text) {
    // Dates are stored in the user's short date format.
    return text.replace("@DATE@", QLocale::system().toString(QDate(2021, 2, 3), ShortDateFormat()).toUtf8());
}

// A full hand-written settings file. It starts with a comment line that a rewrite must keep, and
// cbPrograms and cbExt each have a count of 2 but no entry 0, which the load is expected to fill
// in.
const QByteArray kStored = withStoredDate(QByteArrayLiteral("; written by hand\n"
                                                            "[Position]\n"
                                                            "Top=40\n"
                                                            "Left=30\n"
                                                            "ClientHeight=420\n"
                                                            "ClientWidth=610\n"
                                                            "lwFiles.Columns[0].Width=111\n"
                                                            "lwFiles.Columns[5].Width=66\n"
                                                            "bCopyName.Visible=1\n"
                                                            "eTempNewName.Visible=1\n"
                                                            "bClearTempName.Visible=1\n"
                                                            "[Values]\n"
                                                            "cbPath.Text=/typed/path/\n"
                                                            "cbExt.Text=flv\n"
                                                            "cbSubDirs.Checked=0\n"
                                                            "cbSize.Checked=1\n"
                                                            "cbDate.Checked=1\n"
                                                            "cbAutoAnalyze.Checked=0\n"
                                                            "eSize.Text=250\n"
                                                            "dtpDate.Date=@DATE@\n"
                                                            "dtpTime.Time=04:05:06\n"
                                                            "cbHideUnknown.Checked=0\n"
                                                            "eTempNewName.Text=Artist - \n"
                                                            "[Folders]\n"
                                                            "cbFolders.Items.Count=2\n"
                                                            "cbFolders.Items[0]=/music/\n"
                                                            "cbFolders.Items[1]=/video/\n"
                                                            "cbFolders.ItemIndex=1\n"
                                                            "[Programs]\n"
                                                            "cbPrograms.Items.Count=2\n"
                                                            "cbPrograms.Items[1]=/usr/bin/vlc\n"
                                                            "cbPrograms.ItemIndex=1\n"
                                                            "[Paths]\n"
                                                            "cbPath.Items.Count=2\n"
                                                            "cbPath.Items[0]=/a/\n"
                                                            "cbPath.Items[1]=/b/\n"
                                                            "cbPath.ItemIndex=-1\n"
                                                            "[Extensions]\n"
                                                            "cbExt.Items.Count=2\n"
                                                            "cbExt.Items[1]=mp3\n"
                                                            "cbExt.ItemIndex=-1\n"
                                                            "[Other]\n"
                                                            "Mine=keep\n"
                                                            "[Options]\n"
                                                            "FirstStart=0\n"
                                                            "optDblClick.Checked=1\n"
                                                            "optDblClickRunApp.Checked=0\n"
                                                            "optAutoContinue.Checked=1\n"
                                                            "optBreakCopy.Checked=0\n"
                                                            "optAutoStop.Checked=1\n"
                                                            "optMinToTray.Checked=1\n"
                                                            "optCloseToTray.Checked=1\n"
                                                            "optCopyMsg.Checked=0\n"
                                                            "optTrayAutoSearch.Checked=0\n"
                                                            "optActivateAutoSearch.Checked=1\n"
                                                            "optEnableEraseOption.Checked=1\n"
                                                            "optHideHints.Checked=0\n"
                                                            "optWriteID3.Checked=0\n"));

// A browser cache in the user's cache folder of Qt's test mode, there while the object lives.
struct FakeBrowserCache {
    // The whole fake browser tree; removing it also removes the nested cache folder.
    const QString root =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/chromium");
    // The cache folder itself; the first-start test expects it as the only entry in the path
    // history.
    const QString folder = root + QStringLiteral("/Default/Cache/Cache_Data");
    // mkpath creates every missing level, so the folder exists before any form looks for standard
    // cache folders.
    FakeBrowserCache() { QDir().mkpath(folder); }
    // Removes the tree from the root, so a later test finds no browser cache.
    ~FakeBrowserCache() { QDir(root).removeRecursively(); }
};

} // namespace

// Each slot builds its own form, so controls never carry over. Message boxes are recorded, not
// shown, and each test answers them in advance with setNextAnswer.
class SettingsTest : public QObject {
    Q_OBJECT
    std::optional<DesktopFontSize> font_;
private slots:
    // Test mode must be on before any form computes a path, or the tests would read and write the
    // user's real settings.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The desktop's font is the design's, so that the window's places and sizes are the designed ones.
        font_.emplace(8);
    }
    // Forgets boxes recorded by earlier tests, so counts such as shown().size() == 1 cover only
    // the current one.
    void init() {
        MessageBox::clearShown();
        QDir(testConfigFolder()).removeRecursively();
    }
    // Removes the file a test's form saved into the standard folder, so the next test again starts
    // without one.
    void cleanup() { QDir(testConfigFolder()).removeRecursively(); }

    // Every check here compares against a value in kStored, not against the designed defaults.
    void storedSettingsReachTheControls() {
        FormHarness h(kStored);
        QCOMPARE(h->pos(), QPoint(30, 40));
        QCOMPARE(h->size(), QSize(610, 420));
        QCOMPARE(h->lwFiles->columnWidth(0), 111);
        // Column 2 has no stored width, so it keeps its designed 250 (the same as firstStart's
        // list), while columns 0 and 5 take 111 and 66 from the file.
        QCOMPARE(h->lwFiles->columnWidth(2), 250);
        QCOMPARE(h->lwFiles->columnWidth(5), 66);
        QVERIFY(!h->bCopyName->isHidden() && !h->eTempNewName->isHidden() && !h->bClearTempName->isHidden());
        QCOMPARE(h->cbPath->currentText(), QStringLiteral("/typed/path/"));
        // Both stored entries are present, and ItemIndex=-1 selects none of them, so the box shows
        // cbPath.Text instead.
        QCOMPARE(HistoryOf(h->cbPath), (QStringList{"/a/", "/b/"}));
        QCOMPARE(h->cbExt->currentText(), QStringLiteral("flv"));
        // Entry 0 is missing in the file, so it is filled with "*"; entry 1 comes from the file.
        QCOMPARE(HistoryOf(h->cbExt), (QStringList{"*", "mp3"}));
        QVERIFY(!h->cbSubDirs->isChecked());
        // Checking a filter box also enables its edit, as the date box enables both the date edit
        // and bNow on the next line.
        QVERIFY(h->cbSize->isChecked() && h->eSize->isEnabled());
        QVERIFY(h->cbDate->isChecked() && h->dtpDate->isEnabled() && h->bNow->isEnabled());
        QCOMPARE(h->eSize->text(), QStringLiteral("250"));
        QCOMPARE(h->dtpDate->date(), QDate(2021, 2, 3));
        QCOMPARE(h->dtpTime->time(), QTime(4, 5, 6));
        // The value stored as "Artist - " comes back without its trailing space.
        QCOMPARE(h->eTempNewName->text(), QStringLiteral("Artist -"));
        QCOMPARE(h->cbFolders->currentText(), QStringLiteral("/video/"));
        // Entry 0 is missing here too and shows the list's default entry, while ItemIndex=1
        // selects the stored program.
        QCOMPARE(HistoryOf(h->cbPrograms), (QStringList{"<по-умолчанию>", "/usr/bin/vlc"}));
        QCOMPARE(h->cbPrograms->currentIndex(), 1);
        // optAutoContinue is enabled only while optAutoStop is checked; the auto stop rows in
        // damagedAndOddFiles check the other half of this rule.
        QVERIFY(h->optAutoStop->isChecked() && h->optAutoContinue->isEnabled() &&
                h->optAutoContinue->isChecked());
        // The erase option controls whether bErase is shown at all, not just whether it is
        // enabled.
        QVERIFY(h->optEnableEraseOption->isChecked() && !h->bErase->isHidden());
        QVERIFY(!h->optCopyMsg->isChecked() && !h->optWriteID3->isChecked() &&
                h->optActivateAutoSearch->isChecked());
        // FirstStart=0 in the file clears the flag, so no about window will be offered.
        QVERIFY(!h->FirstStart);
    }

    // The window writes back what it shows; lines it does not own stay, and entries of a list that
    // shrank stay in the file beyond the new count.
    void changedSettingsAreWrittenBack() {
        // The form changes below are saved only when destroyForm runs, after which the file is
        // read with IniFile and as raw text.
        FormHarness h(kStored);
        h->move(70, 80);
        h->resize(640, 470);
        // Column 3 has no stored width, so writing it proves that widths are saved for every
        // column, not only for those read in.
        h->lwFiles->setColumnWidth(3, 140);
        h->cbPath->setEditText(QStringLiteral("/new/"));
        h->cbSubDirs->setChecked(true);
        h->dtpDate->setDate(QDate(2026, 12, 16));
        h->dtpTime->setTime(QTime(23, 0, 1));
        h->cbFolders->removeItem(0); // "/video/" stays selected at 0
        h->cbExt->setCurrentIndex(1);
        h->optHideHints->setChecked(true);
        // A value with a line break, brackets and '=' must survive the round trip unchanged
        // (checked below) without breaking the file's sections.
        h->eTempNewName->setText(QStringLiteral("line\nbreak [x]=y"));
        const QString file = h.settingsFile();
        h.destroyForm();

        const IniFile ini(file);
        QCOMPARE(ini.readInt(u"Position", u"Left", 0), 70);
        QCOMPARE(ini.readInt(u"Position", u"Top", 0), 80);
        QCOMPARE(ini.readInt(u"Position", u"ClientWidth", 0), 640);
        QCOMPARE(ini.readInt(u"Position", u"ClientHeight", 0), 470);
        // The key did not exist in kStored, so the save adds it to the existing Position section.
        QCOMPARE(ini.readInt(u"Position", u"lwFiles.Columns[3].Width", 0), 140);
        QCOMPARE(ini.readString(u"Values", u"cbPath.Text", {}), QStringLiteral("/new/"));
        QCOMPARE(ini.readString(u"Values", u"cbSubDirs.Checked", {}), QStringLiteral("1"));
        QCOMPARE(ini.readDate(u"Values", u"dtpDate.Date", {}), QDate(2026, 12, 16));
        QCOMPARE(ini.readTime(u"Values", u"dtpTime.Time", {}), QTime(23, 0, 1));
        QCOMPARE(ini.readString(u"Values", u"eTempNewName.Text", {}), QStringLiteral("line\nbreak [x]=y"));
        // After removeItem(0) the list holds only "/video/", so the count drops from 2 to 1 and
        // the index from 1 to 0.
        QCOMPARE(ini.readInt(u"Folders", u"cbFolders.Items.Count", -5), 1);
        QCOMPARE(ini.readString(u"Folders", u"cbFolders.Items[0]", {}), QStringLiteral("/video/"));
        QCOMPARE(ini.readString(u"Folders", u"cbFolders.Items[1]", {}), QStringLiteral("/video/"));
        QCOMPARE(ini.readInt(u"Folders", u"cbFolders.ItemIndex", -5), 0);
        // The edit text "/new/" matches no history entry, so the saved index stays -1.
        QCOMPARE(ini.readInt(u"Paths", u"cbPath.ItemIndex", -5), -1);
        QCOMPARE(ini.readInt(u"Extensions", u"cbExt.ItemIndex", -5), 1);
        // The programs list was not touched, so its count stays 2 even though entry 0 was never
        // written in the original file.
        QCOMPARE(ini.readInt(u"Programs", u"cbPrograms.Items.Count", -5), 2);
        QCOMPARE(ini.readString(u"Options", u"optHideHints.Checked", {}), QStringLiteral("1"));
        QCOMPARE(ini.readString(u"Options", u"FirstStart", {}), QStringLiteral("0"));
        // The Other section belongs to no control and survives the rewrite.
        QCOMPARE(ini.readString(u"Other", u"Mine", {}), QStringLiteral("keep"));
        const QByteArray text = readAll(file);
        // The rewrite keeps the original order of lines: the comment line first, then Position
        // with its first key Top now holding 80.
        QVERIFY(text.startsWith("; written by hand\n[Position]\nTop=80\n"));
        QCOMPARE(text.count("[Values]"), 1);
        QCOMPARE(text.count("[Options]"), 1);
        // The eight are kStored's sections: Position, Values, Folders, Programs, Paths,
        // Extensions, Other and Options, each preceded by a line break, Position included because
        // of the comment line above it.
        QCOMPARE(text.count("\n["), 8); // no section added by the text with a line break
    }

    // A first start: no settings file anywhere. The defaults apply, the standard cache folders fill the
    // path history, the about window shows over the disabled window, and the next start is no first one.
    void firstStart() {
        // Must be created before the form, because the form looks for standard cache folders while
        // it starts up.
        const FakeBrowserCache cache;
        const QString chromium = cache.folder;
        {
            // An empty working folder with no settings file in it, so the form falls back to the
            // standard config folder, which init emptied.
            QTemporaryDir work;
            const QString previous = QDir::currentPath();
            QDir::setCurrent(work.path());
            auto form = std::make_unique<TCacheFindForm>();
            // With no file in the working folder the form picks the standard folder's
            // TG_config.ini.
            QCOMPARE(form->ConfigFileName, testConfigFolder() + QStringLiteral("/TG_config.ini"));
            QVERIFY(form->FirstStart);
            // The designed place, where the screen has room for it (a small screen fits the window in).
            const QRect available = form->screen()->availableGeometry();
            if (available.contains(QRect(300, 200, 600, 450))) QCOMPARE(form->pos(), QPoint(300, 200));
            QVERIFY(available.contains(form->frameGeometry()));
            QCOMPARE(form->size(), QSize(600, 450));
            const QList<int> widths{100, 100, 250, 120, 70, 65};
            // Columns 0, 1, 2, 4 and 5 must match the designed widths exactly; column 3 only has a
            // lower bound.
            for (int i = 0; i < 6; ++i) {
                // The date column is as designed, or wider where the locale's date and time need it.
                const int width = form->lwFiles->columnWidth(i);
                if (i == 3) {
                    // The column must fit the text DateTimeText makes for this moment, plus an
                    // 8-pixel margin, in the list's own font.
                    const QString date = DateTimeText(QDateTime(QDate(2026, 12, 28), QTime(20, 58, 58)));
                    QVERIFY(width >= 120);
                    QVERIFY2(QFontMetrics(form->lwFiles->font()).horizontalAdvance(date) + 8 <= width,
                             qPrintable(date));
                } else {
                    QCOMPARE(width, widths[i]);
                }
            }
            // The fake browser cache is the only standard cache folder found, so the history holds
            // exactly it and the path box shows it.
            QCOMPARE(HistoryOf(form->cbPath), QStringList{chromium});
            QCOMPARE(form->cbPath->currentText(), chromium);
            QCOMPARE(form->cbExt->currentText(), QStringLiteral("*"));
            // On a first start the extension history is the full default list, not the partly
            // filled one kStored produces.
            QCOMPARE(HistoryOf(form->cbExt), DefaultExtLists());
            QVERIFY(form->cbSubDirs->isChecked() && form->cbHideUnknown->isChecked());
            QVERIFY(!form->cbSize->isChecked() && !form->cbDate->isChecked());
            QVERIFY(form->cbAutoAnalyze->isChecked());
            QCOMPARE(form->eSize->text(), QStringLiteral("100"));
            // The date and time controls start at the designed default moment.
            QCOMPARE(QDateTime(form->dtpDate->date(), form->dtpTime->time()),
                     QDateTime(QDate(1983, 6, 19), QTime(23, 59, 59)));
            QVERIFY(form->optDblClick->isChecked() && form->optDblClickRunApp->isChecked() &&
                    form->optDblClickRunApp->isEnabled());
            QVERIFY(!form->optAutoStop->isChecked() && !form->optAutoContinue->isEnabled());
            QVERIFY(form->optBreakCopy->isChecked() && form->optCopyMsg->isChecked() &&
                    form->optWriteID3->isChecked());
            QVERIFY(!form->optEnableEraseOption->isChecked() && form->bErase->isHidden());
            // bCopyName is hidden by default; kStored has to set bCopyName.Visible=1 to show it.
            QVERIFY(!form->bCopyName->isVisibleTo(form->tsRename));

            form->show();
            // The form has to be shown first. The about window then disables the form and clears
            // FirstStart at once; its OK button enables the form again.
            form->ShowAboutOnFirstStart();
            QVERIFY(form->AboutWindow().isVisible());
            QVERIFY(!form->isEnabled());
            QVERIFY(!form->FirstStart);
            form->AboutWindow().bOKClick();
            QVERIFY(form->isEnabled());
            // Destroying the form saves. The new file records FirstStart=0 and the found cache
            // folder as path history entry 0.
            form.reset();
            const IniFile ini(testConfigFolder() + QStringLiteral("/TG_config.ini"));
            QCOMPARE(ini.readString(u"Options", u"FirstStart", {}), QStringLiteral("0"));
            QCOMPARE(ini.readString(u"Paths", u"cbPath.Items[0]", {}), chromium);

            // A second start reads the file just written, so it is no first start and the history
            // is not doubled.
            form = std::make_unique<TCacheFindForm>();
            QVERIFY(!form->FirstStart);
            QCOMPARE(HistoryOf(form->cbPath), QStringList{chromium});
            form.reset();
            // The working folder is restored only after both forms are gone, so neither one sees
            // the test's own folder.
            QDir::setCurrent(previous);
        }
    }

    // What a first start (no settings file) sets up, and that a file without those keys keeps its meaning.
    void firstStartDefaults_data() {
        // An empty value means the case writes no settings file at all, which is a first start.
        QTest::addColumn<QByteArray>("file"); // empty: no settings file at all
        QTest::addColumn<bool>("musicFolder");
        QTest::addColumn<bool>("autoAnalyze");
        QTest::addColumn<bool>("musicInHistory");
        const QByteArray noKeys = "[Options]\nFirstStart=0\n";
        // Rows: with no file the analysis box starts checked and an existing Music folder enters
        // cbFolders; any file, even one with FirstStart=1 or without FirstStart, keeps analysis
        // off unless it says otherwise and adds no music folder.
        QTest::newRow("no file, a music folder") << QByteArray() << true << true << true;
        QTest::newRow("no file, no music folder") << QByteArray() << false << true << false;
        QTest::newRow("file without the keys") << noKeys << true << false << false;
        QTest::newRow("file on a first start")
            << QByteArray("[Options]\nFirstStart=1\n") << true << false << false;
        QTest::newRow("stored analysis on") << noKeys + "[Values]\ncbAutoAnalyze.Checked=1\n"
                                            << true << true << false;
        QTest::newRow("stored analysis off, no other key")
            << QByteArray("[Values]\ncbAutoAnalyze.Checked=0\n") << true << false << false;
    }
    void firstStartDefaults() {
        QFETCH(QByteArray, file);
        QFETCH(bool, musicFolder);
        QFETCH(bool, autoAnalyze);
        QFETCH(bool, musicInHistory);
        // A home of its own: no browser cache in it, and a music folder only where the case says.
        QTemporaryDir home;
        // Saved so it can be restored at the end; HOME decides both the Music location and the
        // user's cache folder below.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString music = home.path() + QStringLiteral("/Music");
        if (musicFolder) QVERIFY(QDir().mkpath(music));
        // Confirms that the music location follows the changed HOME before any case relies on it.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::MusicLocation), music);
        // With a fresh HOME no browser cache exists, so the path box can only show the user's
        // cache folder.
        QVERIFY(StandardCacheFolders().isEmpty());
        {
            QTemporaryDir work;
            const QString previous = QDir::currentPath();
            QDir::setCurrent(work.path());
            // An empty file column means a first start, so no settings file is written.
            if (!file.isEmpty()) {
                QFile settings(work.filePath(QStringLiteral("TG_config.ini")));
                QVERIFY(settings.open(QIODevice::WriteOnly));
                settings.write(file);
            }
            auto form = std::make_unique<TCacheFindForm>();
            QCOMPARE(form->cbAutoAnalyze->isChecked(), autoAnalyze);
            QCOMPARE(HistoryOf(form->cbFolders), musicInHistory ? QStringList{music} : QStringList{});
            // Never "/": the first search would walk the whole file system.
            QCOMPARE(form->cbPath->currentText(), UserCacheFolder());
            // Proves that the cache folder shown comes from the changed HOME and not from the real
            // one.
            QVERIFY(UserCacheFolder().startsWith(home.path()));
            form.reset();
            QDir::setCurrent(previous);
        }
        qputenv("HOME", oldHome);
    }

    // A window place or size stored for another screen is fitted to the available screen.
    void storedPlaceFitsTheScreen_data() {
        // The rectangle's four numbers go into the file as Left, Top, ClientWidth and
        // ClientHeight.
        QTest::addColumn<QRect>("stored"); // Left, Top, ClientWidth, ClientHeight
        QTest::addColumn<bool>("keptAsStored");
        QTest::newRow("on the screen") << QRect(30, 40, 610, 420) << true;
        // Rows 2 to 5 lie wholly or partly outside any usual test screen, so only the fitted frame
        // is checked for them, never the stored numbers.
        QTest::newRow("right of the screen") << QRect(3000, 200, 600, 450) << false;
        QTest::newRow("left of and above the screen") << QRect(-2000, -1500, 600, 450) << false;
        QTest::newRow("bigger than the screen") << QRect(0, 0, 2600, 1600) << false;
        QTest::newRow("partly off the bottom") << QRect(100, 500, 600, 450) << false;
    }
    void storedPlaceFitsTheScreen() {
        QFETCH(QRect, stored);
        QFETCH(bool, keptAsStored);
        const QByteArray file =
            QStringLiteral("[Position]\nLeft=%1\nTop=%2\nClientWidth=%3\nClientHeight=%4\n"
                           "[Options]\nFirstStart=0\n")
                .arg(stored.x())
                .arg(stored.y())
                .arg(stored.width())
                .arg(stored.height())
                .toUtf8();
        FormHarness h(file);
        const QRect available = h->screen()->availableGeometry();
        // Holds for every row: the frame, title bar included, lies inside the available area. A
        // failure prints the frame as x,y widthxheight.
        QVERIFY2(available.contains(h->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                        .arg(h->frameGeometry().x())
                                                                        .arg(h->frameGeometry().y())
                                                                        .arg(h->frameGeometry().width())
                                                                        .arg(h->frameGeometry().height())));
        // Only a place that already fits keeps its exact stored position and size.
        if (keptAsStored) {
            QCOMPARE(h->pos(), stored.topLeft());
            QCOMPARE(h->size(), stored.size());
        }
    }

    // A stored date or time written under another locale is read in the forms the program writes.
    void storedMomentInOtherForms_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDate>("expectedDate");
        QTest::addColumn<QTime>("expectedTime");
        const QDate day(2026, 12, 17);
        // The first row uses the forms this locale writes; the others are fixed strings that must
        // parse whatever the locale is.
        QTest::newRow("current locale")
            << QLocale::system().toString(day, ShortDateFormat())
            << QLocale::system().toString(QTime(16, 5, 6), LongTimeFormat()) << day << QTime(16, 5, 6);
        QTest::newRow("C locale") << "17 Dec 2026"
                                  << "16:05:06" << day << QTime(16, 5, 6);
        QTest::newRow("Russian") << "17.12.2026"
                                 << "16:05:06" << day << QTime(16, 5, 6);
        // 4:05:06 PM must become 16:05:06, so a 12-hour clock with an AM/PM marker is accepted
        // too.
        QTest::newRow("English, United States") << "12/17/2026"
                                                << "4:05:06 PM" << day << QTime(16, 5, 6);
        QTest::newRow("English, United Kingdom") << "17/12/2026"
                                                 << "16:05:06" << day << QTime(16, 5, 6);
        QTest::newRow("ISO 8601") << "2026-12-17"
                                  << "16:05:06" << day << QTime(16, 5, 6);
        // Nothing reads: the designed defaults, as before.
        QTest::newRow("unreadable") << "someday"
                                    << "teatime" << QDate(1983, 6, 19) << QTime(23, 59, 59);
    }
    void storedMomentInOtherForms() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QDate, expectedDate);
        QFETCH(QTime, expectedTime);
        // arg(date, time) fills %1 and %2 in one pass, so a % inside the date text could not be
        // taken as a placeholder.
        FormHarness h(QStringLiteral("[Values]\ndtpDate.Date=%1\ndtpTime.Time=%2\n[Options]\nFirstStart=0\n")
                          .arg(date, time)
                          .toUtf8());
        QCOMPARE(h->dtpDate->date(), expectedDate);
        QCOMPARE(h->dtpTime->time(), expectedTime);
    }

    void whereTheFileLives() {
        QTemporaryDir work;
        QTemporaryDir config;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(work.path());
        // Test mode would override XDG_CONFIG_HOME; it is turned off so the real lookup through
        // the environment variable can be seen. It is turned back on before the test returns.
        QStandardPaths::setTestModeEnabled(false);
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        // With no file in the working folder the name comes from XDG_CONFIG_HOME, and the call
        // also creates the Trovegleaner folder, as the next check shows.
        QCOMPARE(MakeConfigFileName(), config.path() + QStringLiteral("/Trovegleaner/TG_config.ini"));
        QVERIFY(QFileInfo(config.path() + QStringLiteral("/Trovegleaner")).isDir());
        // An empty file in the working folder is enough: once it exists, it is chosen over the
        // config folder.
        QFile portable(work.filePath(QStringLiteral("TG_config.ini")));
        QVERIFY(portable.open(QIODevice::WriteOnly));
        portable.close();
        QCOMPARE(MakeConfigFileName(), work.filePath(QStringLiteral("TG_config.ini")));
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QStandardPaths::setTestModeEnabled(true);
        QDir::setCurrent(previous);
    }

    void damagedAndOddFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<int>("programIndex");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("pathText");
        QTest::addColumn<bool>("autoContinueEnabled");
        QTest::addColumn<bool>("firstStart");
        // Rows without their own FirstStart key start from base, so they are not first starts.
        const QByteArray base = "[Options]\nFirstStart=0\n";
        const QStringList defaults = DefaultExtLists();
        // Without a stored text the path box shows the user's cache folder, never "/".
        const QString cacheHome = UserCacheFolder();
        // Guards the rows below: their expected path text is this folder, so an empty or root
        // folder would make them meaningless.
        QVERIFY(!cacheHome.isEmpty() && cacheHome != "/");
        // Index -1 on a list holding only the default program still selects entry 0.
        QTest::newRow("program count 1, index -1")
            << base + "[Programs]\ncbPrograms.Items.Count=1\ncbPrograms.ItemIndex=-1\n"
            << QStringList{"<по-умолчанию>"} << 0 << defaults << QStringList{} << cacheHome << false << false;
        // With a count of 6 and no entries, the list is the defaults followed by two more
        // "swf,zip" entries.
        QTest::newRow("extension count 6 without entries")
            << base + "[Extensions]\ncbExt.Items.Count=6\n"
            << QStringList{"<по-умолчанию>"} << 0 << defaults + QStringList{"swf,zip", "swf,zip"}
            << QStringList{} << cacheHome << false << false;
        // The missing entry 1 of the paths is filled with "/tmp/", and the stored text "/t/" is
        // shown.
        QTest::newRow("path count 2, only entry 0")
            << base + "[Paths]\ncbPath.Items.Count=2\ncbPath.Items[0]=/x/\n[Values]\ncbPath.Text=/t/\n"
            << QStringList{"<по-умолчанию>"} << 0 << defaults << QStringList{"/x/", "/tmp/"} << "/t/" << false
            << false;
        // An index past the entries is ignored for paths, so the stored text stays. For programs
        // it leaves no item selected, so currentIndex is -1.
        QTest::newRow("index past the entries keeps the text")
            << base + "[Paths]\ncbPath.Items.Count=1\ncbPath.Items[0]=/x/\ncbPath.ItemIndex=7\n"
                      "[Programs]\ncbPrograms.Items.Count=2\ncbPrograms.Items[1]=/bin/"
                      "app\ncbPrograms.ItemIndex=9\n"
                      "[Values]\ncbPath.Text=/t/\n"
            << QStringList{"<по-умолчанию>", "/bin/app"} << -1 << defaults << QStringList{"/x/"} << "/t/"
            << false << false;
        QTest::newRow("selected path entry") << base + "[Paths]\ncbPath.Items.Count=2\ncbPath.Items[0]=/x/"
                                                       "\ncbPath.Items[1]=/y/\ncbPath.ItemIndex=1\n"
                                             << QStringList{"<по-умолчанию>"} << 0 << defaults
                                             << QStringList{"/x/", "/y/"} << "/y/" << false << false;
        // The appended keys land in the Options section, because base ends with that section.
        QTest::newRow("auto stop on")
            << base + "optAutoStop.Checked=1\noptAutoContinue.Checked=0\n"
            << QStringList{"<по-умолчанию>"} << 0 << defaults << QStringList{} << cacheHome << true << false;
        QTest::newRow("auto stop off, continue on")
            << base + "optAutoStop.Checked=0\noptAutoContinue.Checked=1\n"
            << QStringList{"<по-умолчанию>"} << 0 << defaults << QStringList{} << cacheHome << false << false;
        // A non-numeric FirstStart value such as "yes" still counts as a first start.
        QTest::newRow("first start yes")
            << QByteArray("[Options]\nFirstStart=yes\n") << QStringList{"<по-умолчанию>"} << 0 << defaults
            << QStringList{} << cacheHome << false << true;
        // A negative count and a word count both load no stored entries: the extension list keeps
        // only "*" and the path list stays empty.
        QTest::newRow("negative and word counts")
            << base + "[Extensions]\ncbExt.Items.Count=-3\n[Paths]\ncbPath.Items.Count=many\n"
            << QStringList{"<по-умолчанию>"} << 0 << QStringList{"*"} << QStringList{} << cacheHome << false
            << false;
    }
    void damagedAndOddFiles() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, programs);
        QFETCH(int, programIndex);
        QFETCH(QStringList, extensions);
        QFETCH(QStringList, paths);
        QFETCH(QString, pathText);
        QFETCH(bool, autoContinueEnabled);
        QFETCH(bool, firstStart);
        // One harness per row, with the row's file as its settings text.
        FormHarness h(file);
        QCOMPARE(HistoryOf(h->cbPrograms), programs);
        QCOMPARE(h->cbPrograms->currentIndex(), programIndex);
        QCOMPARE(HistoryOf(h->cbExt), extensions);
        QCOMPARE(HistoryOf(h->cbPath), paths);
        QCOMPARE(h->cbPath->currentText(), pathText);
        QCOMPARE(h->optAutoContinue->isEnabled(), autoContinueEnabled);
        QCOMPARE(h->FirstStart, firstStart);
    }

    // The list's order and the volume are kept from one start to the next (keys of their own); a file
    // without them starts unsorted at full volume, and a damaged value is ignored.
    void orderAndVolumeAreKept_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<int>("volume");
        const QByteArray options = "[Options]\nFirstStart=0\n";
        // Without the keys: column -1 means unsorted, with no sort indicator, and 1000 is full
        // volume.
        QTest::newRow("old file without the keys") << options << -1 << true << 1000;
        QTest::newRow("size falling, half volume")
            << options + "[Position]\nlwFiles.SortColumn=4\nlwFiles.SortAscending=0\n[Values]\ntbVolume."
                         "Position=500\n"
            << 4 << false << 500;
        // A column of 99 is out of range, so the list stays unsorted; a volume of -7 is clamped to
        // 0.
        QTest::newRow("damaged values")
            << options + "[Position]\nlwFiles.SortColumn=99\n[Values]\ntbVolume.Position=-7\n"
            << -1 << true << 0;
    }
    void orderAndVolumeAreKept() {
        QFETCH(QByteArray, stored);
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(int, volume);
        FormHarness h(stored);
        QCOMPARE(h->SortColumn, column);
        QCOMPARE(h->SortAscending, ascending);
        QCOMPARE(h->lwFiles->header()->isSortIndicatorShown(), column >= 0);
        QCOMPARE(h->tbVolume->value(), volume);
        // The tooltip shows the volume in per cent, so 500 on the slider reads as 50%.
        if (volume != 1000)
            QVERIFY(h->tbVolume->toolTip().startsWith(QString("Громкость %1% ").arg(volume / 10)));

        // Changed and written back, read by the next start.
        h->resultList().SortBy(2, true);
        h->tbVolume->setValue(250);
        const QString file = h.settingsFile();
        h.destroyForm();
        // The next start reads exactly the bytes the first form saved.
        FormHarness next(readAll(file));
        QCOMPARE(next->SortColumn, 2);
        QCOMPARE(next->SortAscending, true);
        QVERIFY(next->lwFiles->header()->isSortIndicatorShown());
        QCOMPARE(next->tbVolume->value(), 250);
    }

    // A size stored at another scale of the desktop (QT_SCALE_FACTOR, a screen's scale) is brought to this
    // one: the window covers as much of the screen as it did, instead of keeping the other scale's pixels.
    void aSizeFromAnotherScaleIsFitted_data() {
        // Zero writes no ScalePercent key, as in an older file.
        QTest::addColumn<int>("storedScale"); // per cent; 0: not stored (an older file)
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<double>("factor"); // of the stored size, at this scale
        QTest::newRow("older file") << 0 << QSize(610, 420) << 1.0;
        QTest::newRow("same scale") << 100 << QSize(610, 420) << 1.0;
        // Stored at 200 per cent, 305x210 is doubled to 610x420 here, and the place 20,30 becomes
        // 40,60.
        QTest::newRow("stored at twice the scale") << 200 << QSize(305, 210) << 2.0;
        QTest::newRow("stored at half the scale") << 50 << QSize(1220, 840) << 0.5;
    }
    void aSizeFromAnotherScaleIsFitted() {
        QFETCH(int, storedScale);
        QFETCH(QSize, stored);
        QFETCH(double, factor);
        QByteArray file = QStringLiteral("[Position]\nLeft=20\nTop=30\nClientWidth=%1\nClientHeight=%2\n")
                              .arg(stored.width())
                              .arg(stored.height())
                              .toUtf8();
        if (storedScale > 0) file += "ScalePercent=" + QByteArray::number(storedScale) + "\n";
        FormHarness h(file + "[Options]\nFirstStart=0\n");
        // The expected size and place divide by this ratio, so the check also holds on a scaled
        // screen.
        const double scale = h->screen()->devicePixelRatio(); // 1 in the tests
        QCOMPARE(h->size(),
                 QSize(qRound(stored.width() * factor / scale), qRound(stored.height() * factor / scale)));
        QCOMPARE(h->pos(), QPoint(qRound(20 * factor / scale), qRound(30 * factor / scale)));
        const QString saved = h.settingsFile();
        h.destroyForm();
        // The save records this screen's scale, 100 at a ratio of 1, so the next start does not
        // scale again.
        QCOMPARE(IniFile(saved).readInt(u"Position", u"ScalePercent", 0), qRound(scale * 100));
    }

    // A damaged count must not make the window load millions of entries or a window of gigapixels.
    void hugeValuesStayBounded() {
        // A count of two billion, a width of two billion, a negative height and a negative column
        // width in one file; all must be bounded while the real entry 0 still loads.
        FormHarness h("[Options]\nFirstStart=0\n[Paths]\ncbPath.Items.Count=2000000000\ncbPath.Items[0]=/x/\n"
                      "[Position]\nClientWidth=2000000000\nClientHeight=-5\nlwFiles.Columns[1].Width=-40\n");
        QCOMPARE(h->cbPath->itemText(0), QStringLiteral("/x/"));
        QVERIFY(h->cbPath->count() <= 1000);
        QVERIFY(h->width() <= 8192);
        QVERIFY(h->height() >= 0);
        // A negative stored width gives a zero-width column, not a negative one.
        QCOMPARE(h->lwFiles->columnWidth(1), 0);
    }

    void reset() {
        FormHarness h(kStored);
        const QString file = h.settingsFile();

        // The first click is refused: the file, the place and the box's title, text and buttons
        // are checked, with nothing reset.
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        h->bEraseOptions->click();
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].title, QStringLiteral("Внимание!"));
        QCOMPARE(MessageBox::shown()[0].text, QStringLiteral("Вы уверены, что хотите сбросить настройки?"));
        QCOMPARE(MessageBox::shown()[0].buttons, MessageBox::Buttons::OkCancel);
        QVERIFY(QFile::exists(file));
        QCOMPARE(h->pos(), QPoint(30, 40));

        // Resetting twice checks that a reset also works after a reset, and shows what accumulates
        // each time.
        for (int round = 1; round <= 2; ++round) {
            MessageBox::setNextAnswer(MessageBox::Answer::Ok);
            h->bEraseOptions->click();
            // Accepting deletes the file at once, before any save.
            QVERIFY(!QFile::exists(file));
            const QRect available = h->screen()->availableGeometry();
            if (available.contains(QRect(300, 200, 600, 450))) QCOMPARE(h->pos(), QPoint(300, 200));
            QVERIFY(available.contains(h->frameGeometry()));
            QCOMPARE(h->size(), QSize(600, 450));
            QCOMPARE(h->lwFiles->columnWidth(0), 100);
            QVERIFY(h->FirstStart);
            QVERIFY(h->cbSubDirs->isChecked() && !h->cbSize->isChecked() && !h->eSize->isEnabled());
            QVERIFY(!h->optAutoStop->isChecked() && !h->optAutoContinue->isEnabled());
            QVERIFY(h->bErase->isHidden());
            // The folder and path histories survive the reset, but nothing in them stays selected.
            QCOMPARE(HistoryOf(h->cbFolders), (QStringList{"/music/", "/video/"}));
            QCOMPARE(SelectedPosition(h->cbFolders), -1);
            QCOMPARE(HistoryOf(h->cbPath), (QStringList{"/a/", "/b/"}));
            QStringList extensions{"*", "mp3"};
            // Each reset appends the default extensions after the first one again, so round 2
            // holds them twice after "*" and "mp3".
            for (int i = 0; i < round; ++i)
                extensions << DefaultExtLists().mid(1);
            QCOMPARE(HistoryOf(h->cbExt), extensions);
            QCOMPARE(h->cbExt->currentIndex(), 0);
        }
        h.destroyForm();
        // The form was left in its reset state, so the save on destruction writes FirstStart=1.
        QCOMPARE(IniFile(file).readString(u"Options", u"FirstStart", {}), QStringLiteral("1"));
    }

    // A save that fails part way leaves the old file as it was and says so, naming the file.
    void failedSaveKeepsTheOldFile() {
        FormHarness h(kStored);
        const QString file = h.settingsFile();
        // 200000 characters make the saved file larger than the 8192-byte limit below, so the save
        // has to fail.
        h->eTempNewName->setText(QString(200000, u'x'));
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        {
            // The form is destroyed, and so saves, inside the limit's scope, so only this save is
            // affected.
            FileSizeLimit full(8192);
            h.destroyForm();
        }
        // The file is byte for byte the original kStored.
        QCOMPARE(readAll(file), kStored);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].title, QStringLiteral("Trovegleaner"));
        QVERIFY2(MessageBox::shown()[0].text.contains(file), qPrintable(MessageBox::shown()[0].text));
        // Only the settings file is left in its folder: a failed save leaves no other file, hidden
        // ones included.
        QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"TG_config.ini"});
    }

    // A folder where the settings file should be: the defaults apply, and the save reports its failure.
    void settingsPathIsAFolder() {
        UnexpectedBoxCloser closer;
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(work.path());
        // A folder takes the settings file's name in the working folder, which makes it the chosen
        // path (the next check).
        QVERIFY(QDir().mkdir(work.filePath(QStringLiteral("TG_config.ini"))));
        auto form = std::make_unique<TCacheFindForm>();
        QCOMPARE(form->ConfigFileName, work.filePath(QStringLiteral("TG_config.ini")));
        // The folder cannot be read as settings, so the defaults apply, such as cbSubDirs checked.
        QVERIFY(form->cbSubDirs->isChecked());
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        // Destroying the form tries to save. It reports the failure in exactly one box, and the
        // folder stays a folder.
        form.reset();
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(QFileInfo(work.filePath(QStringLiteral("TG_config.ini"))).isDir());
        QDir::setCurrent(previous);
    }
};

// QTEST_MAIN starts a full application, because these tests create real windows.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
