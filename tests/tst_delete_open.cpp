/*
 * Drives the main window's delete, open and explore actions and checks what each one leaves
 * behind. Each test builds a Fixture: a TestTree of files on disk, result rows in lwFiles that
 * point at them, and a RecordingLauncher in place of the desktop. The test then clicks a button or
 * triggers a menu action and compares three things: the launch records, the rows and files that
 * remain, and the message boxes that were shown. MessageBox answers are scripted with
 * setNextAnswer, and Expect sets how many boxes a step should raise. The last tests call
 * ShellDeleteFile, EnsureFolder and the real system launcher directly.
 */
#include "FormHarness.h"
#include "RecordingLauncher.h"
#include "ShownBoxes.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "base/FileNameCodec.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "desktop/OpenFileDialog.h"
#include "fileops/FileActions.h"
#include "fileops/FileOperations.h"
#include "fileops/ShellFileOps.h"
#include "platform/DesktopLauncher.h"
#include "search/ResultList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using MessageBox::Answer;

namespace {

// Expected launch paths are compared as the encoded bytes the launcher receives, so a non-UTF-8
// name still compares byte for byte.
QByteArray Bytes(const QString& path) {
    return FileNameCodec::encode(path);
}

// The window over a tree of cached files, with a recorder in place of the desktop.
class Fixture {
public:
    // The record list is shared with the RecordingLauncher, so the test can read what the file
    // actions asked for after the launcher has been handed over. Pointing SearchRoot at the tree
    // makes each row's relative folder cell resolve inside the temporary tree.
    Fixture() : records(std::make_shared<QList<LaunchRecord>>()) {
        h->SearchRoot = tree.root();
        h->fileOps().actions().setLauncher(std::make_unique<RecordingLauncher>(records));
    }

    // Splits at the last slash. For example, "sub dir/my song.mp3" gives the caption "my song.mp3"
    // and the folder cell "sub dir/". A bare name gives lastIndexOf -1, so mid(0) keeps the whole
    // name and left(0) leaves the folder empty. The last cell is filled with `last`, which the
    // open tests use as the detected type. Selection is set only after the item has joined the
    // list.
    QTreeWidgetItem* row(const QString& relativePath, bool selected = true, const QString& last = {}) {
        const qsizetype slash = relativePath.lastIndexOf(u'/');
        QTreeWidgetItem* item =
            ResultRow::Make(relativePath.mid(slash + 1),
                            {{}, relativePath.left(slash + 1), {}, QStringLiteral("1 kb"), last});
        h->lwFiles->addTopLevelItem(item);
        item->setSelected(selected);
        return item;
    }
    QStringList captions() const { return h.captions(); }
    // Column 5's caption decides how the open tests treat a name without an extension. Under the
    // attributes caption a known type makes no preview copy; under the type caption it does.
    void setSixthCaption(const QString& caption) { h->lwFiles->headerItem()->setText(5, caption); }

    // Declared before h, so the tree exists when the constructor reads its root and outlives the
    // harness on destruction.
    TestTree tree;
    FormHarness h;
    std::shared_ptr<QList<LaunchRecord>> records;
    UnexpectedBoxCloser closer;
};

// Open and ShowFolder records carry no program, so the program field stays empty to match what the
// launcher stores.
LaunchRecord Opened(const QString& path) {
    return {LaunchRecord::Open, {}, Bytes(path)};
}
LaunchRecord Shown(const QString& folder) {
    return {LaunchRecord::ShowFolder, {}, Bytes(folder)};
}
LaunchRecord Started(const QString& program, const QString& path) {
    return {LaunchRecord::Start, Bytes(program), Bytes(path)};
}

} // namespace

namespace QTest {
// Lets QCOMPARE print both LaunchRecords on a mismatch. The kinds array is indexed by r.kind, so
// its order must follow Open, ShowFolder, Start. qstrdup is used because QTest releases the
// returned text with delete[].
template <> char* toString(const LaunchRecord& r) {
    static const char* kinds[] = {"open", "show folder", "start"};
    const QByteArray text = QByteArray(kinds[r.kind]) + " " + r.program + " [" + r.path + "]";
    return qstrdup(text.constData());
}
} // namespace QTest

