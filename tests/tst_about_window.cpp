/*
 * Drives the about window through the main window. The tests cover how it opens and is dismissed,
 * its fixed layout and where its readme comes from. They also cover a hidden joke mode, set off by
 * a Ctrl+Shift click on the logo, that swaps the look and makes the window run away on a timer.
 * Each test builds an AboutFixture, which replaces the window's desktop launcher with a recording
 * one, shows the main window and clears the list of shown boxes. Readme and link clicks are
 * therefore captured, not opened, and boxes are checked through MessageBox::shown().
 */
#include "FormHarness.h"
#include "RecordingLauncher.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "core/MessageBox.h"
#include "desktop/HelpForm.h"
#include "extract/ExtractOptions.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

// The main window with its about window, whose desktop requests are recorded.
class AboutFixture {
public:
    // The shared list goes to the launcher and is also kept here, so the fixture can still read it
    // after the window takes the launcher.
    AboutFixture() : launches(std::make_shared<QList<LaunchRecord>>()) {
        about().setLauncher(std::make_unique<RecordingLauncher>(launches));
        h->show();
        // Cleared after the window is shown, so only boxes raised by the test itself are counted.
        MessageBox::clearShown();
    }
    THelpForm& about() { return h->AboutWindow(); }
    QStringList opened() const {
        QStringList paths;
        for (const LaunchRecord& r : *launches)
            paths << QFile::decodeName(r.path);
        return paths;
    }
    // Everything the joke changes, in one line.
    QString look() {
        THelpForm& a = about();
        // Each widget's visibility becomes a +/- word, so one comparison with kNormalLook or
        // kJokeLook checks every part together.
        return QStringList{a.windowTitle(),
                           a.lLink->text(),
                           a.imgSurprise->isHidden() ? "-surprise" : "+surprise",
                           a.Img->isHidden() ? "-logo" : "+logo",
                           a.square->isHidden() ? "-square" : "+square",
                           a.lText->isHidden() ? "-text" : "+text",
                           a.bReadme->isHidden() ? "-readme" : "+readme",
                           a.eWMR->isHidden() ? "-account" : "+account"}
            .join(' ');
    }
    void secretClick(Qt::KeyboardModifiers modifiers) {
        // The click lands inside the logo image at (10, 10); only the modifiers differ between
        // tests.
        QTest::mouseClick(about().Img, Qt::LeftButton, modifiers, QPoint(10, 10));
    }

    // Declared before the window, so the closer is created first and destroyed last, covering the
    // window's whole life.
    UnexpectedBoxCloser closer;
    FormHarness h;
    std::shared_ptr<QList<LaunchRecord>> launches;
};

// The words follow the order of look(): title, link text, then surprise, logo, square, text,
// readme and account.
const QString kNormalLook = "О программе Trovegleaner -surprise +logo +square +text +readme +account";
const QString kJokeLook =
    "Программа захв0чена знаменитостью! Сообщество +surprise -logo -square -text -readme -account";

} // namespace

