/*
 * Tests the keyboard commands of the main window, TCacheFindForm, driven through FormHarness.
 * KeyFixture builds each start: a folder searched into three result rows, a recording player and
 * launchers in place of real playback and desktop, and every button of interest wired to note its
 * name when clicked. keyInControl focuses one control on one page and sends one key. It then
 * compares each named field, read through observe, with the row's expectations, while
 * UnexpectedBoxCloser and MessageBox::shown catch dialogs that should not appear. The last two
 * tests cover a held Ctrl+2 in the name box and command keys that must not edit the focused text.
 */
#include "FormHarness.h"
#include "RecordingLauncher.h"
#include "RecordingPlayback.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "core/MessageBox.h"
#include "desktop/HelpForm.h"
#include "desktop/SelectFolderDialog.h"
#include "fileops/FileActions.h"
#include "fileops/FileOperations.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The window over three found files (a fourth appears on disk after the search), a recording player and
// desktop, row 0 selected, and a record of the buttons pressed. Setup words change that start.
class KeyFixture {
public:
    // Order matters here. The search runs before d.tmp exists, so the list holds three rows while
    // the folder holds four files, and any later search shows four.
    explicit KeyFixture(const QStringList& setup)
        : calls(std::make_shared<QStringList>()), launches(std::make_shared<QList<LaunchRecord>>()) {
        for (const char* name : {"a.tmp", "b.tmp", "c.tmp"})
            tree.file(name, "x");
        h.setPath(tree.root());
        h.search();
        tree.file("d.tmp", "x");
        // The player fills the shared calls list, which observe("calls") reads back. The second
        // argument is true only for the "playing" setup.
        h->setPlayback(std::make_unique<RecordingPlayback>(calls, setup.contains("playing")));
        h->fileOps().actions().setLauncher(std::make_unique<RecordingLauncher>(launches));
        h->AboutWindow().setLauncher(std::make_unique<RecordingLauncher>(launches));
        // The position starts at 50 of 0..100. The seek rows step it by 5 to 45 or 55, and from 2
        // a step back ends at 0.
        h->tbPos->setRange(0, 100);
        h->tbPos->setValue(setup.contains("pos 2") ? 2 : 50);
        // The volume starts at 500. The volume keys move it by 50, and from 1000 it stays at 1000.
        h->tbVolume->setValue(setup.contains("volume 1000") ? 1000 : 500);
        // Row 0 starts selected unless the setup asks for none. Commands that need a row are
        // checked with "nothing selected".
        if (!setup.contains("nothing selected")) h->lwFiles->topLevelItem(0)->setSelected(true);
        if (setup.contains("erase on")) h->optEnableEraseOption->setChecked(true);
        if (setup.contains("date on")) h->cbDate->setChecked(true);
        if (setup.contains("size on")) h->cbSize->setChecked(true);
        if (setup.contains("folder set")) h->cbFolders->setEditText(tree.folder("dest"));
        // The next folder dialog answers with this folder, so Ctrl+N can add a destination without
        // a real dialog.
        if (setup.contains("picked folder")) TSelectFolderDialog::setNextChoice(tree.folder("picked"));
        // The three template controls are shown together, which is what observe("template") tests.
        if (setup.contains("template shown")) {
            for (QWidget* w : {static_cast<QWidget*>(h->bCopyName), static_cast<QWidget*>(h->eTempNewName),
                               static_cast<QWidget*>(h->bClearTempName)})
                w->show();
        }
        if (setup.contains("name selected")) {
            h->eNewName->setText("abc");
            h->eNewName->selectAll();
        }
        // Each listed button appends its object name to pressed when clicked, so a key's effect
        // shows as the button it pressed.
        for (QAbstractButton* b :
             {static_cast<QAbstractButton*>(h->bPrev), static_cast<QAbstractButton*>(h->bNext),
              static_cast<QAbstractButton*>(h->bOpenFolder), static_cast<QAbstractButton*>(h->bSearch),
              static_cast<QAbstractButton*>(h->bHelp), static_cast<QAbstractButton*>(h->bPlus),
              static_cast<QAbstractButton*>(h->bOpen), static_cast<QAbstractButton*>(h->bStop),
              static_cast<QAbstractButton*>(h->bPlay), static_cast<QAbstractButton*>(h->bPause),
              static_cast<QAbstractButton*>(h->bCopy), static_cast<QAbstractButton*>(h->bErase),
              static_cast<QAbstractButton*>(h->bClear)}) {
            QObject::connect(b, &QAbstractButton::clicked, b, [this, b] { pressed << b->objectName(); });
        }
        // Forgets boxes shown during setup, so only boxes caused by the key are counted.
        MessageBox::clearShown();
    }