class DeleteOpenTest : public QObject {
    Q_OBJECT
private slots:
    // HOME is redirected before any Fixture exists, so AppDataDir and its preview copies land
    // inside home_ and not in the real user folder.
    void initTestCase() {
        // The per-user data folder (preview copies) lives in a home of this test's own.
        QVERIFY(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
    }
    // Clearing here keeps ShownBoxes and MessageBox::shown limited to the boxes of the current
    // test.
    void init() { MessageBox::clearShown(); }

    // With the option on, the Clear button and the bar both move right by 104 px (8 to 112, 120 to
    // 224) to make room for the erase button at 8..105. The bar narrows from 321 to 217, so its
    // right edge stays at 441 in both rows (120+321 = 224+217).
    void eraseOptionChangesTheCopyPage_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("clearLeft");
        QTest::addColumn<int>("barLeft");
        QTest::addColumn<int>("barWidth");
        QTest::newRow("on") << true << 112 << 224 << 217;
        QTest::newRow("off again") << false << 8 << 120 << 321;
    }
    void eraseOptionChangesTheCopyPage() {
        QFETCH(bool, on);
        Fixture f;
        QVERIFY(!f.h->bErase->isEnabled());
        // Checking first and then setting `on` makes the "off again" row exercise switching the
        // option back off, not just its initial state.
        f.h->optEnableEraseOption->setChecked(true);
        f.h->optEnableEraseOption->setChecked(on);
        QCOMPARE(f.h->bErase->isVisibleTo(f.h->tsCopy), on);
        QCOMPARE(f.h->bErase->isEnabled(), on);
        QCOMPARE(f.h->miErase->isVisible(), on);
        QCOMPARE(f.h->bErase->geometry(), QRect(8, 72, 97, 33));
        QTEST(f.h->bClear->x(), "clearLeft");
        QCOMPARE(f.h->bClear->y(), 72);
        QCOMPARE(f.h->prBarCopy->y(), 72);
        QCOMPARE(f.h->prBarCopy->height(), 32);
        QTEST(f.h->prBarCopy->x(), "barLeft");
        QTEST(f.h->prBarCopy->width(), "barWidth");
        QCOMPARE(f.h->prBarCopy->x() + f.h->prBarCopy->width(), 441);
    }

