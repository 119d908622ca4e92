/*
 * Drives the rename page of the search form through FormHarness without a real search. Rows are
 * put into lwFiles, then tests select them, type into eNewName and eNewExt, and press buttons or
 * keys. Each test checks the new-name cell in column 1, RenameRow, the selection, and the calls
 * made to a recording player. RenameRow is expected to follow the first selected row in list
 * order, or be -1. A row's cell is written only on stepping, Enter, focus leaving a box, or
 * Ctrl+S. Tests that check focus first show the form and wait until its window is active.
 */
#include "FormHarness.h"
#include "TestTree.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "rename/RenamePage.h"
#include "search/ResultList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// A player that records the hand-over calls.
class RecordingPlayback final : public PlaybackControl {
public:
    // Set directly by tests to act as if a preview is already running; stop and play keep it in
    // step.
    bool playing = false;
    // The hand-over calls in the order they arrived, checked as whole lists.
    QStringList calls;
    bool IsPlaying() const override { return playing; }
    void StopPlayback() override {
        calls << "stop";
        playing = false;
    }
    void PlayCurrent() override {
        calls << "play";
        playing = true;
    }
    void SeekToSlider() override { calls << "seek"; }
    void ApplyVolume() override { calls << "volume"; }
    void lwFilesDblClick() override { calls << "double-click"; }
};

// The first value after the caption becomes the new-name cell that NewName reads back. "sub/" is
// what the page prefixes to the caption in lFullPath.
void Fill(TCacheFindForm& form, const QList<QPair<QString, QString>>& rows) {
    for (const auto& [caption, newName] : rows)
        form.lwFiles->addTopLevelItem(ResultRow::Make(caption, {newName, "sub/", "", "1 kb", ""}));
}
QString NewName(TCacheFindForm& form, int row) {
    return form.lwFiles->topLevelItem(row)->text(1);
}
// Clears first, so only the listed rows end up selected; the order in which they are listed does
// not matter to the page.
void Select(TCacheFindForm& form, QList<int> rows) {
    form.lwFiles->clearSelection();
    for (int r : rows)
        form.lwFiles->topLevelItem(r)->setSelected(true);
}
QList<int> SelectedRows(TCacheFindForm& form) {
    QList<int> out;
    for (int i = 0; i < form.lwFiles->topLevelItemCount(); ++i)
        if (form.lwFiles->topLevelItem(i)->isSelected()) out << i;
    return out;
}
// Typed as key clicks rather than set with setText, so the box reacts as it would to a user.
void Type(QLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
}
} // namespace

class RenameTest : public QObject {
    Q_OBJECT
private slots:
    void pageFollowsTheFirstSelectedRow() {
        FormHarness h;
        Fill(h.form(), {{"x.tmp", "Song.mp3"}, {"track", ""}});
        QVERIFY(!h->eNewName->isEnabled());
        // With no row selected, the boxes are disabled and show the placeholder text instead of a
        // name.
        QCOMPARE(h->eNewName->text(), QString("<не выбрано>"));
        // Row 1 is selected before row 0, yet the page follows row 0, the first in list order.
        Select(h.form(), {1, 0});
        QCOMPARE(h->RenameRow, 0);
        QVERIFY(h->eNewName->isEnabled() && h->eNewExt->isEnabled());
        QCOMPARE(h->lFullPath->text(), QString("sub/x.tmp"));
        // The boxes are filled from the stored new name "Song.mp3", while OrigBaseName and OrigExt
        // come from the caption "x.tmp".
        QCOMPARE(h->eNewName->text(), QString("Song"));
        QCOMPARE(h->eNewExt->text(), QString("mp3"));
        QCOMPARE(h->OrigBaseName, QString("x"));
        QCOMPARE(h->OrigExt, QString("tmp"));
        // Losing the selection resets everything: RenameRow becomes -1, the placeholder returns
        // and the path label empties.
        h->lwFiles->clearSelection();
        QCOMPARE(h->RenameRow, -1);
        QCOMPARE(h->eNewName->text(), QString("<не выбрано>"));
        QVERIFY(h->lFullPath->text().isEmpty());
        QVERIFY(!h->eNewName->isEnabled());
    }