    // The control that shows as focused: an editable combo box's line edit counts as the combo box.
    QString focused() const {
        QWidget* w = QApplication::focusWidget();
        if (!w) return {};
        // A combo's line edit is its child widget. Reporting the combo lets rows name cbPath or
        // cbFolders as the focused control.
        if (auto* box = qobject_cast<QComboBox*>(w->parentWidget()); box && box->lineEdit() == w)
            return box->objectName();
        return w->objectName();
    }

    // Maps a field name from an expected row to the value it is compared with. Lists come back
    // joined with commas, so "0,1,2" means rows 0, 1 and 2 are selected.
    QVariant observe(const QString& field) {
        if (field == "pressed") return pressed.join(',');
        if (field == "page") return h->PageCon->currentWidget()->objectName();
        if (field == "focus") return focused();
        if (field == "rows") return h->lwFiles->topLevelItemCount();
        if (field == "selected") {
            QStringList rows;
            for (int i = 0; i < h->lwFiles->topLevelItemCount(); ++i)
                if (h->lwFiles->topLevelItem(i)->isSelected()) rows << QString::number(i);
            return rows.join(',');
        }
        if (field == "calls") return calls->join(',');
        // Each recorded launch becomes open, folder or start, in the order the launches were made.
        if (field == "launches") {
            QStringList kinds;
            for (const LaunchRecord& r : *launches)
                kinds << (r.kind == LaunchRecord::Open         ? "open"
                          : r.kind == LaunchRecord::ShowFolder ? "folder"
                                                               : "start");
            return kinds.join(',');
        }
        if (field == "about") return h->AboutWindow().isVisible();
        // True only if all three template controls are shown.
        if (field == "template")
            return !h->bCopyName->isHidden() && !h->eTempNewName->isHidden() &&
                   !h->bClearTempName->isHidden();
        if (field == "pos") return h->tbPos->value();
        if (field == "volume") return h->tbVolume->value();
        if (field == "dateOn") return h->cbDate->isChecked();
        if (field == "folders") return h->cbFolders->count();
        if (field == "nameText") return h->eNewName->text();
        if (field == "minimised") return h->isMinimized();
        if (field == "minToTray") return h->optMinToTray->isChecked();
        // Counts what is on disk in the tree, so removing rows and erasing files can be told
        // apart.
        if (field == "files") return Entries(tree.root()).size();
        // An unknown name yields this text, which matches no expected value, so a misspelled field
        // fails with its name shown.
        return QString(QStringLiteral("unknown field ") + field);
    }

    UnexpectedBoxCloser closer;
    TestTree tree;
    FormHarness h;
    std::shared_ptr<QStringList> calls;
    std::shared_ptr<QList<LaunchRecord>> launches;
    QStringList pressed;
};

using Fields = QVariantMap;
// An int, so it can be or-ed with Shift and stored in the int column.
constexpr int Ctrl = Qt::ControlModifier;

} // namespace

class KeyCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void keyInControl_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QVariantMap>("expected");
        // Adds one data row. expected maps observe field names to values, and only the named
        // fields are checked.
        auto row = [](const char* name, const char* control, int key, int modifiers, const char* page,
                      QStringList setup, Fields expected) {
            QTest::newRow(name) << QString(control) << key << modifiers << QString(page) << setup << expected;
        };
        // Window-wide commands.
        row("ctrl+1 steps back round", "eNewName", Qt::Key_1, Ctrl, "tsRename", {},
            {{"pressed", "bPrev"}, {"selected", "2"}, {"focus", "eNewName"}});
        // In the row above, stepping back from row 0 goes round to row 2, the last of three, and
        // the focus stays in the name box. With Shift held, 1 arrives as the ! key, which still
        // counts as Ctrl+1.
        row("ctrl+shift+1 is ctrl+1", "eNewExt", Qt::Key_Exclam, Ctrl | Qt::ShiftModifier, "tsRename", {},
            {{"pressed", "bPrev"}});
        // Row 0 steps on to row 1, and the search page stays current.
        row("ctrl+2 steps on", "cbPath", Qt::Key_2, Ctrl, "tsSearch", {},
            {{"pressed", "bNext"}, {"selected", "1"}, {"page", "tsSearch"}});
        row("ctrl+a selects every row", "cbExt", Qt::Key_A, Ctrl, "tsSearch", {}, {{"selected", "0,1,2"}});
        row("ctrl+d uses the row's date", "lwFiles", Qt::Key_D, Ctrl, "tsCopy", {},
            {{"dateOn", true}, {"pressed", "bSearch"}, {"page", "tsCopy"}});
        // With no row selected the command does nothing, so the date box stays off and no search
        // runs.
        row("ctrl+d while the item is disabled", "lwFiles", Qt::Key_D, Ctrl, "tsSearch", {"nothing selected"},
            {{"dateOn", false}, {"pressed", ""}});
        row("ctrl+e shows the destination", "cbFolders", Qt::Key_E, Ctrl, "tsCopy", {"folder set"},
            {{"pressed", "bOpenFolder"}, {"launches", "folder"}, {"page", "tsCopy"}});
        // The search also finds d.tmp, which gives 4 rows, and the copy page stays current.
        row("ctrl+f searches, page kept", "lwFiles", Qt::Key_F, Ctrl, "tsCopy", {},
            {{"pressed", "bSearch"}, {"rows", 4}, {"page", "tsCopy"}});
        row("ctrl+shift+f is ctrl+f", "cbSize", Qt::Key_F, Ctrl | Qt::ShiftModifier, "tsSearch", {},
            {{"pressed", "bSearch"}, {"rows", 4}});
        row("ctrl+h shows the about window", "cbExt", Qt::Key_H, Ctrl, "tsSearch", {},
            {{"pressed", "bHelp"}, {"about", true}, {"page", "tsSearch"}});
        // F1 needs no Ctrl, so Shift+F1 also opens the about window.
        row("f1 with any modifier", "cbSubDirs", Qt::Key_F1, Qt::ShiftModifier, "tsSearch", {},
            {{"pressed", "bHelp"}, {"about", true}});
        row("ctrl+n adds a destination", "eTempNewName", Qt::Key_N, Ctrl, "tsRename",
            {"template shown", "picked folder"}, {{"pressed", "bPlus"}, {"folders", 1}});
        row("ctrl+o opens the file", "eNewName", Qt::Key_O, Ctrl, "tsRename", {},
            {{"pressed", "bOpen"}, {"launches", "open"}, {"page", "tsRename"}});
        row("ctrl+r opens the file, page kept", "lwFiles", Qt::Key_R, Ctrl, "tsCopy", {},
            {{"pressed", "bOpen"}, {"launches", "open"}, {"page", "tsCopy"}});
        row("ctrl+p shows the settings", "cbDate", Qt::Key_P, Ctrl, "tsSearch", {}, {{"page", "tsOptions"}});
        // Ctrl+Q minimises the window without turning on the minimise-to-tray option.
        row("ctrl+q hides, the option stays off", "cbAutoAnalyze", Qt::Key_Q, Ctrl, "tsSearch", {},
            {{"minimised", true}, {"minToTray", false}});
        row("ctrl+s goes to the copy page", "eSize", Qt::Key_S, Ctrl, "tsSearch", {"size on"},
            {{"page", "tsCopy"}, {"focus", "cbFolders"}});
        row("ctrl+u shows the template box", "eNewName", Qt::Key_U, Ctrl, "tsRename", {},
            {{"template", true}});
        row("ctrl+u hides the template box", "bCopyName", Qt::Key_U, Ctrl, "tsRename", {"template shown"},
            {{"template", false}});
        // The stop runs, and the selected text is still cut from the name box, leaving it empty.
        row("ctrl+x stops and still cuts", "eNewName", Qt::Key_X, Ctrl, "tsRename", {"name selected"},
            {{"pressed", "bStop"}, {"nameText", ""}});
        row("ctrl+z plays while stopped", "eNewName", Qt::Key_Z, Ctrl, "tsRename", {},
            {{"pressed", "bPlay"}});
        row("ctrl+z pauses while playing", "lwFiles", Qt::Key_Z, Ctrl, "tsCopy", {"playing"},
            {{"pressed", "bPause"}, {"page", "tsCopy"}});
        row("f2 goes to the name box", "lwFiles", Qt::Key_F2, 0, "tsSearch", {},
            {{"page", "tsRename"}, {"focus", "eNewName"}});
        // With no row, F2 neither changes the page nor moves the focus.
        row("f2 without a row does nothing", "lwFiles", Qt::Key_F2, 0, "tsSearch", {"nothing selected"},
            {{"page", "tsSearch"}, {"focus", "lwFiles"}});
        // Ctrl held with F4 still goes to the destination box.
        row("f4 goes to the destination", "cbSubDirs", Qt::Key_F4, Ctrl, "tsSearch", {},
            {{"page", "tsCopy"}, {"focus", "cbFolders"}});
        // Alt is not Ctrl, so Alt+F presses no button.
        row("alt+f is no command", "cbPath", Qt::Key_F, Qt::AltModifier, "tsSearch", {}, {{"pressed", ""}});
        // Controls without the commands.
        row("no command from the date picker", "dtpDate", Qt::Key_F, Ctrl, "tsSearch", {"date on"},
            {{"pressed", ""}, {"rows", 3}});
        // In the row above, the date picker leaves Ctrl+F to itself, so no search runs and the
        // rows stay 3. The application box here likewise opens no about window on Ctrl+H.
        row("no command from the application box", "cbPrograms", Qt::Key_H, Ctrl, "tsRename", {},
            {{"pressed", ""}, {"about", false}});
        // Enter is the exception and still searches from the time picker.
        row("enter still searches from the time picker", "dtpTime", Qt::Key_Return, 0, "tsSearch",
            {"date on"}, {{"pressed", "bSearch"}, {"rows", 4}});
        // The result list's own keys.
        row("enter: the double-click action", "lwFiles", Qt::Key_Return, 0, "tsSearch", {},
            {{"calls", "dblclick"}});
        // From here on the keys are the list's own, Enter among them, which calls the double-click
        // action. Left steps the position from 50 back by 5 to 45 and sends a seek.
        row("left seeks back", "lwFiles", Qt::Key_Left, 0, "tsRename", {}, {{"pos", 45}, {"calls", "seek"}});
        row("ctrl+right seeks on", "lwFiles", Qt::Key_Right, Ctrl, "tsRename", {},
            {{"pos", 55}, {"calls", "seek"}});
        // 2 minus 5 is clamped to 0, and the seek is still sent.
        row("left at the start still seeks", "lwFiles", Qt::Key_Left, 0, "tsRename", {"pos 2"},
            {{"pos", 0}, {"calls", "seek"}});
        // Delete only takes the selected row out of the list. 3 rows become 2, and all 4 files
        // stay on disk.
        row("delete removes the rows only", "lwFiles", Qt::Key_Delete, 0, "tsSearch", {},
            {{"rows", 2}, {"pressed", ""}, {"files", 4}});
        // Without the erase option, Shift+Delete acts like Delete.
        row("shift+delete without the option", "lwFiles", Qt::Key_Delete, Qt::ShiftModifier, "tsSearch", {},
            {{"rows", 2}, {"pressed", ""}, {"files", 4}});
        // With the option on, the question is answered and the file is erased, so 4 files become
        // 3.
        row("shift+delete erases with the option", "lwFiles", Qt::Key_Delete, Qt::ShiftModifier, "tsRename",
            {"erase on"}, {{"pressed", "bErase"}, {"rows", 2}, {"files", 3}, {"page", "tsRename"}});
        row("keypad plus", "lwFiles", Qt::Key_Plus, Qt::KeypadModifier, "tsSearch", {},
            {{"volume", 550}, {"calls", "volume"}});
        // The = key raises the volume as keypad plus does, and Shift with -, seen as underscore,
        // lowers it.
        row("= key", "lwFiles", Qt::Key_Equal, 0, "tsSearch", {}, {{"volume", 550}});
        row("keypad minus", "lwFiles", Qt::Key_Minus, Qt::KeypadModifier, "tsSearch", {}, {{"volume", 450}});
        row("shift with the - key", "lwFiles", Qt::Key_Underscore, Qt::ShiftModifier, "tsSearch", {},
            {{"volume", 450}});
        // At 1000 the volume cannot rise, but the player is still told the volume.
        row("plus at full volume still applies", "lwFiles", Qt::Key_Plus, 0, "tsSearch", {"volume 1000"},
            {{"volume", 1000}, {"calls", "volume"}});
        // In the name box + is typed text, so the volume and the player are untouched.
        row("list keys only in the list", "eNewName", Qt::Key_Plus, 0, "tsRename", {},
            {{"volume", 500}, {"calls", ""}});
    }
    void keyInControl() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, page);
        QFETCH(QStringList, setup);
        QFETCH(QVariantMap, expected);
        KeyFixture fx(setup);
        TCacheFindForm& form = fx.h.form();
        // The fixture's search found the three files made before d.tmp.
        QCOMPARE(form.lwFiles->topLevelItemCount(), 3);
        if (setup.contains("erase on")) Expect(1); // the question before deleting: OK
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The page is made current before the focus is set, since a control on a hidden page
        // cannot take the focus.
        form.PageCon->setCurrentWidget(form.findChild<QWidget*>(page));
        auto* target = form.findChild<QWidget*>(control);
        QVERIFY(target);
        target->setFocus();
        // Focus changes are not immediate, so the check retries until the control reports the
        // focus.
        QTRY_COMPARE(fx.focused(), control);
        // The key goes to whichever widget holds the focus, including a combo's line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(fx.observe(it.key()), it.value());
        // Only the erase rows may show a box, the question before erasing.
        QVERIFY2(MessageBox::shown().size() == (setup.contains("erase on") ? 1 : 0), "an unexpected box");
    }

    // Auto-repeat of Ctrl+2 in the name box: every step shows the next row, the keyboard focus stays in
    // the box, and what is typed between the steps lands in the row it was typed for.
    void heldCtrl2StepsWithoutMovingTheFocus() {
        KeyFixture fx({});
        TCacheFindForm& form = fx.h.form();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.PageCon->setCurrentWidget(form.tsRename);
        form.eNewName->setFocus();
        QTRY_VERIFY(form.eNewName->hasFocus());
        // Before each step the text for the current row is typed. Steps 1 to 4 select rows 1, 2, 0
        // and 1, which is step % 3 over three rows.
        for (int step = 1; step <= 4; ++step) {
            form.eNewName->setText(QString("Name%1").arg(step));
            // The first press is a fresh key, and the later ones carry the auto-repeat flag, as a
            // held key sends them.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier, QString(), step > 1);
            QApplication::sendEvent(QApplication::focusWidget(), &repeat);
            QCOMPARE(fx.observe("selected").toString(), QString::number(step % 3));
            QVERIFY2(form.eNewName->hasFocus(), qPrintable(fx.focused()));
            QVERIFY(form.eNewName->isEnabled());
        }
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_2, Qt::ControlModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        // Row 0 got Name1 and then Name4 when the steps came round to it again. Each name keeps
        // the file's .tmp extension.
        QCOMPARE(form.lwFiles->topLevelItem(0)->text(1), QString("Name4.tmp"));
        QCOMPARE(form.lwFiles->topLevelItem(1)->text(1), QString("Name2.tmp"));
        QCOMPARE(form.lwFiles->topLevelItem(2)->text(1), QString("Name3.tmp"));
    }

    // Ctrl+U shows or hides the template box whichever text box has the focus, and the box's text stays:
    // a desktop's line edit would empty the line with it before the command saw the key. The key never
    // reaches the box at all.
    void commandKeysNeverEditTheFocusedText_data() {
        QTest::addColumn<QString>("box");
        // One row for each text box that can hold the focus.
        for (const char* name :
             {"cbPath", "cbExt", "eSize", "eNewName", "eNewExt", "eTempNewName", "cbFolders"})
            QTest::newRow(name) << QString(name);
    }
    void commandKeysNeverEditTheFocusedText() {
        QFETCH(QString, box);
        KeyFixture fx({"size on"});
        fx.h->show();
        QVERIFY(QTest::qWaitForWindowActive(&fx.h.form()));
        QWidget* control = fx.h->findChild<QWidget*>(box);
        QVERIFY(control);
        auto* combo = qobject_cast<QComboBox*>(control);
        // A combo box keeps its text in its line edit, and the other boxes are line edits
        // themselves.
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(control);
        QVERIFY(edit);
        // The template box is hidden until shown, and a hidden box cannot take the focus.
        if (box == "eTempNewName")
            fx.h->bCopyName->show(), fx.h->eTempNewName->show(), fx.h->bClearTempName->show();
        // Each box's parent is taken as its page and made current, so the box is visible.
        fx.h->PageCon->setCurrentWidget(control->parentWidget());
        edit->setEnabled(true);
        control->setFocus();
        QTRY_VERIFY(control->hasFocus() || edit->hasFocus());
        // Cutting stays the box's, as the commands always left it.
        edit->setText("typed name");
        // Selects "typed ", 6 characters, so the cut leaves "name".
        edit->setSelection(0, 6);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString("name"));

        edit->setText("typed name");
        edit->setCursorPosition(5);
        // Remembers whether the template box was shown, so the check after the key expects the
        // other state.
        const bool shown = !fx.h->bCopyName->isHidden();
        {
            // The event carries 0x15, the ASCII control code for Ctrl+U.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_U, Qt::ControlModifier, QStringLiteral("\x15"));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            // Taken before the box: the event was never handed to it (which would ignore a key it does
            // not use, or edit the text with it).
            QVERIFY(press.isAccepted());
            QCOMPARE(edit->text(), QString("typed name"));
        }
        // isHidden now equals the old shown state, so the key flipped the template box.
        QCOMPARE(fx.h->bCopyName->isHidden(), shown);
        QCOMPARE(fx.h->eTempNewName->isHidden(), shown);
    }
};

// A full QApplication, since the tests show windows and move the keyboard focus.
QTEST_MAIN(KeyCommandsTest)
#include "tst_key_commands.moc"