    // Rows a, b and c are selected and keep is not. The run stops at the first failure: with b
    // vanished, a is deleted, b's row and c stay, and only c and keep remain on disk. With b a
    // folder, nothing after a goes, so b, c and keep remain (Entries lists names sorted).
    void deletion_data() {
        QTest::addColumn<QString>("failing"); // "vanished" (removed after the search), "folder" or ""
        QTest::addColumn<QStringList>("rowsLeft");
        QTest::addColumn<QStringList>("filesLeft");
        QTest::addColumn<QStringList>("boxesAfterConfirmation");
        QTest::newRow("all deleted") << "" << QStringList{"keep"} << QStringList{"keep"}
                                     << QStringList{"Было удалено 3 файла|Удаление завершено"};
        QTest::newRow("second vanished")
            << "vanished" << QStringList{"b", "keep", "c"} << QStringList{"c", "keep"}
            << QStringList{"error", "Удаление прервано|Ошибка!"};
        QTest::newRow("second cannot be deleted")
            << "folder" << QStringList{"b", "keep", "c"} << QStringList{"b", "c", "keep"}
            << QStringList{"error", "Удаление прервано|Ошибка!"};
    }
    void deletion() {
        QFETCH(QString, failing);
        QFETCH(QStringList, boxesAfterConfirmation);
        Fixture f;
        f.tree.file("a", "1");
        if (failing == "folder") {
            f.tree.folder("b"); // a folder where the file was
        } else {
            f.tree.file("b", "2");
        }
        f.tree.file("keep", "k");
        f.tree.file("c", "3");
        f.row("a");
        f.row("b");
        f.row("keep", false);
        f.row("c");
        // b is removed after its row was added, mimicking a file that disappeared between the
        // search and the deletion.
        if (failing == "vanished") QFile::remove(f.tree.root() + "b");
        f.h->optEnableEraseOption->setChecked(true);
        // optCopyMsg is what adds the closing summary box; the menu-item test below leaves it off
        // and expects only the confirmation.
        f.h->optCopyMsg->setChecked(true);
        f.h->RenameRow = 0;
        // The confirmation box plus every box listed for this row.
        Expect(1 + int(boxesAfterConfirmation.size()));
        f.h->bErase->click();

        QStringList boxes = ShownBoxes();
        QCOMPARE(
            boxes.value(0),
            QString("Вы действительно хотите физически удалить с диска выделенные файлы?|Подтверждение"));
        QCOMPARE(MessageBox::shown()[0].buttons, MessageBox::Buttons::OkCancel);
        boxes.removeFirst();
        // The error box text includes the failing path, so only its title and the path inside are
        // checked. The text is then replaced by the placeholder so the rest of the list compares
        // with the data row.
        if (boxesAfterConfirmation.value(0) == "error") {
            QVERIFY(boxes.value(0).endsWith("|Trovegleaner"));
            QVERIFY(boxes.value(0).contains(f.tree.root() + "b"));
            boxes[0] = "error";
        }
        QCOMPARE(boxes, boxesAfterConfirmation);
        QTEST(f.captions(), "rowsLeft");
        QTEST(Entries(f.tree.root()), "filesLeft");
        // The progress bar is back at zero whether the run completed or stopped.
        QCOMPARE(f.h->prBarCopy->value(), 0);
        // The rows that stay are still selected, ready for another try.
        for (int i = 0; i < f.h->lwFiles->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = f.h->lwFiles->topLevelItem(i);
            QCOMPARE(item->isSelected(), item->text(0) != "keep");
        }
    }

    // The rows of deleted files leave the list together; the rows that stay keep their names, their
    // selection and their order, and the page and the status follow once at the end.
    void deletedRowsLeaveInOneGo() {
        // The rows are u0, a, b, u1, x, c, u2, with a, b, x and c selected. a and b are deleted,
        // then the folder x stops the run. That leaves five rows: x is at index 2 and the status
        // counts 2 of 5 selected.
        Fixture f;
        struct Row {
            QString name;
            bool selected;
            QString newName;
        };
        const QList<Row> rows{{"u0", false, "u0name.flv"},
                              {"a", true, "aname.flv"},
                              {"b", true, "bname.flv"},
                              {"u1", false, "keepme.mp3"},
                              {"x", true, ""},
                              {"c", true, ""},
                              {"u2", false, ""}};
        for (const Row& r : rows) {
            if (r.name == "x") {
                f.tree.folder(r.name); // cannot be deleted as a file: the run stops there
            } else {
                f.tree.file(r.name, "data");
            }
            // New names are set per row so the test can see whether a deleted row's name shifts
            // into a surviving row.
            ResultRow::SetCell(f.row(r.name, r.selected), ResultRow::NewName, r.newName);
        }
        // NoUpdate makes c the current item without touching the selection built above.
        f.h->lwFiles->setCurrentItem(f.h->lwFiles->topLevelItem(5), 0, QItemSelectionModel::NoUpdate);
        f.h->optEnableEraseOption->setChecked(true);
        QCOMPARE(f.h->RenameRow, 1); // the page shows the first selected row, a
        // Created after all setup, so it counts only selection signals raised by the deletion
        // itself. It must stay at zero.
        QSignalSpy selectionSignals(f.h->lwFiles, &QTreeWidget::itemSelectionChanged);
        Expect(3); // confirmation, the error, "Удаление прервано"
        f.h->bErase->click();

        QCOMPARE(ShownBoxes().last(), QString("Удаление прервано|Ошибка!"));
        QCOMPARE(Entries(f.tree.root()), (QStringList{"c", "u0", "u1", "u2", "x"}));
        QCOMPARE(f.captions(), (QStringList{"u0", "u1", "x", "c", "u2"}));
        QStringList newNames, selected;
        for (int i = 0; i < f.h->lwFiles->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = f.h->lwFiles->topLevelItem(i);
            newNames << ResultRow::CellText(item, ResultRow::NewName);
            if (item->isSelected()) selected << item->text(0);
        }
        // No name of a deleted row lands in a row that stays.
        QCOMPARE(newNames, (QStringList{"u0name.flv", "keepme.mp3", "", "", ""}));
        QCOMPARE(selected, (QStringList{"x", "c"}));
        QCOMPARE(SelectedRowIndex(f.h->lwFiles), 2);
        // The page was reset and then follows the first selected row that stays.
        QCOMPARE(f.h->RenameRow, 2);
        QCOMPARE(f.h->lFullPath->text(), QString("x"));
        // The focused row stays where it was.
        QCOMPARE(f.h->lwFiles->currentItem() ? f.h->lwFiles->currentItem()->text(0) : QString(),
                 QString("c"));
        QCOMPARE(f.h.status(), QString("Выделено 2 из 5 файлов"));
        QCOMPARE(selectionSignals.count(), 0);
    }