    void composition_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("cell");
        QTest::newRow("name and extension") << "x.tmp"
                                            << "Song"
                                            << "mp3"
                                            << "Song.mp3";
        // An empty name box falls back to the file's own base name. An empty extension box keeps
        // the file's extension, and a file without one ends in a bare dot.
        QTest::newRow("extension only") << "x.tmp"
                                        << ""
                                        << "mp3"
                                        << "x.mp3";
        QTest::newRow("name only keeps the old extension") << "x.tmp"
                                                           << "Song"
                                                           << ""
                                                           << "Song.tmp";
        QTest::newRow("name only, file without extension") << "track"
                                                           << "Song"
                                                           << ""
                                                           << "Song.";
        // Empty boxes, or boxes that give the file's own name back, leave the cell empty instead
        // of storing a rename.
        QTest::newRow("both empty") << "x.tmp"
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("own name leaves the cell empty") << "x.tmp"
                                                        << "x"
                                                        << "tmp"
                                                        << "";
        // ':' is replaced by ';' in the stored name.
        QTest::newRow("sanitised") << "x.tmp"
                                   << "a:b"
                                   << "mp3"
                                   << "a;b.mp3";
        // Blanks typed at the ends are dropped; a leading dot or dash still becomes "_".
        QTest::newRow("blanks at the ends dropped") << "x.tmp"
                                                    << " A "
                                                    << " mp3 "
                                                    << "A.mp3";
        // A name made only of blanks counts as empty, so the file's own base name "x" is used.
        QTest::newRow("only blanks: the file's own name") << "x.tmp"
                                                          << "   "
                                                          << "mp3"
                                                          << "x.mp3";
        QTest::newRow("blanks inside kept") << "x.tmp"
                                            << " Artist - Song"
                                            << "mp3"
                                            << "Artist - Song.mp3";
        QTest::newRow("leading dot") << "x.tmp"
                                     << " .hidden"
                                     << "mp3"
                                     << "_hidden.mp3";
        QTest::newRow("leading dash") << "x.tmp"
                                      << "-rf"
                                      << "mp3"
                                      << "_rf.mp3";
    }
    void composition() {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, ext);
        FormHarness h;
        // The stored "Old.flv" must be overwritten, and the second row gives bNext somewhere to
        // step to; RenameRow 1 proves the step happened.
        Fill(h.form(), {{file, "Old.flv"}, {"other", ""}});
        Select(h.form(), {0});
        Type(h->eNewName, name);
        Type(h->eNewExt, ext);
        h->bNext->click();
        QTEST(NewName(h.form(), 0), "cell");
        QCOMPARE(h->RenameRow, 1);
    }

    // Return on the last row stores its name and wraps to row 0. Enter in the extension box does
    // the same, combining the own base name "a" with the typed "mp3".
    void enterStoresAndStepsOnWithWrapAround() {
        FormHarness h;
        Fill(h.form(), {{"a.tmp", ""}, {"b.tmp", ""}});
        Select(h.form(), {1});
        Type(h->eNewName, "Last");
        QTest::keyClick(h->eNewName, Qt::Key_Return);
        QCOMPARE(NewName(h.form(), 1), QString("Last.tmp"));
        QCOMPARE(SelectedRows(h.form()), QList<int>{0});
        QCOMPARE(h->RenameRow, 0);
        Type(h->eNewExt, "mp3");
        QTest::keyClick(h->eNewExt, Qt::Key_Enter);
        QCOMPARE(NewName(h.form(), 0), QString("a.mp3"));
        QCOMPARE(SelectedRows(h.form()), QList<int>{1});
    }

    void stepping_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QList<int>>("expected");
        // Next drops the top row of a selected block, so 2 3 4 becomes 3 4. Prev selects the row
        // above and deselects the top one, so 2 3 4 becomes 1 3 4.
        QTest::newRow("next shrinks a block from the top")
            << 6 << QList<int>{2, 3, 4} << true << QList<int>{3, 4};
        QTest::newRow("prev keeps the rest") << 6 << QList<int>{2, 3, 4} << false << QList<int>{1, 3, 4};
        QTest::newRow("next wraps") << 3 << QList<int>{2} << true << QList<int>{0};
        QTest::newRow("prev wraps") << 3 << QList<int>{0} << false << QList<int>{2};
        // From no selection, Next starts at the first row and Prev at the last; an empty list
        // stays empty.
        QTest::newRow("next from nothing") << 3 << QList<int>{} << true << QList<int>{0};
        QTest::newRow("prev from nothing") << 3 << QList<int>{} << false << QList<int>{2};
        QTest::newRow("empty list") << 0 << QList<int>{} << true << QList<int>{};
    }
    void stepping() {
        QFETCH(int, rows);
        QFETCH(QList<int>, selected);
        QFETCH(bool, forward);
        FormHarness h;
        for (int i = 0; i < rows; ++i)
            Fill(h.form(), {{QString("f%1").arg(i), ""}});
        Select(h.form(), selected);
        (forward ? h->bNext : h->bPrev)->click();
        QTEST(SelectedRows(h.form()), "expected");
        const QList<int> now = SelectedRows(h.form());
        // After any step, RenameRow must match the first selected row, or -1 when nothing is
        // selected.
        QCOMPARE(h->RenameRow, now.isEmpty() ? -1 : now.first());
    }

    void buttonsChangeOnlyTheBoxes() {
        FormHarness h;
        Fill(h.form(), {{"Song.MP3", "Stored.mp3"}, {"track", ""}, {"x.tmp", "y.flv"}});
        Select(h.form(), {0});
        Type(h->eNewName, "typed");
        // bCurNew reloads the stored cell and bOldName reloads the caption, replacing whatever was
        // typed. Neither button touches the cell; only bNext writes it.
        h->bCurNew->click();
        QCOMPARE(h->eNewName->text(), QString("Stored"));
        h->bOldName->click();
        QCOMPARE(h->eNewName->text(), QString("Song"));
        // The caption has "MP3", but the box shows "mp3".
        QCOMPARE(h->eNewExt->text(), QString("mp3"));
        QCOMPARE(NewName(h.form(), 0), QString("Stored.mp3"));
        h->bNext->click();
        QCOMPARE(NewName(h.form(), 0), QString("Song.mp3"));

        h->bOldName->click(); // track, without extension
        h->bNext->click();
        QCOMPARE(NewName(h.form(), 1), QString("track."));

        // bClearName empties both boxes. Reloading x.tmp's own name and stepping on then stores
        // nothing, because an unchanged name leaves the cell empty.
        h->bOldName->click(); // x.tmp: its own name, so the cell empties
        h->bClearName->click();
        QVERIFY(h->eNewName->text().isEmpty() && h->eNewExt->text().isEmpty());
        h->bOldName->click();
        h->bNext->click();
        QCOMPARE(NewName(h.form(), 2), QString());
    }

    void templateBox() {
        FormHarness h;
        h->eTempNewName->setText("Artist - ");
        // With no row selected the name boxes are disabled, so copying the template does nothing
        // and the placeholder stays.
        h->bCopyName->click(); // boxes disabled: nothing
        QCOMPARE(h->eNewName->text(), QString("<не выбрано>"));
        Fill(h.form(), {{"a.tmp", ""}});
        Select(h.form(), {0});
        // Return in the template box copies the template text into the name box.
        QTest::keyClick(h->eTempNewName, Qt::Key_Return);
        QCOMPARE(h->eNewName->text(), QString("Artist - "));
        // Checking focus needs a visible, active window with the rename page in front.
        h->show();
        QVERIFY(QTest::qWaitForWindowActive(&h.form()));
        h->PageCon->setCurrentWidget(h->tsRename);
        h->eTempNewName->show();
        // Clearing the template also gives the template box focus back.
        h->bClearTempName->click();
        QVERIFY(h->eTempNewName->text().isEmpty());
        QTRY_VERIFY(h->eTempNewName->hasFocus());
    }

    void leavingABoxWritesTheRow() {
        FormHarness h;
        h->show();
        QVERIFY(QTest::qWaitForWindowActive(&h.form()));
        h->PageCon->setCurrentWidget(h->tsRename);
        Fill(h.form(), {{"x.tmp", ""}});
        Select(h.form(), {0});
        h->eNewName->setFocus();
        QTRY_VERIFY(h->eNewName->hasFocus());
        // keyClicks types the letters T, a, b, not the Tab key. Typing alone writes nothing; only
        // moving focus to eNewExt stores "Tab.tmp".
        QTest::keyClicks(h->eNewName, "Tab");
        QCOMPARE(NewName(h.form(), 0), QString());
        h->eNewExt->setFocus();
        // QTRY is used because the focus change reaches the box through the event loop.
        QTRY_COMPARE(NewName(h.form(), 0), QString("Tab.tmp"));
    }

    void ctrlSWritesTheBoxesThenCopies() {
        FormHarness h;
        h->show();
        QVERIFY(QTest::qWaitForWindowActive(&h.form()));
        h->PageCon->setCurrentWidget(h->tsRename);
        Fill(h.form(), {{"x.tmp", ""}});
        Select(h.form(), {0});
        h->eNewName->setFocus();
        QTRY_VERIFY(h->eNewName->hasFocus());
        Type(h->eNewName, "Song");
        // The first Ctrl+S stores the boxes into the cell, switches to the copy page and focuses
        // cbFolders.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(NewName(h.form(), 0), QString("Song.tmp"));
        QCOMPARE(h->PageCon->currentWidget(), h->tsCopy);
        QTRY_VERIFY(h->cbFolders->hasFocus());
        // The second Ctrl+S copies: without a destination that is the copy's own complaint.
        MessageBox::clearShown();
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, QString("Введите путь для копирования!"));
    }

    void resetRowReceivesNothing_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("sort") << "sort";
        QTest::newRow("clear") << "clear";
        QTest::newRow("new search") << "new search";
    }
    void resetRowReceivesNothing() {
        QFETCH(QString, operation);
        TestTree tree;
        for (const char* name : {"b.tmp", "a.tmp", "c.tmp"})
            tree.file(name, "x");
        FormHarness h;
        // For sort, the rows are filled directly; for the other two operations, a real search over
        // the TestTree files fills the list, with "*" matching every extension.
        if (operation == "sort") {
            Fill(h.form(), {{"b.tmp", ""}, {"a.tmp", ""}, {"c.tmp", ""}}); // b only slides down when sorted
        } else {
            h.setPath(tree.root());
            h->cbExt->setEditText("*");
            h.search();
        }
        // The row holding "b.tmp" is found by caption, since its place depends on how the list was
        // filled.
        h->lwFiles->topLevelItem(h.captions().indexOf("b.tmp"))->setSelected(true);
        QVERIFY(h->RenameRow >= 0);
        Type(h->eNewName, "Typed");
        if (operation == "sort")
            h->resultList().lwFilesColumnClick(0);
        else if (operation == "clear")
            h->bClear->click();
        else
            h.search();
        // After each operation, RenameRow must be -1. ApplyRenameEdits must then write the typed
        // "Typed" to no row, including wherever b.tmp now sits.
        QCOMPARE(h->RenameRow, -1);
        h->ApplyRenameEdits();
        for (int i = 0; i < h->lwFiles->topLevelItemCount(); ++i)
            QCOMPARE(NewName(h.form(), i), QString());
    }

    void leavingForAPopupOrAnotherWindowWritesNothing_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("expected");
        // Losing focus to a pop-up menu or another window keeps the edit pending. Tabbing or
        // clicking elsewhere writes "Song.tmp".
        QTest::newRow("pop-up menu") << int(Qt::PopupFocusReason) << "";
        QTest::newRow("other window") << int(Qt::ActiveWindowFocusReason) << "";
        QTest::newRow("tab to the next box") << int(Qt::TabFocusReason) << "Song.tmp";
        QTest::newRow("mouse elsewhere") << int(Qt::MouseFocusReason) << "Song.tmp";
    }
    void leavingForAPopupOrAnotherWindowWritesNothing() {
        QFETCH(int, reason);
        FormHarness h;
        Fill(h.form(), {{"x.tmp", ""}});
        Select(h.form(), {0});
        Type(h->eNewName, "Song");
        // The focus-out event is sent straight to the box, so no visible window is needed.
        QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
        QCoreApplication::sendEvent(h->eNewName, &out);
        QTEST(NewName(h.form(), 0), "expected");
    }

    void tabbingBetweenTheBoxesHandsThePlayerOverOnce() {
        FormHarness h;
        auto playback = std::make_unique<RecordingPlayback>();
        RecordingPlayback* player = playback.get();
        h->setPlayback(std::move(playback));
        h->optAutoStop->setChecked(true);
        h->optAutoContinue->setChecked(true);
        h->show();
        QVERIFY(QTest::qWaitForWindowActive(&h.form()));
        h->PageCon->setCurrentWidget(h->tsRename);
        Fill(h.form(), {{"a.mp3", ""}, {"b.mp3", ""}});
        Select(h.form(), {0});
        player->playing = true;
        h->eNewName->setFocus();
        QTRY_VERIFY(h->eNewName->hasFocus());
        // Moving between the two boxes stops the player only once: a single "stop" is recorded,
        // and WasPlayingOnSwitch remembers that a preview was running.
        QTest::keyClick(h->eNewName, Qt::Key_Tab);
        QTRY_VERIFY(h->eNewExt->hasFocus());
        QCOMPARE(player->calls, QStringList{"stop"});
        QVERIFY(h->WasPlayingOnSwitch);
        // Showing the same row again with bCurNew continues the stopped preview.
        h->bCurNew->click(); // the same row is shown again: its preview continues
        QCOMPARE(player->calls, (QStringList{"stop", "play"}));

        // Focus in a box, then another row is clicked: one stop, one continuation.
        player->calls.clear();
        h->eNewName->setFocus();
        QTRY_VERIFY(h->eNewName->hasFocus());
        // Clicking the second row while a box has focus gives exactly one stop and one
        // continuation, and the page moves to row 1.
        const QRect second = h->lwFiles->visualItemRect(h->lwFiles->topLevelItem(1));
        QTest::mouseClick(h->lwFiles->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(player->calls, (QStringList{"stop", "play"}));
        QCOMPARE(h->RenameRow, 1);
    }

    void playerIsHandedOverWhenTheRowChanges_data() {
        QTest::addColumn<bool>("autoStop");
        QTest::addColumn<bool>("autoContinue");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("stop and continue") << true << true << QStringList{"stop", "play"};
        QTest::newRow("stop only") << true << false << QStringList{"stop"};
        // With autoStop off, nothing is called even though autoContinue is on: a continuation only
        // follows a stop made by the page.
        QTest::newRow("neither") << false << true << QStringList{};
    }
    void playerIsHandedOverWhenTheRowChanges() {
        QFETCH(bool, autoStop);
        QFETCH(bool, autoContinue);
        FormHarness h;
        auto playback = std::make_unique<RecordingPlayback>();
        RecordingPlayback* player = playback.get();
        h->setPlayback(std::move(playback));
        h->optAutoStop->setChecked(autoStop);
        h->optAutoContinue->setChecked(autoContinue);
        Fill(h.form(), {{"a.mp3", ""}, {"b.mp3", ""}});
        Select(h.form(), {0});
        player->playing = true;
        h->PlayerLoaded = true;
        // The copy page is in front, yet stepping still hands over the player. Afterwards
        // WasPlayingOnSwitch is reset, PlayerLoaded is cleared only when autoStop stopped
        // playback, and the current page stays the same.
        h->PageCon->setCurrentWidget(h->tsCopy);
        h->bNext->click();
        QTEST(player->calls, "calls");
        QCOMPARE(h->WasPlayingOnSwitch, false);
        QCOMPARE(h->PlayerLoaded, !autoStop);
        QCOMPARE(h->PageCon->currentWidget(), h->tsCopy);
    }
};

QTEST_MAIN(RenameTest)
#include "tst_rename.moc"