class AboutWindowTest : public QObject {
    Q_OBJECT
private slots:
    // However the about window goes away, the main window takes input again.
    void dismissEnablesTheMainWindow_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("close box") << "close";
        QTest::newRow("Escape") << "escape";
    }
    void dismissEnablesTheMainWindow() {
        QFETCH(QString, how);
        AboutFixture fx;
        fx.h->PageCon->setCurrentWidget(fx.h->tsOptions);
        QTest::mouseClick(fx.h->bHelp, Qt::LeftButton);
        QVERIFY(fx.about().isVisible());
        // The main window stays disabled while the about window is up; each way of dismissing it
        // below must enable it again.
        QVERIFY(!fx.h->isEnabled());
        // The window manager keeps it above the disabled main window only when it is transient for it.
        QVERIFY(fx.about().windowHandle());
        QCOMPARE(fx.about().windowHandle()->transientParent(), fx.h->windowHandle());
        // Waiting until the window is active lets the Escape key reach the about window itself.
        QVERIFY(QTest::qWaitForWindowActive(&fx.about()));
        if (how == "ok")
            QTest::mouseClick(fx.about().bOK, Qt::LeftButton);
        else if (how == "close")
            fx.about().close();
        else
            QTest::keyClick(&fx.about(), Qt::Key_Escape);
        QVERIFY(!fx.about().isVisible());
        QVERIFY(fx.h->isEnabled());
        // Shown again: still the same window, and dismissed the same way.
        fx.h->ShowAboutWindow();
        QVERIFY(fx.about().isVisible() && !fx.h->isEnabled());
        QTest::mouseClick(fx.about().bOK, Qt::LeftButton);
        QVERIFY(fx.h->isEnabled());
    }

    // FirstStart is cleared by the first call, so the second call shows nothing and the main
    // window stays enabled.
    void firstStartShowsTheAboutWindowOnce() {
        AboutFixture fx;
        fx.h->FirstStart = true;
        fx.h->ShowAboutOnFirstStart();
        QVERIFY(fx.about().isVisible());
        QVERIFY(!fx.h->isEnabled());
        QCOMPARE(fx.h->FirstStart, false);
        fx.about().bOK->click();
        fx.h->ShowAboutOnFirstStart();
        QVERIFY(!fx.about().isVisible());
        QVERIFY(fx.h->isEnabled());
    }

    void layout() {
        AboutFixture fx;
        THelpForm& a = fx.about();
        QCOMPARE(a.objectName(), QString("HelpForm"));
        // Exact size and text checks, so any change to the form's layout fails here.
        QCOMPARE(a.size(), QSize(517, 333));
        QCOMPARE(a.bOK->text(), QString("OK"));
        QCOMPARE(a.bReadme->toolTip(), QString("Открыть readme"));
        // The text breaks lines with CRLF; splitting on it gives 18 lines, the first being the
        // name and version.
        const QStringList lines = a.lText->text().split("\r\n");
        QCOMPARE(lines.size(), 18);
        QCOMPARE(lines[0], QString("Trovegleaner v1.34c"));
        QCOMPARE(fx.look(), kNormalLook);
        // The dodge timer is set up with its interval but stays idle until joke mode starts.
        QCOMPARE(a.DodgeTimer->interval(), 100);
        QVERIFY(!a.DodgeTimer->isActive());
    }

    // The readme of the start folder, else the installed one, else the source tree's; none gives a box.
    void readme_data() {
        QTest::addColumn<bool>("inStartFolder");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("opened");
        // The expected content names the readme that should be chosen: each fixture file holds its
        // own label as text.
        QTest::newRow("start folder") << true << true << "start";
        QTest::newRow("installed copy") << false << true << "installed";
        QTest::newRow("none") << false << false << "";
    }
    void readme() {
        QFETCH(bool, inStartFolder);
        QFETCH(bool, installed);
        QFETCH(QString, opened);
        TestTree tree;
        AboutFixture fx;
        const QString start = tree.folder("start") + "/";
        if (inStartFolder) tree.file("start/readme.txt", "start");
        if (installed) tree.file("share/trovegleaner/readme.txt", "installed");
        // The fallbacks point into the temporary tree so the test never sees installed files; the
        // source path is never created.
        fx.about().readmeFallbacks = {tree.root() + "share/trovegleaner/readme.txt",
                                      tree.root() + "source/readme.txt"};
        // Given without the slash; the check after the click shows that the window stores it with
        // one.
        fx.h->StartDir = start.chopped(1); // without the trailing "/"
        fx.h->ShowAboutWindow();
        QTest::mouseClick(fx.about().bReadme, Qt::LeftButton);
        QCOMPARE(fx.h->StartDir, start);
        if (opened.isEmpty()) {
            QVERIFY(fx.opened().isEmpty());
            QCOMPARE(MessageBox::shown().size(), 1);
            QCOMPARE(MessageBox::shown()[0].text, "Файл readme.txt не найден в папке " + start);
            QCOMPARE(MessageBox::shown()[0].title, QString("Ошибка!"));
        } else {
            QCOMPARE(fx.opened().size(), 1);
            // The content, not the path, identifies which of the candidate files was opened.
            QCOMPARE(ReadAll(fx.opened()[0]), opened.toUtf8());
            QVERIFY(MessageBox::shown().isEmpty());
        }
    }

    // The program run from its build folder finds the readme the repository ships.
    void shippedReadmeIsFound() {
        FormHarness h;
        // The last fallback is the real source-tree readme, so this test reads the file the
        // program actually ships.
        const QString shipped = h->AboutWindow().readmeFallbacks.last();
        QVERIFY2(QFileInfo(shipped).isFile(), qPrintable(shipped));
        const QString text = QString::fromUtf8(ReadAll(shipped));
        for (const char* key : {"Ctrl+F", "Ctrl+S", "F2", "Ctrl+Q", "Shift+Del"})
            QVERIFY2(text.contains(key), key);
        // Every type the program recognises is named, as a word of its own.
        for (const QString& type : RecognisedTypeTexts()) {
            // Word boundaries keep a type name from counting when it appears only inside a longer
            // word.
            const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(type));
            QVERIFY2(text.contains(word), qPrintable(type));
        }
    }

    void jokeModeNeedsCtrlShiftClick_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("joke");
        // Only the row with both Ctrl and Shift turns the joke on; no modifier or a single one
        // leaves the window unchanged.
        QTest::newRow("plain") << int(Qt::NoModifier) << false;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << false;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << false;
        QTest::newRow("ctrl+shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
    }
    void jokeModeNeedsCtrlShiftClick() {
        QFETCH(int, modifiers);
        QFETCH(bool, joke);
        AboutFixture fx;
        fx.h->ShowAboutWindow();
        if (joke) Expect(1);
        fx.secretClick(Qt::KeyboardModifiers(modifiers));
        // The running timer is the sign of joke mode, since only the Ctrl+Shift click starts it.
        QCOMPARE(fx.about().DodgeTimer->isActive(), joke);
        if (!joke) {
            QVERIFY(MessageBox::shown().isEmpty());
            return;
        }
        QCOMPARE(fx.look(), kJokeLook);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].title, QString("Rud народ!"));
        // The box text is two paragraphs separated by a blank line.
        const QStringList paragraphs = MessageBox::shown()[0].text.split("\n\n");
        QCOMPARE(paragraphs.size(), 2);
        QVERIFY(paragraphs[0].endsWith("0__0"));
        QCOMPARE(paragraphs[1], QString("Я на измене, я на измене!!"));
    }

    // The link stops the running away but keeps the look; the look ends when the window is shown again,
    // and dismissing the window does not stop the movement.
    void jokeLifecycle() {
        AboutFixture fx;
        fx.h->ShowAboutWindow();
        Expect(1);
        fx.secretClick(Qt::ControlModifier | Qt::ShiftModifier);
        // OK re-enables the main window while the timer keeps running.
        fx.about().bOK->click();
        QVERIFY(fx.h->isEnabled());
        QVERIFY(fx.about().DodgeTimer->isActive());
        // Showing the window again restores the normal look and stops the timer.
        fx.h->ShowAboutWindow();
        QCOMPARE(fx.look(), kNormalLook);
        QVERIFY(!fx.about().DodgeTimer->isActive());

        Expect(1);
        fx.secretClick(Qt::ControlModifier | Qt::ShiftModifier);
        QLabel* link = fx.about().lLink;
        // Hover is simulated by sending the enter event directly: while over the link, it is
        // underlined and the window's cursor becomes a pointing hand.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(link, &enter);
        QVERIFY(link->font().underline());
        QCOMPARE(fx.about().cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, 2));
        // The link click stops the running away while the joke look stays.
        QVERIFY(!fx.about().DodgeTimer->isActive());
        QCOMPARE(fx.look(), kJokeLook);
        QCOMPARE(fx.opened().size(), 1); // the program's page: its readme
        // Leaving undoes both the underline and the cursor change.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QVERIFY(!link->font().underline());
        QCOMPARE(fx.about().cursor().shape(), Qt::ArrowCursor);
    }

    // Each tick moves the window by -30 to +19 pixels on each axis; past the top or left edge it comes
    // back half a screen further in.
    void dodgeSteps_data() {
        QTest::addColumn<QPoint>("start");
        QTest::newRow("middle") << QPoint(600, 500);
        // Starting at (5, 5) makes wraps happen within the first few ticks.
        QTest::newRow("near the corner") << QPoint(5, 5);
    }
    void dodgeSteps() {
        QFETCH(QPoint, start);
        AboutFixture fx;
        THelpForm& a = fx.about();
        fx.h->ShowAboutWindow();
        // A fixed seed makes the 200 ticks repeat the same way on every run.
        a.random().seed(12345);
        a.move(start);
        // A wrap jumps by half the screen, so that amount is subtracted below to recover the step
        // itself.
        const QSize half = a.screen()->geometry().size() / 2;
        int wrapsUp = 0;
        int wrapsLeft = 0;
        for (int tick = 0; tick < 200; ++tick) {
            const QPoint before = a.pos();
            // Called directly instead of waiting for the timer, so each step is measured on its
            // own.
            a.DodgeTimerTimer();
            const QPoint after = a.pos();
            // The window must never end past the screen's top or left side.
            QVERIFY(after.x() >= 0 && after.y() >= 0);
            int dy = after.y() - before.y();
            int dx = after.x() - before.x();
            // A move larger than the biggest normal step (+19) is taken as a wrap. Example: on a
            // 1920×1080 screen, half is 960×540; a wrap that also stepped -12 shows as +528 in y,
            // and 528 - 540 gives -12.
            if (dy > 19) {
                dy -= half.height();
                ++wrapsUp;
            }
            if (dx > 19) {
                dx -= half.width();
                ++wrapsLeft;
            }
            QVERIFY2(dx >= -30 && dx <= 19 && dy >= -30 && dy <= 19,
                     qPrintable(QString("tick %1: %2, %3").arg(tick).arg(dx).arg(dy)));
        }
        // The drift is up and to the left, so the edges are crossed.
        QVERIFY(wrapsUp > 0 && wrapsLeft > 0);
    }
};

QTEST_MAIN(AboutWindowTest)
#include "tst_about_window.moc"