    // Two ways to get no deletion: the confirmation is answered with Cancel, or nothing is
    // selected and only the error box appears.
    void deletionThatIsNotConfirmedChangesNothing_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("cancelled")
            << true
            << QStringList{
                   "Вы действительно хотите физически удалить с диска выделенные файлы?|Подтверждение"};
        QTest::newRow("nothing selected") << false << QStringList{"Ничего не выделено!|Ошибка"};
    }
    void deletionThatIsNotConfirmedChangesNothing() {
        QFETCH(bool, selected);
        QFETCH(QStringList, boxes);
        Fixture f;
        f.tree.file("a", "1");
        f.row("a", selected);
        f.h->optEnableEraseOption->setChecked(true);
        MessageBox::setNextAnswer(Answer::Cancel);
        f.h->bErase->click();
        QCOMPARE(ShownBoxes(), boxes);
        QCOMPARE(f.captions(), QStringList{"a"});
        // The file's content is unchanged, so not even a partial deletion happened.
        QCOMPARE(ReadAll(f.tree.root() + "a"), QByteArray("1"));
    }

    void theMenuItemDeletesOnlyWithTheOptionOn_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void theMenuItemDeletesOnlyWithTheOptionOn() {
        QFETCH(bool, on);
        Fixture f;
        f.tree.file("a", "1");
        f.row("a");
        f.h->optEnableEraseOption->setChecked(on);
        // The rename page is made current to show that triggering the menu item does not switch
        // pages.
        f.h->PageCon->setCurrentWidget(f.h->tsRename);
        f.h->miErase->setEnabled(true); // as the selection rule leaves it with a row selected
        // With the option on, only the confirmation box is expected because optCopyMsg stays
        // unchecked. With it off, no box appears at all.
        Expect(on ? 1 : 0);
        f.h->miErase->trigger();
        QCOMPARE(QFileInfo::exists(f.tree.root() + "a"), !on);
        QCOMPARE(f.captions().isEmpty(), on);
        QCOMPARE(f.h->PageCon->currentWidget(), f.h->tsRename);
    }

    // "start" runs the chosen program on the file and "open" opens the file through its
    // association. "open preview" copies a name with no extension to AppDataDir as TG_temp plus
    // the lowercased type and opens that copy. An extension of the file's own, even .tmp, takes
    // precedence, and a dot in a folder name does not count as one.
    void openTheCurrentFile_data() {
        QTest::addColumn<QString>("file");    // relative to the search root
        QTest::addColumn<QString>("program"); // typed into cbPrograms; empty: the pinned entry
        QTest::addColumn<bool>("listed");     // the program is a list entry, selected
        QTest::addColumn<QString>("sixthCaption");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected"); // "start", "open", "open preview" or "nothing"
        QTest::newRow("associated") << "abc.mp3"
                                    << "" << false << "Атрибуты"
                                    << ""
                                    << "open";
        QTest::newRow("listed application, blanks in the path") << "sub dir/my song.mp3"
                                                                << "/usr/bin/player" << true << "Атрибуты"
                                                                << ""
                                                                << "start";
        QTest::newRow("typed application") << "abc.mp3"
                                           << "/opt/viewer" << false << "Атрибуты"
                                           << ""
                                           << "start";
        QTest::newRow("typed pinned text is the association") << "abc.mp3"
                                                              << "<по-умолчанию>" << false << "Атрибуты"
                                                              << ""
                                                              << "open";
        QTest::newRow("no extension, recognised") << "f_000123"
                                                  << "" << false << "Тип"
                                                  << "FLV"
                                                  << "open preview";
        QTest::newRow("no extension, attributes shown") << "f_000123"
                                                        << "" << false << "Атрибуты"
                                                        << "FLV"
                                                        << "nothing";
        QTest::newRow("no extension, not recognised") << "f_000123"
                                                      << "" << false << "Тип"
                                                      << ""
                                                      << "nothing";
        QTest::newRow("own extension wins") << "video.tmp"
                                            << "" << false << "Тип"
                                            << "FLV"
                                            << "open";
        QTest::newRow("a dot in the folder is no extension") << "x.default/f_000123"
                                                             << "" << false << "Тип"
                                                             << "FLV"
                                                             << "open preview";
    }
    void openTheCurrentFile() {
        QFETCH(QString, file);
        QFETCH(QString, program);
        QFETCH(bool, listed);
        QFETCH(QString, sixthCaption);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        Fixture f;
        const QByteArray content = "cached " + file.toUtf8();
        f.tree.file(file, content);
        // An unselected row comes first so the action has to pick the selected row and not simply
        // the first one.
        f.row("unselected.bin", false);
        f.row(file, true, type);
        f.setSixthCaption(sixthCaption);
        if (listed) {
            f.h->cbPrograms->addItem(program);
            // Index 1 because index 0 holds the pinned default entry, as applicationList shows.
            f.h->cbPrograms->setCurrentIndex(1);
        } else if (!program.isEmpty()) {
            f.h->cbPrograms->setEditText(program);
        }
        f.h->PageCon->setCurrentWidget(f.h->tsCopy);
        f.h->miOpen->setEnabled(true); // as the selection rule leaves it with a row selected
        f.h->miOpen->trigger();

        const QString path = f.tree.root() + file;
        // Built the same way PreviewCopyName builds it, e.g. type FLV gives AppDataDir +
        // "TG_temp.flv".
        const QString preview = f.h->AppDataDir + "TG_temp.flv";
        QList<LaunchRecord> want;
        if (expected == "start") want << Started(program, path);
        if (expected == "open") want << Opened(path);
        if (expected == "open preview") want << Opened(preview);
        QCOMPARE(*f.records, want);
        QCOMPARE(QFileInfo::exists(preview), expected == "open preview");
        if (expected == "open preview") QCOMPARE(ReadAll(preview), content);
        // Opening never changes the cached file itself, preview or not.
        QCOMPARE(ReadAll(path), content);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(f.h->PageCon->currentWidget(), f.h->tsCopy);
        // HOME is shared by every test in the run, so a leftover preview would affect the preview
        // tests below.
        QFile::remove(preview);
    }

    // A sort that only slides the selected row down changes no selection, so the page keeps showing that
    // file; opening and exploring act on the file the page shows.
    void afterASortTheShownFileIsUsed_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected"); // "open" the file or "show" its folder
        QTest::newRow("open") << "bOpen"
                              << "open";
        QTest::newRow("folder") << "bFileFolderOpen"
                                << "show";
    }
    void afterASortTheShownFileIsUsed() {
        QFETCH(QString, button);
        QFETCH(QString, expected);
        Fixture f;
        f.tree.file("one/d.mp3", "d");
        f.tree.file("two/c.mp3", "c");
        f.tree.file("three/a.mp3", "a");
        f.row("one/d.mp3");
        f.row("two/c.mp3", false);
        f.row("three/a.mp3", false);
        // Only d.mp3 is selected, and the page shows it before the sort.
        QCOMPARE(f.h->lFullPath->text(), QString("one/d.mp3"));
        // Sorting by caption moves d.mp3 from index 0 to index 2 while it stays the only selected
        // row.
        f.h->resultList().lwFilesColumnClick(0);
        QCOMPARE(f.captions(), (QStringList{"a.mp3", "c.mp3", "d.mp3"}));
        QCOMPARE(SelectedRowIndex(f.h->lwFiles), 2);
        QCOMPARE(f.h->RenameRow, -1); // the page was not shown anew
        QCOMPARE(f.h->lFullPath->text(), QString("one/d.mp3"));

        f.h->findChild<QAbstractButton*>(button)->click();
        const QList<LaunchRecord> want{expected == "open" ? Opened(f.tree.root() + "one/d.mp3")
                                                          : Shown(f.tree.root() + "one/")};
        QCOMPARE(*f.records, want);
    }

    void openWithNothingSelected() {
        Fixture f;
        f.row("a.mp3", false);
        Expect(1);
        f.h->bOpen->click();
        QCOMPARE(ShownBoxes(), QStringList{"Вы ничего не выбрали!|Ошибка!"});
        QVERIFY(f.records->isEmpty());
    }

    // The window must be shown and active for real keyboard focus. The key goes to
    // QApplication::focusWidget, so Return reaches whichever widget holds focus inside the combo
    // box.
    void enterInTheApplicationBoxOpens() {
        Fixture f;
        f.tree.file("a.mp3", "x");
        f.row("a.mp3");
        f.h->cbPrograms->setEditText("/opt/typed");
        // The key goes where the window sends it: to the focused widget, the combo box itself.
        f.h->show();
        QVERIFY(QTest::qWaitForWindowActive(&f.h.form()));
        f.h->PageCon->setCurrentWidget(f.h->tsRename);
        f.h->cbPrograms->setFocus();
        QTRY_VERIFY(f.h->cbPrograms->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The typed program is started on the selected file even though the rename page is
        // current.
        QCOMPARE(*f.records, QList<LaunchRecord>{Started("/opt/typed", f.tree.root() + "a.mp3")});
    }

    void previewCopyReplacesAnOlderOne() {
        Fixture f;
        f.tree.file("f_1", "fresh");
        f.row("f_1", true, "FLV");
        f.setSixthCaption("Тип");
        const QString preview = f.h->AppDataDir + "TG_temp.flv";
        // An older preview copy is written first; opening must overwrite it with the new content,
        // not append to it or keep it.
        QFile old(preview);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older preview copy");
        old.close();
        f.h->bOpen->click();
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(ReadAll(preview), QByteArray("fresh"));
        QCOMPARE(*f.records, QList<LaunchRecord>{Opened(preview)});
        QFile::remove(preview);
    }

    void aFailedPreviewCopyOpensNothing() {
        Fixture f;
        f.tree.file("f_1", "fresh");
        f.row("f_1", true, "FLV");
        f.setSixthCaption("Тип");
        const QString preview = f.h->AppDataDir + "TG_temp.flv";
        QFile old(preview);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older preview copy");
        old.close();
        // The source is gone, so the copy fails. The test expects one box, no launch, and the
        // older preview left as it was.
        QFile::remove(f.tree.root() + "f_1"); // gone since the search
        Expect(1);
        f.h->bOpen->click();
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].title, QString("Trovegleaner"));
        QVERIFY(f.records->isEmpty());
        QCOMPARE(ReadAll(preview), QByteArray("an older preview copy"));
        QFile::remove(preview);
    }

    void previewCopyName() {
        // The type's letters are lowercased into the extension, and the folder is used exactly as
        // given, trailing slash included.
        QCOMPARE(PreviewCopyName("/data/Trovegleaner/", "FLV"), QString("/data/Trovegleaner/TG_temp.flv"));
        QCOMPARE(PreviewCopyName("/d/", "mp3"), QString("/d/TG_temp.mp3"));
    }

    // Each chosen program is inserted right after the pinned entry and becomes current. A
    // cancelled choice (nullopt) adds nothing, which leaves the count at 3.
    void applicationList() {
        Fixture f;
        TOpenDialog::setNextChoice(QString("/usr/bin/first"));
        f.h->bProgramsPlus->click();
        TOpenDialog::setNextChoice(QString("/usr/bin/second"));
        f.h->bProgramsPlus->click();
        QCOMPARE(HistoryOf(f.h->cbPrograms),
                 (QStringList{"<по-умолчанию>", "/usr/bin/second", "/usr/bin/first"}));
        QCOMPARE(f.h->cbPrograms->currentText(), QString("/usr/bin/second"));
        TOpenDialog::setNextChoice(std::nullopt);
        f.h->bProgramsPlus->click();
        QCOMPARE(f.h->cbPrograms->count(), 3);

        // Minus removes the current entry, "second", and then moves to index 0.
        f.h->bProgramsMinus->click();
        QCOMPARE(HistoryOf(f.h->cbPrograms), (QStringList{"<по-умолчанию>", "/usr/bin/first"}));
        QCOMPARE(f.h->cbPrograms->currentIndex(), 0);
        // The pinned entry stays.
        f.h->bProgramsMinus->click();
        QCOMPARE(HistoryOf(f.h->cbPrograms), (QStringList{"<по-умолчанию>", "/usr/bin/first"}));
        QCOMPARE(f.h->cbPrograms->currentText(), QString("<по-умолчанию>"));
    }

    void exploreTheSearchPath_data() {
        QTest::addColumn<bool>("typed");
        QTest::newRow("selected entry") << false;
        QTest::newRow("typed text only") << true;
    }
    // Only an entry that is selected in the list is shown. Text typed over it with no matching
    // entry shows nothing.
    void exploreTheSearchPath() {
        QFETCH(bool, typed);
        Fixture f;
        f.h->cbPath->addItem("/cache/one");
        f.h->cbPath->addItem("/cache/two");
        f.h->cbPath->setCurrentIndex(1);
        if (typed) f.h->cbPath->setEditText("/typed");
        f.h->bOpenPath->click();
        QCOMPARE(*f.records, typed ? QList<LaunchRecord>{} : QList<LaunchRecord>{Shown("/cache/two")});
    }

    void exploreTheFilesFolder_data() {
        QTest::addColumn<QString>("file"); // empty: no row selected
        QTest::addColumn<QString>("folder");
        QTest::newRow("in a subfolder") << "sub/deeper/a.mp3"
                                        << "sub/deeper/";
        QTest::newRow("in the root") << "a.mp3"
                                     << "";
        QTest::newRow("no current row") << ""
                                        << "";
    }
    // The "other/" row is unselected, so with no current row the folder cell is empty and the
    // search root itself is shown.
    void exploreTheFilesFolder() {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        Fixture f;
        f.row("other/x.bin", false);
        if (!file.isEmpty()) f.row(file);
        f.h->PageCon->setCurrentWidget(f.h->tsSearch);
        f.h->miFolder->trigger();
        QCOMPARE(*f.records, QList<LaunchRecord>{Shown(f.tree.root() + folder)});
        QCOMPARE(f.h->PageCon->currentWidget(), f.h->tsSearch);
    }

    // Empty text gives an error box. An existing folder is shown at once. A missing folder asks
    // first: Ok creates and shows it, Cancel does neither.
    void exploreTheDestination_data() {
        QTest::addColumn<QString>("destination"); // "@" is the tree's root
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty") << "" << Answer::Ok << QStringList{"Введите путь!|Ошибка!"} << false;
        QTest::newRow("existing") << "@exists" << Answer::Ok << QStringList{} << true;
        QTest::newRow("missing, created")
            << "@new" << Answer::Ok << QStringList{"Создать папку?|Вопрос"} << true;
        QTest::newRow("missing, refused")
            << "@new" << Answer::Cancel << QStringList{"Создать папку?|Вопрос"} << false;
    }
    void exploreTheDestination() {
        QFETCH(QString, destination);
        QFETCH(Answer, answer);
        QFETCH(QStringList, boxes);
        QFETCH(bool, shown);
        Fixture f;
        f.tree.folder("exists");
        f.h->cbFolders->addItem("/older");
        // replace edits the fetched copy in place and returns it, so destination and folder both
        // hold the expanded path.
        const QString folder = destination.replace(u'@', f.tree.root());
        f.h->cbFolders->setEditText(folder);
        // An answer is scripted only where a box is expected, so the cases without a question do
        // not leave a pending answer for later tests.
        if (!boxes.isEmpty()) MessageBox::setNextAnswer(answer);
        f.h->bOpenFolder->click();
        QCOMPARE(ShownBoxes(), boxes);
        QCOMPARE(*f.records, shown ? QList<LaunchRecord>{Shown(folder)} : QList<LaunchRecord>{});
        if (shown) {
            QVERIFY(QFileInfo(folder).isDir());
            // A shown folder goes to the front of the history and becomes the first action of the
            // copy menu, which then holds four actions.
            QCOMPARE(HistoryOf(f.h->cbFolders), (QStringList{folder, "/older"}));
            QCOMPARE(f.h->miCopyMenu->actions().first()->text(), folder);
            QCOMPARE(f.h->miCopyMenu->actions().size(), 4);
        } else {
            QCOMPARE(HistoryOf(f.h->cbFolders), QStringList{"/older"});
        }
    }

    void deleteAndEnsureFolderOnTheirOwn() {
        TestTree tree;
        tree.file("a", "1");
        UnexpectedBoxCloser closer;
        // The first deletion succeeds without a box. Deleting the same path again fails and raises
        // exactly one.
        QVERIFY(ShellDeleteFile(nullptr, tree.root() + "a"));
        QVERIFY(!QFileInfo::exists(tree.root() + "a"));
        QVERIFY(MessageBox::shown().isEmpty());
        Expect(1);
        QVERIFY(!ShellDeleteFile(nullptr, tree.root() + "a"));
        QCOMPARE(MessageBox::shown().size(), 1);
        // An empty path fails and an existing folder succeeds, and neither adds a box: the count
        // stays at one.
        QVERIFY(!EnsureFolder(nullptr, QString()));
        QVERIFY(EnsureFolder(nullptr, tree.root()));
        QCOMPARE(MessageBox::shown().size(), 1);
    }

    // The real launcher: the application gets the path as its one and only argument, byte for byte.
    void applicationsGetThePathAsOneArgument_data() {
        QTest::addColumn<QByteArray>("name");
        // The name's shell characters and its non-UTF-8 bytes must reach the application
        // unchanged, and the command text inside the name must never run.
        QTest::newRow("blanks and shell characters") << QByteArray("my song; $(touch pwned) 'x' \"y\".mp3");
        QTest::newRow("not UTF-8") << QByteArray("caf\xE9 \xFF.mp3");
    }
    void applicationsGetThePathAsOneArgument() {
        QFETCH(QByteArray, name);
        TestTree tree;
        const QByteArray file = tree.rawFile("", name, "x");
        const QString out = tree.root() + "out";
        const QString script =
            tree.file("show-args", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.tmp\"\nmv \"$0.tmp\" \"" +
                                       out.toUtf8() + "\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        MakeSystemLauncher()->startApplication(QFile::encodeName(script), file);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 10000);
        // "1|" followed by the exact bytes proves a single argument that matches the file name
        // byte for byte.
        QCOMPARE(ReadAll(out), "1|" + file);
        // Neither the tree nor the working folder may gain a file named by the command text inside
        // the name.
        QVERIFY(!QFileInfo::exists(tree.root() + "pwned"));
        QVERIFY(!QFileInfo::exists("pwned"));
    }

private:
    // Holds the HOME used by the whole run; it is removed when the test object is destroyed.
    QTemporaryDir home_;
};

QTEST_MAIN(DeleteOpenTest)
#include "tst_delete_open.moc"
