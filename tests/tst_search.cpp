/*
 * Drives whole searches through FormHarness over real folders built with TestTree, and checks the
 * rows, cells, status texts, histories and boxes that each search leaves. A search starts from
 * h.search() and returns once the scan is over. Tests that must act mid-scan queue a zero-delay
 * timer, which runs from inside the search's own event pumping after scanPump().setFrameMs(0).
 * Boxes are answered in advance with MessageBox::setNextAnswer and recorded in
 * MessageBox::shown(), which init clears before each test. The unreadable-folder test reruns
 * itself as another user when started as root.
 */
#include "FormHarness.h"
#include "TestTree.h"
#include "base/FileNameCodec.h"
#include "base/RowText.h"
#include "core/EventPump.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "desktop/SelectFolderDialog.h"
#include "media/ContentCopy.h"
#include "search/SearchPage.h"
#include "search/TypeAnalysis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Column indexes of a result row. Column 0 holds the caption, and the header of the last column
// changes when contents are analysed.
constexpr int kNewName = 1, kFolder = 2, kDate = 3, kSize = 4, kLast = 5;

// Sorted copy, for checks where the order in which the scan found the files does not matter.
QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}
} // namespace

class SearchTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so shown() holds only the boxes of the current test.
    void init() { MessageBox::clearShown(); }

    void emptyPathIsRefused() {
        FormHarness h;
        // Answered in advance, so the box returns at once with Ok.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h.search();
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, QString("Нет пути!"));
        QCOMPARE(MessageBox::shown()[0].title, QString("Ошибка!"));
        QCOMPARE(MessageBox::shown()[0].buttons, MessageBox::Buttons::Ok);
        // The search is refused before it starts: the button shows its idle text again and the
        // empty path is not added to the path history.
        QCOMPARE(h->bSearch->text(), QString("Найти"));
        QCOMPARE(h->cbPath->count(), 0);
    }

    void rowsComeExtensionByExtensionRootFirst() {
        TestTree tree;
        tree.file("a.mp3", "x");
        tree.file("b.flv", "x");
        tree.file("sub/c.mp3", "x");
        tree.file("sub/deeper/d.mp3", "x");
        tree.file("sub/e.flv", "x");
        tree.file("noext", "x");
        FormHarness h;
        h.setPath(tree.root());
        h->cbSubDirs->setChecked(true);
        // Spaces around the comma are ignored. "noext" is not listed, because the list has no
        // empty entry.
        h->cbExt->setEditText("mp3 , flv");
        h.search();
        // Each extension is searched in turn through the whole tree: all mp3 rows, root folder
        // first and then deeper, come before any flv row.
        QCOMPARE(h.captions(), (QStringList{"a.mp3", "c.mp3", "d.mp3", "b.flv", "e.flv"}));
        // The folder cell is relative to SearchRoot and ends with a slash; it is empty for the
        // root itself.
        QCOMPARE(h.column(kFolder), (QStringList{"", "sub/", "sub/deeper/", "", "sub/"}));
        QCOMPARE(h.status(), QString("Всего было найдено 5 файлов"));
        QCOMPARE(h->bSearch->text(), QString("Найти"));
        QVERIFY(!h->Searching);
        QCOMPARE(h->SearchRoot, tree.root());
    }

    void maskMeanings_data() {
        QTest::addColumn<QString>("extensions");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<QStringList>("expected");
        // With "*", even a name starting with a dot is listed.
        QTest::newRow("star: every file") << "*" << false << QStringList{".hidden", "A.MP3", "f_01", "x.flv"};
        // An empty entry finds names without an extension, and ".hidden" is not taken as one of
        // them.
        QTest::newRow("empty: files without extension") << "" << false << QStringList{"f_01"};
        QTest::newRow("trailing comma adds them") << "mp3," << false << QStringList{"A.MP3", "f_01"};
        // Extensions match regardless of case.
        QTest::newRow("capital extension found") << "mp3" << false << QStringList{"A.MP3"};
        QTest::newRow("no subfolders entered") << "flv" << false << QStringList{"x.flv"};
        QTest::newRow("subfolders entered") << "flv" << true << QStringList{"x.flv", "y.flv"};
    }
    void maskMeanings() {
        QFETCH(QString, extensions);
        QFETCH(bool, subfolders);
        TestTree tree;
        tree.file("A.MP3", "x");
        tree.file("x.flv", "x");
        tree.file("f_01", "x");
        tree.file(".hidden", "x");
        tree.file("inner/y.flv", "x");
        FormHarness h;
        h.setPath(tree.root());
        h->cbSubDirs->setChecked(subfolders);
        h->cbExt->setEditText(extensions);
        h.search();
        // Compared sorted, since the expected lists are given in sorted order.
        QTEST(Sorted(h.captions()), "expected");
    }

    void mp3ThenStarListsMp3Twice() {
        TestTree tree;
        tree.file("a.mp3", "x");
        tree.file("b.bin", "x");
        FormHarness h;
        h.setPath(tree.root());
        // The passes do not merge: the mp3 pass finds a.mp3 and the "*" pass finds it again, so 2
        // files give 3 rows.
        h->cbExt->setEditText("mp3,*");
        h.search();
        QCOMPARE(h.captions().first(), QString("a.mp3"));
        QCOMPARE(h.captions().count("a.mp3"), 2);
        QCOMPARE(h.captions().size(), 3);
    }

    void sizeBoundIncludesTheExactSize() {
        TestTree tree;
        // The bound means "at least": 102400 bytes passes and 102399 does not.
        tree.sizedFile("exact", 100 * 1024);
        tree.sizedFile("less", 100 * 1024 - 1);
        tree.sizedFile("huge", qint64(3) * 1024 * 1024 * 1024); // sparse: takes no disk
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h->cbSize->setChecked(true);
        h->eSize->setText("100");
        h.search();
        QCOMPARE(Sorted(h.captions()), (QStringList{"exact", "huge"}));
        const int huge = h.captions().indexOf("huge");
        // Sizes are shown in whole kb: 3 GiB is 3 × 1024 × 1024 = 3145728 kb.
        QCOMPARE(h.column(kSize)[huge], QString("3145728 kb"));
        QCOMPARE(h.column(kSize)[1 - huge], QString("100 kb"));

        // A bound of 3 GiB and more is held as a 64-bit count too.
        h->eSize->setText("3145728");
        // 3145728 kb is 3221225472 bytes, more than a signed 32-bit count holds, and only huge
        // reaches it.
        h.search();
        QCOMPARE(h.captions(), QStringList{"huge"});
    }

    void dateBoundIncludesTheExactMoment() {
        TestTree tree;
        const QDateTime bound(QDate(2011, 5, 17), QTime(10, 30, 1));
        tree.file("at");
        tree.file("before");
        tree.file("old");
        // Modification times one second apart test the bound, which includes its exact moment.
        tree.setModified("at", bound);
        tree.setModified("before", bound.addSecs(-1));
        tree.setModified("old", QDateTime(QDate(1975, 1, 2), QTime(3, 4, 5)));
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h->cbDate->setChecked(true);
        // The bound is set to the second, through both the date editor and the time editor.
        h->dtpDate->setDate(bound.date());
        h->dtpTime->setTime(bound.time());
        h.search();
        QCOMPARE(h.captions(), QStringList{"at"});
        // The date cell keeps the seconds: parsed back, it equals the bound.
        QCOMPARE(ParseDateTimeText(h.column(kDate)[0]), bound);

        // Without the bound, a time stamp before 1980 is listed with its own date.
        h->cbDate->setChecked(false);
        h.search();
        const int old = h.captions().indexOf("old");
        QVERIFY(old >= 0);
        QCOMPARE(ParseDateTimeText(h.column(kDate)[old]), QDateTime(QDate(1975, 1, 2), QTime(3, 4, 5)));
    }

    void cellsOfARow() {
        TestTree tree;
        // 1025 bytes, just over 1 kb.
        tree.file("sub/one.bin", QByteArray(1025, 'x'));
        tree.file("sub/.dot", "");
        tree.setModified("sub/one.bin", QDateTime(QDate(2010, 2, 3), QTime(0, 0)));
        // No write permission for anyone, so the row gets the read-only mark.
        QFile::setPermissions(tree.root() + "sub/one.bin", QFile::ReadOwner | QFile::ReadGroup);
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h->cbSubDirs->setChecked(true);
        h.search();
        const int one = h.captions().indexOf("one.bin");
        const int dot = h.captions().indexOf(".dot");
        QVERIFY(one >= 0 && dot >= 0);
        QCOMPARE(h.column(kNewName)[one], QString());
        QCOMPARE(h.column(kFolder)[one], QString("sub/"));
        QCOMPARE(h.column(kDate)[one], DateTimeText(QDateTime(QDate(2010, 2, 3), QTime(0, 0))));
        QVERIFY(!h.column(kDate)[one].contains(u':')); // midnight: date only
        // Sizes round up to whole kb: 1025 bytes shows as 2 kb, and an empty file as 0 kb.
        QCOMPARE(h.column(kSize)[one], QString("2 kb"));
        // The file without write permission shows "R " and the dot file shows "H".
        QCOMPARE(h.column(kLast)[one], QString("R "));
        QCOMPARE(h.column(kSize)[dot], QString("0 kb"));
        QCOMPARE(h.column(kLast)[dot], QString("H"));
        // Without content analysis, the last column is headed "Атрибуты".
        QCOMPARE(h->lwFiles->headerItem()->text(kLast), QString("Атрибуты"));
    }

    void mp3RowsProposeTheTagName_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("artist");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("artist and title")
            << "f1.mp3" << QByteArray("Artist") << QByteArray("Title") << "Artist - Title.mp3";
        // The proposal ends in lower-case ".mp3" even when the found name is in capitals.
        QTest::newRow("capital extension") << "F2.MP3" << QByteArray("A") << QByteArray("B") << "A - B.mp3";
        // '/' and '?' in the tag fields become '_'.
        QTest::newRow("sanitised") << "f3.mp3" << QByteArray("AC/DC") << QByteArray("What?")
                                   << "AC_DC - What_.mp3";
        // A proposal equal to the file's current name leaves the cell empty, as does a missing
        // tag.
        QTest::newRow("same as file name") << "Song.mp3" << QByteArray() << QByteArray("Song") << "";
        QTest::newRow("no tag") << "f4.mp3" << QByteArray() << QByteArray() << "";
    }
    void mp3RowsProposeTheTagName() {
        QFETCH(QString, file);
        QFETCH(QByteArray, artist);
        QFETCH(QByteArray, title);
        TestTree tree;
        tree.file(file, Mp3Bytes(artist, title));
        // Its new-name cell must stay empty. With two files, 1 - row below is this file's index.
        tree.file("other.bin", Mp3Bytes("X", "Y")); // not an mp3 by name: no tag read
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        const int row = h.captions().indexOf(file);
        QVERIFY(row >= 0);
        QTEST(h.column(kNewName)[row], "proposed");
        QCOMPARE(h.column(kNewName)[1 - row], QString());
    }

    // A folder that cannot be searched is named in a box with the reason; the list stays as it was, and a
    // path that leads nowhere does not join the history.
    void folderThatCannotBeSearched_data() {
        QTest::addColumn<QString>("relativePath"); // below the test tree
        QTest::addColumn<QString>("reason");
        // The reasons are the system's texts for these errno values, so the expected box text
        // follows the platform's wording.
        QTest::newRow("missing") << "no/such/folder" << SystemReason(ENOENT);
        QTest::newRow("a file, not a folder") << "plain.txt" << SystemReason(ENOTDIR);
    }
    void folderThatCannotBeSearched() {
        QFETCH(QString, relativePath);
        QFETCH(QString, reason);
        TestTree tree;
        tree.file("plain.txt", "x");
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        QCOMPARE(h->lwFiles->topLevelItemCount(), 1);
        // History after a good search, kept to show that the bad path does not join it.
        const QStringList history = HistoryOf(h->cbPath);

        const QString path = tree.root() + relativePath;
        h.setPath(path);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h.search();
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, QString("Папка \"%1\" не найдена: %2").arg(path, reason));
        QCOMPARE(MessageBox::shown()[0].title, QString("Trovegleaner"));
        // Both the history and the previous rows are left as they were.
        QCOMPARE(HistoryOf(h->cbPath), history);
        QCOMPARE(h.captions(), QStringList{"plain.txt"});
        QCOMPARE(h->bSearch->text(), QString("Найти"));
        QVERIFY(!h->Searching);
    }

    // Folders a user may not read: the search folder itself gives a box; subfolders are skipped and
    // counted in the final status. Root reads every folder, so the check runs as "nobody".
    void unreadableFolders_data() {
        QTest::addColumn<bool>("topLevel");
        QTest::newRow("subfolders") << false;
        QTest::newRow("the search folder") << true;
    }
    void unreadableFolders() {
        QFETCH(bool, topLevel);
        // As root, every folder stays readable. The test therefore reruns itself in a child as uid
        // and gid 65534 with no extra groups, and that child, not being root, runs the normal
        // branch below.
        if (::geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty()) QSKIP("setpriv (util-linux) is needed to drop root");
            QTemporaryDir home; // the child's home, for the settings of Qt's test mode
            // Open to every user, so the child, running as another user, can write its settings
            // there.
            QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                           QFileDevice::WriteOther | QFileDevice::ExeOther));
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", home.path());
            env.insert("XDG_RUNTIME_DIR", home.path());
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The last argument names this function and its current data tag, so the child runs
            // only that one row.
            child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                  QCoreApplication::applicationFilePath(),
                                  QString("unreadableFolders:%1").arg(QTest::currentDataTag())});
            // Waits up to 120 seconds. The child's merged output is shown if it did not exit
            // normally with 0 or reports no pass.
            QVERIFY(child.waitForFinished(120000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            QVERIFY2(output.contains("PASS   : SearchTest::unreadableFolders"), output.constData());
            return;
        }
        TestTree tree;
        tree.file("a.mp3", "x");
        tree.file("open/b.mp3", "x");
        tree.file("locked/c.mp3", "x");
        tree.file("open/locked2/d.mp3", "x");
        // Readable again when the test ends, however it ends, so that the tree can be removed.
        struct Unlock {
            QStringList folders;
            // Restores owner read, write and search permission, so that the folders can be
            // removed.
            ~Unlock() {
                for (const QString& folder : folders)
                    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
            }
        } unlock{{tree.root() + "locked", tree.root() + "open/locked2"}};
        // Write permission only, without read or search, so the folders can be neither listed nor
        // entered.
        for (const QString& folder : unlock.folders)
            QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner));
        FormHarness h;
        h->show();
        h->cbSubDirs->setChecked(true);
        // mp3 plus files without extension, giving two passes over the tree.
        h->cbExt->setEditText("mp3,");
        if (topLevel) {
            const QString path = tree.root() + "locked";
            h.setPath(path);
            MessageBox::setNextAnswer(MessageBox::Answer::Ok);
            h.search();
            QCOMPARE(MessageBox::shown().size(), 1);
            QCOMPARE(MessageBox::shown()[0].text,
                     QString("Не удалось открыть папку \"%1\": %2").arg(path, SystemReason(EACCES)));
            // The box comes instead of rows, and the list is empty.
            QCOMPARE(h->lwFiles->topLevelItemCount(), 0);
        } else {
            h.setPath(tree.root());
            h.search();
            // c.mp3 and d.mp3 lie in locked folders and are not found, but the search still
            // finishes.
            QCOMPARE(Sorted(h.captions()), (QStringList{"a.mp3", "b.mp3"}));
            // Two passes ("mp3" and files without extension) meet each locked folder: counted once.
            const QString status = "Всего было найдено 2 файла; не удалось прочитать папок: 2";
            QCOMPARE(h.status(), status);
            // The longest status must fit its panel's width.
            QVERIFY(h->sbPanel0->fontMetrics().horizontalAdvance(status) <=
                    h->sbPanel0->contentsRect().width());
        }
    }

    void sizeThatIsNotANumberStopsBeforeSearching() {
        TestTree tree;
        tree.file("a", "x");
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        // A first search fills the list, to show that the refused search still empties it.
        QCOMPARE(h->lwFiles->topLevelItemCount(), 1);
        h->cbSize->setChecked(true);
        h->eSize->setText("12a");
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h.search();
        QCOMPARE(MessageBox::shown().size(), 1);
        // The box quotes the text as typed.
        QCOMPARE(MessageBox::shown()[0].text, QString("'12a' is not a valid integer value"));
        QCOMPARE(MessageBox::shown()[0].title, QString("Trovegleaner"));
        // The list is cleared even though no scan ran.
        QCOMPARE(h->lwFiles->topLevelItemCount(), 0);
        QCOMPARE(h->bSearch->text(), QString("Найти"));
        QVERIFY(!h->Searching);
    }

    void searchPushesBothHistories() {
        TestTree tree;
        FormHarness h;
        // An older entry, to show where the new path lands.
        h->cbPath->addItem("/older");
        h.setPath(tree.root());
        h->cbExt->setEditText("mp3");
        h.search();
        // The path just searched goes to the top, above older entries.
        QCOMPARE(h->cbPath->itemText(0), tree.root());
        QCOMPARE(h->cbPath->itemText(1), QString("/older"));
        // "*" stays pinned first, and the new extension list goes after it.
        QCOMPARE(h->cbExt->itemText(0), QString("*"));
        QCOMPARE(h->cbExt->itemText(1), QString("mp3"));
        // An empty extension list is searched but not remembered.
        h->cbExt->setEditText("");
        h.search();
        QCOMPARE(h->cbExt->count(), 2);
    }

    void enterInACriteriaFieldSearches_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("path") << "cbPath";
        QTest::newRow("extensions") << "cbExt";
        QTest::newRow("size") << "eSize";
        QTest::newRow("date") << "dtpDate";
        QTest::newRow("time") << "dtpTime";
    }
    void enterInACriteriaFieldSearches() {
        QFETCH(QString, field);
        TestTree tree;
        tree.file("a.mp3", "x");
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        // A size bound of 0 kb lets every file through.
        h->cbSize->setChecked(true);
        h->eSize->setText("0");
        h->cbDate->setChecked(true);
        h->bFarAway->click();
        // The key goes where the window sends it: to the focused widget (a combo box, not its line edit).
        h->show();
        // Focus and key events need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(&h.form()));
        QWidget* w = h->findChild<QWidget*>(field);
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return started a search, which listed the file.
        QCOMPARE(h.captions(), QStringList{"a.mp3"});
        QTest::keyClick(w, Qt::Key_A); // other keys pass through
        QCOMPARE(h->lwFiles->topLevelItemCount(), 1);
    }

    void stopEndsTheWholeScanAtOnce() {
        TestTree tree;
        for (int i = 0; i < 5; ++i)
            tree.file(QString("f%1.mp3").arg(i), "x");
        tree.file("sub/g.mp3", "x");
        tree.file("h.flv", "x");
        FormHarness h;
        h->show();
        // A frame of 0 ms lets the search pump events at every chance, so the zero-delay timer
        // below fires as soon as the first file is found.
        h->scanPump().setFrameMs(0);
        h.setPath(tree.root());
        h->cbSubDirs->setChecked(true);
        h->cbExt->setEditText("mp3,flv");
        QStringList captionsAtStop;
        bool progressWasRunning = false;
        // Runs inside the search's event pumping, while the scan is still going.
        QTimer::singleShot(0, &h.form(), [&] {
            progressWasRunning = h->ProgressTimer->isActive() && h->bSearch->text() == "Стоп";
            QCOMPARE(h.status(), QString("Подождите, выполняется поиск файлов. Найдено 1 файл"));
            // Stop takes effect at once: the button, the progress bar and the rows are checked
            // before the scan's own code runs again.
            h->bSearch->click();
            QCOMPARE(h->bSearch->text(), QString("Найти"));
            QCOMPARE(h->progressBar->value(), 0);
            captionsAtStop = h.captions();
        });
        h.search();
        QVERIFY(progressWasRunning);
        // The stop ends all remaining folders and extension passes: only the row found before it
        // remains, and no flv or subfolder row is added afterwards.
        QCOMPARE(captionsAtStop.size(), 1);
        QCOMPARE(h.captions(), captionsAtStop);
        // The status tells the search stopped, and fits its panel.
        const QString stopped = "Поиск остановлен. Найдено 1 файл";
        QCOMPARE(h.status(), stopped);
        QVERIFY(h->sbPanel0->fontMetrics().horizontalAdvance(stopped) <= h->sbPanel0->contentsRect().width());
        // The progress timer is off once the search has stopped.
        QVERIFY(!h->ProgressTimer->isActive());
    }

    void pumpRunsAgainSoonAfterALongRun() {
        EventPump pump;
        QTimer::singleShot(0, [] { QThread::msleep(400); }); // e.g. a box the user took long to answer
        // Runs the 400 ms handler. After that, due() counts from the moment the pump returned.
        pump.pumpNow();
        QVERIFY(!pump.due());
        QThread::msleep(150);
        QVERIFY(pump.due()); // not 4 x 400 ms later
    }

    void newSearchStartedInsideARunningOne() {
        TestTree first;
        for (int i = 0; i < 4; ++i)
            first.file(QString("old%1").arg(i), "x");
        // A subfolder, so the first search is still under way when the timer fires.
        first.file("sub/old-deep", "x");
        TestTree second;
        second.file("new1", "x");
        second.file("new2", "x");
        FormHarness h;
        h->scanPump().setFrameMs(0);
        h.setPath(first.root());
        h->cbSubDirs->setChecked(true);
        h->cbExt->setEditText("*");
        int starts = 0;
        // Inside the first search's pump: stop it, switch to the second tree and start anew, all
        // before the first search unwinds.
        QTimer::singleShot(0, &h.form(), [&] {
            h->bSearch->click(); // stop the first search
            h.setPath(second.root());
            ++starts;
            h->bSearch->click(); // and start another from inside its pump
        });
        h.search();
        // The timer ran once, and nothing of the first tree remains: rows, root and status all
        // come from the second search.
        QCOMPARE(starts, 1);
        QCOMPARE(Sorted(h.captions()), (QStringList{"new1", "new2"}));
        QCOMPARE(h->SearchRoot, second.root());
        QCOMPARE(h.status(), QString("Всего было найдено 2 файла"));
        QCOMPARE(h->bSearch->text(), QString("Найти"));
        QVERIFY(!h->Searching);
    }

    void searchAgainKeepsThePageAndUseDateTakesTheRowsMoment() {
        TestTree tree;
        const QDateTime moment(QDate(2015, 8, 9), QTime(7, 8, 10));
        tree.file("newer");
        tree.file("older");
        tree.setModified("newer", moment);
        tree.setModified("older", moment.addSecs(-3600));
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        QCOMPARE(h->lwFiles->topLevelItemCount(), 2);

        h->PageCon->setCurrentWidget(h->tsCopy);
        // Reruns the search with the same criteria and stays on the copy page.
        h->miSearchAgain->trigger();
        QCOMPARE(h->PageCon->currentWidget(), h->tsCopy);
        QCOMPARE(h->lwFiles->topLevelItemCount(), 2);

        h->search().miUseDateClick(); // nothing selected: nothing happens
        QVERIFY(!h->cbDate->isChecked());

        h->lwFiles->topLevelItem(h.captions().indexOf("newer"))->setSelected(true);
        // Takes the selected row's moment as the date bound, switches the bound on and searches
        // again, so older, an hour earlier, drops out.
        h->miUseDate->trigger();
        QVERIFY(h->cbDate->isChecked());
        QVERIFY(h->dtpDate->isEnabled());
        QCOMPARE(QDateTime(h->dtpDate->date(), h->dtpTime->time()), moment);
        QCOMPARE(h.captions(), QStringList{"newer"});
        QCOMPARE(h->PageCon->currentWidget(), h->tsCopy);
    }

    void linkCycleDoesNotMakeTheScanEndless() {
        TestTree tree;
        tree.file("a/x.mp3", "x");
        // a/loop and a/up lead back to folders on the current walk. b/to-a leads to a while b is
        // being walked, and a is not on that walk.
        tree.symlink(tree.root() + "a", "a/loop");
        tree.symlink(tree.root(), "a/up");
        tree.folder("b");
        tree.symlink(tree.root() + "a", "b/to-a");
        FormHarness h;
        h.setPath(tree.root());
        h->cbSubDirs->setChecked(true);
        h->cbExt->setEditText("mp3");
        h.search();
        // Reached directly and once more through b's link; the links back to a folder being walked are not
        // entered.
        QCOMPARE(Sorted(h.column(kFolder)), (QStringList{"a/", "b/to-a/"}));
        QCOMPARE(h->bSearch->text(), QString("Найти"));
    }

    void pipesSocketsAndDevicesAreNotListed() {
        TestTree tree;
        tree.file("real.mp3", Mp3Bytes("A", "B"));
        // A named pipe with an mp3 name; 0600 gives only the owner read and write permission.
        QCOMPARE(::mkfifo(QFile::encodeName(tree.root() + "pipe.mp3").constData(), 0600), 0);
        tree.socketFile("socket.mp3");
        // A link to a device, also with an mp3 name.
        tree.symlink("/dev/null", "device.mp3");
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("mp3");
        h.search(); // a pipe opened for its tag would block here for good
        // Only the regular file is listed, and the search comes to an end.
        QCOMPARE(h.captions(), QStringList{"real.mp3"});
        QCOMPARE(h->bSearch->text(), QString("Найти"));
    }

    void nameThatIsNotUtf8IsFoundAndKeepsItsBytes() {
        TestTree tree;
        // A name whose bytes are not valid UTF-8; raw holds the name as stored on disk.
        const QByteArray raw = tree.rawFile("", QByteArray("\xcf\xe5\xf1\xed\xff.mp3"), Mp3Bytes("A", "B"));
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("mp3");
        h.search();
        QCOMPARE(h->lwFiles->topLevelItemCount(), 1);
        const QString caption = h.captions()[0];
        QVERIFY(caption.endsWith(".mp3"));
        // Encoding the shown path back through FileNameCodec gives the name's bytes unchanged.
        QCOMPARE(FileNameCodec::encode(h->SearchRoot + h.column(kFolder)[0] + caption), raw);
        QCOMPARE(h.column(kNewName)[0], QString("A - B.mp3")); // the tag was read through the same bytes
    }

    void errorWhileFillingARowReturnsToIdle() {
        TestTree tree;
        tree.file("a", "x");
        tree.file("b", "x");
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(false);
        int analysed = 0;
        // Replaces the per-row analysis: the first call gives its row a type, and the second call
        // throws.
        h->search().analyseRow = [&](QTreeWidgetItem* row, ReadFailures&, const ContentAnalysis*) {
            if (analysed++ == 1) throw std::runtime_error("I/O error 5");
            row->setText(kLast, "MP3");
        };
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h.search();
        QCOMPARE(MessageBox::shown().size(), 1);
        // The box shows the exception's message.
        QCOMPARE(MessageBox::shown()[0].text, QString("I/O error 5"));
        // Rows found before the error stay, and the last column is headed "Тип" because analysis
        // was on.
        QCOMPARE(h->lwFiles->topLevelItemCount(), 2);
        QCOMPARE(h->lwFiles->headerItem()->text(kLast), QString("Тип"));
        QCOMPARE(h->bSearch->text(), QString("Найти"));
        QVERIFY(!h->ProgressTimer->isActive());
        QVERIFY(!h->Searching);
    }

    void hideUnknownDropsUnrecognisedRows() {
        TestTree tree;
        tree.file("keep", "x");
        tree.file("drop", "x");
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(true);
        // Only "keep" is given a type, so "drop" keeps an empty type cell and is removed.
        h->search().analyseRow = [&](QTreeWidgetItem* item, ReadFailures&, const ContentAnalysis*) {
            QCOMPARE(item->text(kLast), QString()); // the type cell starts empty
            if (item->text(0) == "keep") item->setText(kLast, "FLV");
        };
        h.search();
        QCOMPARE(h.captions(), QStringList{"keep"});
        // The status counts only the rows that stay.
        QCOMPARE(h.status(), QString("Всего было найдено 1 файл"));
    }

    void pathAndExtensionHistoryButtons() {
        FormHarness h;
        // The next folder dialog returns this folder, which is added at the top and made current.
        TSelectFolderDialog::setNextChoice(QString("/picked/folder"));
        h->bPathPlus->click();
        QCOMPARE(h->cbPath->itemText(0), QString("/picked/folder"));
        QCOMPARE(h->cbPath->currentText(), QString("/picked/folder"));
        QCOMPARE(TSelectFolderDialog::lastTitle(), QString("Выберите папку:"));
        // The next dialog is cancelled, so nothing is added.
        TSelectFolderDialog::setNextChoice(std::nullopt);
        h->bPathPlus->click();
        QCOMPARE(h->cbPath->count(), 1);
        // Minus removes the current entry, here the only one, which leaves the field empty.
        h->bPathMinus->click();
        QCOMPARE(h->cbPath->count(), 0);
        QCOMPARE(h->cbPath->currentText(), QString());

        h->cbExt->setEditText("flv");
        // Plus adds the typed list after the pinned "*".
        h->bExtPlus->click();
        QCOMPARE(h->cbExt->itemText(1), QString("flv"));
        h->cbExt->setCurrentIndex(0);
        h->bExtMinus->click(); // the pinned "*" stays
        QCOMPARE(h->cbExt->count(), 2);
        h->cbExt->setCurrentIndex(1);
        // The current entry is removed, and "*" becomes current.
        h->bExtMinus->click();
        QCOMPARE(h->cbExt->count(), 1);
        QCOMPARE(h->cbExt->currentText(), QString("*"));
    }
};

QTEST_MAIN(SearchTest)
#include "tst_search.moc"
