/*
 * Checks that selected result rows are copied from a cache folder into a destination folder, both
 * through the window's Copy button and through ShellCopyFile alone. CopyFixture pairs a source
 * tree, set as the search root, with a destination tree and a FormHarness window, and adds rows
 * the way a search would. A test then sets a destination, clicks Copy and compares the files, the
 * boxes recorded by MessageBox, the progress bar, the folder history and the copy submenu built
 * from it. Box answers are queued with MessageBox::setNextAnswer, while BoxAnswerer answers real
 * QMessageBox windows from a timer so the bar can be read mid-run.
 */
#include "CacheFixtures.h"
#include "EntryBuilder.h"
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "base/FileNameCodec.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "desktop/SelectFolderDialog.h"
#include "fileops/CopyPage.h"
#include "fileops/FileOperations.h"
#include "fileops/ShellFileOps.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <sys/stat.h>

using MessageBox::Answer;

namespace {

// One recorded message box reduced to its text and title, so that tests can compare "text|title"
// strings.
struct Box {
    QString text;
    QString title;
};
// Both helpers read the record MessageBox keeps, in the order the boxes were shown; init clears
// that record before each test.
QList<Box> Boxes() {
    QList<Box> out;
    for (const MessageBox::Shown& s : MessageBox::shown())
        out.append({s.text, s.title});
    return out;
}
QStringList BoxTexts() {
    QStringList out;
    for (const MessageBox::Shown& s : MessageBox::shown())
        out << s.text;
    return out;
}

// Separators become "-", so a whole menu compares as one list such as {"/second", "/first", "-",
// "другую папку..."}.
QStringList MenuCaptions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// present stays false when the file is not valid MPEG or has no ID3v1 tag; the default value is
// returned then.
struct Id3 {
    bool present = false;
    QString artist;
    QString title;
};
// Read with TagLib itself, not through the program's own tag layer.
Id3 ReadId3v1(const QString& path) {
    // The second argument false skips reading audio properties, since only the tag is needed;
    // encodeName gives the path as the file system's bytes.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid() || !file.hasID3v1Tag()) return {};
    const TagLib::ID3v1::Tag* tag = file.ID3v1Tag();
    // to8Bit(true) yields UTF-8, which fromStdString decodes, so Cyrillic names come back
    // unchanged.
    return {true, QString::fromStdString(tag->artist().to8Bit(true)),
            QString::fromStdString(tag->title().to8Bit(true))};
}

struct Id3v2 {
    bool present = false;
    unsigned version = 0;
    QString artist;
    QString title;
    QString album;
    bool utf8 = false; // artist and title frames in UTF-8
};
// utf8 starts true and turns false as soon as an artist or title frame is not a text frame in
// UTF-8; a tag with neither frame leaves it true.
Id3v2 ReadId3v2(const QString& path) {
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid() || !file.hasID3v2Tag()) return {};
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
    // toCString(true) asks TagLib for UTF-8, which fromUtf8 then decodes.
    const auto text = [](const TagLib::String& s) { return QString::fromUtf8(s.toCString(true)); };
    bool utf8 = true;
    for (const char* id : {"TPE1", "TIT2"}) {
        for (TagLib::ID3v2::Frame* frame : tag->frameListMap()[id]) {
            auto* textFrame = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame);
            utf8 = utf8 && textFrame && textFrame->textEncoding() == TagLib::String::UTF8;
        }
    }
    // The version is the one the tag header in the file carries, 4 for ID3v2.4.
    return {true, tag->header()->majorVersion(), text(tag->artist()), text(tag->title()), text(tag->album()),
            utf8};
}
// The bytes with an ID3v2.3 tag put in front by TagLib: the old title and an album.
QByteArray WithId3v2v3(const QString& scratch, const QByteArray& bytes) {
    QFile out(scratch);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return {};
    out.close();
    {
        TagLib::MPEG::File file(QFile::encodeName(scratch).constData(), false);
        // The argument true creates an ID3v2 tag when the bytes have none.
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        tag->setTitle("Old title");
        tag->setAlbum("Kept album");
        // StripNone keeps any tag already in the bytes, such as the old ID3v1 one; v3 makes TagLib
        // write version 2.3.
        file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
    }
    const QByteArray tagged = ReadAll(scratch);
    QFile::remove(scratch);
    return tagged;
}

// The window over a tree of cached files, with rows added as a search would add them.
class CopyFixture {
public:
    // The search root is the source tree, so row folders such as "sub/" point into it.
    CopyFixture() { h->SearchRoot = source.root(); }

    // A row for an existing file of the tree; selected unless told otherwise.
    QTreeWidgetItem* row(const QString& relativePath, const QString& newName = {}, bool selected = true) {
        // Without a slash lastIndexOf gives -1, so folder is empty and caption is the whole path;
        // "sub/f_0001" gives folder "sub/" and caption "f_0001".
        const qsizetype slash = relativePath.lastIndexOf(u'/');
        const QString folder = relativePath.left(slash + 1);
        const QString caption = relativePath.mid(slash + 1);
        // With an empty new name the copy keeps the caption, as the tests with "sub/f_0001" and
        // "big" show.
        QTreeWidgetItem* item = ResultRow::Make(caption, {newName, folder, {}, QStringLiteral("1 kb"), {}});
        h->lwFiles->addTopLevelItem(item);
        item->setSelected(selected);
        return item;
    }
    // Only the edit text is set; the folder enters the history only through a run that gets past
    // the destination checks.
    void setDestination(const QString& folder) { h->cbFolders->setEditText(folder); }
    void copy() { h->bCopy->click(); }

    // Members are built in declaration order: both trees exist before the window, and the closer
    // is made last, so it is destroyed first.
    TestTree source;
    TestTree destination;
    FormHarness h;
    UnexpectedBoxCloser closer;
};

// Answers the real message boxes as they open, in order (OK once the list is used up), and notes for
// each what it said and where the copy progress bar stood at that moment.
class BoxAnswerer final {
public:
    // A zero interval fires whenever the event loop is idle, including inside a modal box's own
    // loop, so boxes opened while a click runs get answered.
    BoxAnswerer(const QProgressBar* bar, QList<Answer> answers) : bar_(bar), answers_(std::move(answers)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { answer(); });
        timer_.start();
    }
    // "text|value/maximum" per box.
    const QStringList& seen() const { return seen_; }

private:
    // Only a QMessageBox that is the active modal widget is handled; the "answered" property keeps
    // a box that has not closed yet from being counted and answered twice.
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        // For example, a question shown when one of three files is done is noted as "<text>|1/3".
        seen_ << QString("%1|%2/%3").arg(box->text()).arg(bar_->value()).arg(bar_->maximum());
        // Answers are used in the given order; once the list is used up, every further box gets
        // OK.
        const Answer a = answers_.isEmpty() ? Answer::Ok : answers_.takeFirst();
        // A box without the wanted button is closed instead.
        QAbstractButton* button = box->button(a == Answer::Ok ? QMessageBox::Ok : QMessageBox::Cancel);
        if (button) {
            button->click();
        } else {
            box->close();
        }
    }

    // The bar is not owned and must outlive the answerer.
    const QProgressBar* bar_;
    QList<Answer> answers_;
    QStringList seen_;
    QTimer timer_;
};

} // namespace

// Tests that use the window build it through CopyFixture or by hand; the ShellCopyFile tests at
// the end work on a bare TestTree.
class CopyTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with an empty record, so indexes into MessageBox::shown() count from its
    // own first box.
    void init() { MessageBox::clearShown(); }

    // Two of the three rows are selected: a.bin goes under its new name, sub/f_0001 keeps its
    // caption, and c.mp3 stays behind.
    void selectedRowsAreCopiedUnderTheirNewNames() {
        CopyFixture f;
        const QByteArray a = "first file", b = "second file", c = "not selected";
        f.source.file("a.bin", a);
        f.source.file("sub/f_0001", b);
        f.source.file("c.mp3", c);
        f.row("a.bin", "renamed.flv");
        f.row("c.mp3", "other.mp3", false);
        f.row("sub/f_0001");
        f.h->optCopyMsg->setChecked(true);
        f.setDestination(f.destination.root());
        // One box is awaited, the completion report that optCopyMsg turns on.
        Expect(1);
        f.copy();

        QCOMPARE(Entries(f.destination.root()), (QStringList{"f_0001", "renamed.flv"}));
        QCOMPARE(ReadAll(f.destination.root() + "renamed.flv"), a);
        QCOMPARE(ReadAll(f.destination.root() + "f_0001"), b);
        QCOMPARE(BoxTexts(), QStringList{"Было скопировано 2 файла"});
        QCOMPARE(MessageBox::shown()[0].title, QString("Копирование успешно завершено"));
        // After the run the bar is back at 0 but keeps maximum 2, the number of selected rows, and
        // the rename page no longer holds a row.
        QCOMPARE(f.h->fileOps().copy().CopiedCount, 2);
        QCOMPARE(f.h->prBarCopy->value(), 0);
        QCOMPARE(f.h->prBarCopy->maximum(), 2);
        QCOMPARE(f.h->RenameRow, -1);
        // The cached files are only read.
        QCOMPARE(ReadAll(f.source.root() + "a.bin"), a);
        QCOMPARE(ReadAll(f.source.root() + "sub/f_0001"), b);
        QCOMPARE(ReadAll(f.source.root() + "c.mp3"), c);
        // The source folder's entries are also unchanged.
        QCOMPARE(Entries(f.source.root()), (QStringList{"a.bin", "c.mp3", "sub"}));
    }

    // A medium the cache keeps only in part (the played fixture's tone.wav: 2000 of its bytes, then a gap)
    // is copied only when the user agrees, and then only its start, under a name that says so.
    void aPartialMediumIsCopiedInPartWhenAsked_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("agreed") << Answer::Ok;
        QTest::newRow("declined") << Answer::Cancel;
    }
    void aPartialMediumIsCopiedInPartWhenAsked() {
        QFETCH(Answer, answer);
        const QString played = CacheFixtures::Data("chromium-played/Cache_Data/");
        // Fingerprinting the whole cache folder first lets the end of the test prove that neither
        // answer wrote to it.
        const QMap<QString, QByteArray> before = CacheFixtures::Fingerprint(played);
        TestTree destination;
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(played);
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(true);
        h.search();
        QTreeWidgetItem* partial = nullptr;
        for (int i = 0; i < h->lwFiles->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = h->lwFiles->topLevelItem(i);
            // The first tooltip line holds the URL; the row whose URL path is "/tone.wav" is the
            // partial medium.
            if (QUrl(row->toolTip(0).section(u'\n', 0, 0)).path() == "/tone.wav") partial = row;
        }
        QVERIFY(partial);
        // The attributes cell's tooltip already marks the row as partial, at 75%.
        QCOMPARE(partial->toolTip(ResultRow::ColumnOf(ResultRow::AttributesOrType)), QString("частично, 75%"));
        h->lwFiles->clearSelection();
        partial->setSelected(true);
        h->optCopyMsg->setChecked(true);
        h->cbFolders->setEditText(destination.root());
        // The queued answer goes to the question; the completion report follows it.
        MessageBox::setNextAnswer(answer);
        Expect(1); // the completion message
        h->bCopy->click();

        // Exactly two boxes in both cases: the OK/Cancel question, then the report with 1 or 0
        // files.
        QCOMPARE(MessageBox::shown().size(), 2);
        QCOMPARE(MessageBox::shown()[0].text,
                 QString("В кэше есть только часть файла \"tone.wav\" (75%). Скопировать эту часть (2 kb) как "
                         "\"tone (partial).wav\"?"));
        QCOMPARE(MessageBox::shown()[0].buttons, MessageBox::Buttons::OkCancel);
        const bool agreed = answer == Answer::Ok;
        QCOMPARE(MessageBox::shown()[1].text, agreed ? QString("Было скопировано 1 файл") : QString("Было скопировано 0 файлов"));
        QCOMPARE(Entries(destination.root()), agreed ? QStringList{"tone (partial).wav"} : QStringList{});
        if (agreed) {
            // The copy is the first 2000 bytes of the original, the part the cache holds.
            QCOMPARE(ReadAll(destination.root() + "tone (partial).wav"),
                     ReadAll(CacheFixtures::Data("originals/tone.wav")).left(2000));
        }
        QCOMPARE(CacheFixtures::Fingerprint(played), before);
    }

    // A medium kept in part whose start is not there has no part to save: it is refused as before, with
    // no question.
    void aPartialMediumWithoutItsStartIsRefused() {
        CopyFixture f;
        // The size is given explicitly so the NUL bytes between the header lines stay in the
        // array. The range starts at byte 3000 and the sparse data holds only bytes 3000 to 4999,
        // so the file's start is absent.
        const QByteArray headers = QByteArray("HTTP/1.1 206 Partial Content\0Content-Range: bytes 3000-4999/5000\0", 64);
        f.source.file("0123456789abcdef_0", EntryBuilder::ChromiumEntry("http://x/m.mp3", {}, headers));
        f.source.file("0123456789abcdef_s", EntryBuilder::SparseRanges("http://x/m.mp3", {{3000, QByteArray(2000, 'b')}}));
        f.row("0123456789abcdef_0", "m.mp3");
        f.setDestination(f.destination.root());
        Expect(1);
        f.copy();
        // Only the refusal box appears: no question is asked and nothing reaches the destination.
        QCOMPARE(BoxTexts().size(), 1);
        QVERIFY2(BoxTexts()[0].endsWith(": в кэше есть только часть этого файла"), qPrintable(BoxTexts()[0]));
        QCOMPARE(Entries(f.destination.root()), QStringList{});
    }

    // A name typed on the rename page and not yet written into its row is what the copy gets.
    void aNameStillBeingTypedReachesTheCopy() {
        CopyFixture f;
        f.source.file("f_0001", "data");
        f.row("f_0001");
        // Adding the first row puts it on the rename page.
        QCOMPARE(f.h->RenameRow, 0);
        f.h->eNewName->setText("Typed name");
        f.h->eNewExt->setText("flv");
        // The typed text is so far only in the boxes, not in the row.
        QCOMPARE(ResultRow::CellText(f.h->lwFiles->topLevelItem(0), ResultRow::NewName), QString());
        f.setDestination(f.destination.root());
        f.copy();
        // The copy takes the name and the extension from the boxes, joined with a dot, and also
        // writes them into the row.
        QCOMPARE(Entries(f.destination.root()), QStringList{"Typed name.flv"});
        QCOMPARE(ResultRow::CellText(f.h->lwFiles->topLevelItem(0), ResultRow::NewName),
                 QString("Typed name.flv"));
        // The page lets go of its row: a later edit of the boxes reaches no row by itself.
        QCOMPARE(f.h->RenameRow, -1);
    }

    // Without the completion option, a finished copy or deletion shows no box of its own.
    void noCompletionMessageWithTheOptionOff_data() {
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("copy") << false << QStringList{};
        QTest::newRow("deletion")
            << true << QStringList{"Вы действительно хотите физически удалить с диска выделенные файлы?"};
    }
    // With the option off, the copy shows no box at all and the deletion shows only its
    // confirmation question; after it the list is empty.
    void noCompletionMessageWithTheOptionOff() {
        QFETCH(bool, deletion);
        QFETCH(QStringList, boxes);
        CopyFixture f;
        f.source.file("a.bin", "1");
        f.source.file("b.bin", "2");
        f.row("a.bin");
        f.row("b.bin");
        f.h->optCopyMsg->setChecked(false);
        f.h->optEnableEraseOption->setChecked(true);
        f.setDestination(f.destination.root());
        Expect(int(boxes.size()));
        if (deletion) {
            f.h->bErase->click();
            QCOMPARE(f.h->lwFiles->topLevelItemCount(), 0);
        } else {
            f.copy();
            QCOMPARE(Entries(f.destination.root()), (QStringList{"a.bin", "b.bin"}));
        }
        QCOMPARE(BoxTexts(), boxes);
    }

    void theCopyKeepsTheModificationTimeAndWholeContent() {
        CopyFixture f;
        // 3 MiB plus 17 bytes of random data, so every byte, including an uneven tail, is
        // compared.
        QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (char& ch : big)
            ch = char(QRandomGenerator::global()->generate());
        f.source.file("big", big);
        const QDateTime written(QDate(2009, 4, 5), QTime(6, 7, 8));
        // The source gets a fixed modification time, which the copy must carry too.
        f.source.setModified("big", written);
        f.row("big");
        f.setDestination(f.destination.root());
        f.copy();
        QCOMPARE(ReadAll(f.destination.root() + "big"), big);
        QCOMPARE(QFileInfo(f.destination.root() + "big").lastModified(), written);
    }

    void namesThatAreNotUtf8AreCopiedByTheirBytes() {
        CopyFixture f;
        const QByteArray raw("caf\xE9-\xFF", 6);
        // The file sits at the source root under the raw name bytes.
        f.source.rawFile("", raw, "payload");
        // The caption is what the codec shows for those bytes, as a search would fill it.
        const QString caption = FileNameCodec::decode(raw);
        f.h->lwFiles->addTopLevelItem(ResultRow::Make(caption, {}));
        f.h->lwFiles->topLevelItem(0)->setSelected(true);
        f.setDestination(f.destination.root());
        f.copy();
        // Not even an error box may appear.
        QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(BoxTexts().join('\n')));
        // The target path is built in bytes and opened with fopen, so no QString conversion stands
        // between the test and the file.
        const QByteArray target = QFile::encodeName(f.destination.root()) + raw;
        FILE* copy = ::fopen(target.constData(), "rb");
        QVERIFY(copy);
        // 16 bytes hold the 7-byte payload with room to spare, so any extra content would show in
        // got.
        char content[16] = {};
        const size_t got = ::fread(content, 1, sizeof content, copy);
        ::fclose(copy);
        QCOMPARE(QByteArray(content, qsizetype(got)), QByteArray("payload"));
    }

    void destinationIsCheckedBeforeTheSelection_data() {
        QTest::addColumn<QString>("destination"); // "@" stands for the destination tree's root
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("folderMade");
        // An empty destination stops at once, before any question about creating a folder.
        QTest::newRow("empty destination") << "" << true << QList<Answer>{Answer::Ok}
                                           << QStringList{"Введите путь для копирования!|Ошибка!"} << false;
        QTest::newRow("missing, not created") << "@new" << true << QList<Answer>{Answer::Cancel}
                                              << QStringList{"Создать папку?|Вопрос"} << false;
        // The folder is created before the selection is checked, so "new" exists even though no
        // row is selected.
        QTest::newRow("missing, created, nothing selected")
            << "@new" << false << QList<Answer>{Answer::Ok, Answer::Ok}
            << QStringList{"Создать папку?|Вопрос", "Ничего не выделено!|Ошибка"} << true;
        QTest::newRow("existing, nothing selected") << "@" << false << QList<Answer>{Answer::Ok}
                                                    << QStringList{"Ничего не выделено!|Ошибка"} << false;
        // Only the last level is created, so a missing parent makes the creation fail.
        QTest::newRow("parent missing")
            << "@no/such" << true << QList<Answer>{Answer::Ok, Answer::Ok}
            << QStringList{"Создать папку?|Вопрос", "Не могу создать папку!|Ошибка!"} << false;
        // A regular file named "plain" already takes the path, so the folder cannot be made.
        QTest::newRow("a file stands there")
            << "@plain" << true << QList<Answer>{Answer::Ok, Answer::Ok}
            << QStringList{"Создать папку?|Вопрос", "Не могу создать папку!|Ошибка!"} << false;
    }
    // Answers are queued in order for the boxes the row expects.
    void destinationIsCheckedBeforeTheSelection() {
        QFETCH(QString, destination);
        QFETCH(bool, withRow);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(bool, folderMade);
        CopyFixture f;
        f.destination.file("plain", "x");
        f.source.file("a.bin", "x");
        if (withRow) f.row("a.bin");
        // replace works in place, so destination also holds the expanded path.
        const QString folder = destination.replace(u'@', f.destination.root());
        f.setDestination(folder);
        for (Answer a : answers)
            MessageBox::setNextAnswer(a);
        f.copy();
        QStringList shown;
        for (const Box& b : Boxes())
            shown << b.text + u'|' + b.title;
        QCOMPARE(shown, boxes);
        if (folderMade) QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(Entries(f.destination.root()),
                 folderMade ? (QStringList{"new", "plain"}) : QStringList{"plain"});
        // A run that stopped there remembers nothing.
        QCOMPARE(f.h->cbFolders->count(), 0);
    }

    void destinationIsRememberedAsTyped_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("without trailing slash") << "";
        QTest::newRow("with trailing slash") << "/";
    }
    void destinationIsRememberedAsTyped() {
        QFETCH(QString, suffix);
        CopyFixture f;
        f.source.file("a.bin", "data");
        f.row("a.bin");
        // folder() creates the folder and returns its path without a slash; the suffix checks that
        // a trailing slash is kept as typed.
        const QString folder = f.destination.folder("Music") + suffix;
        // The history already holds the same folder spelled in capitals, with the same suffix.
        f.h->cbFolders->addItem(f.destination.root() + "MUSIC" + suffix);
        f.h->cbFolders->addItem("/elsewhere");
        f.setDestination(folder);
        f.copy();
        QCOMPARE(ReadAll(f.destination.root() + "Music/a.bin"), QByteArray("data"));
        // The typed text replaces the entry that differs only in letter case, at the top.
        QCOMPARE(HistoryOf(f.h->cbFolders), (QStringList{folder, "/elsewhere"}));
        QCOMPARE(f.h->cbFolders->currentText(), folder);
        // The submenu lists the history in the same order, then a separator and the item that
        // opens the folder picker.
        QCOMPARE(MenuCaptions(f.h->miCopyMenu), (QStringList{folder, "/elsewhere", "-", "другую папку..."}));
    }

    void existingTargetsAreReplacedOnlyWhenConfirmed_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("report");
        QTest::newRow("replace") << Answer::Ok << QByteArray("new content") << "Было скопировано 1 файл";
        QTest::newRow("keep") << Answer::Cancel << QByteArray("old content") << "Было скопировано 0 файлов";
    }
    void existingTargetsAreReplacedOnlyWhenConfirmed() {
        QFETCH(Answer, answer);
        QFETCH(QByteArray, expected);
        QFETCH(QString, report);
        CopyFixture f;
        f.source.file("a.bin", "new content");
        const QString target = f.destination.file("song.mp3", "old content");
        f.row("a.bin", "song.mp3");
        f.h->optCopyMsg->setChecked(true);
        f.setDestination(f.destination.root());
        // The first answer goes to the replace question, the second to the completion report.
        MessageBox::setNextAnswer(answer);
        MessageBox::setNextAnswer(Answer::Ok);
        f.copy();
        QCOMPARE(ReadAll(target), expected);
        QCOMPARE(MessageBox::shown().size(), 2);
        // The question names the full target path.
        QCOMPARE(MessageBox::shown()[0].text, "Файл \"" + target + "\" уже существует. Заменить его?");
        QCOMPARE(MessageBox::shown()[0].buttons, MessageBox::Buttons::OkCancel);
        QCOMPARE(MessageBox::shown()[1].text, report);
        // Never another name, never a leftover.
        QCOMPARE(Entries(f.destination.root()), QStringList{"song.mp3"});
        QCOMPARE(ReadAll(f.source.root() + "a.bin"), QByteArray("new content"));
    }

    // While the question about replacing a file is open the bar counts the files done before it; a run
    // that is aborted does not count the failed file.
    void progressBarDuringQuestions_data() {
        QTest::addColumn<bool>("breakOnError");
        QTest::addColumn<QString>("lastBox");
        QTest::newRow("break") << true << "Копирование прервано|2/3";
        QTest::newRow("go on") << false << "Было скопировано 2 файла|0/3";
    }
    // Three rows, of which b.bin and c.bin already exist in the destination. The answers are: OK
    // replaces b.bin, Cancel keeps c.bin, and OK closes the last box.
    void progressBarDuringQuestions() {
        QFETCH(bool, breakOnError);
        QFETCH(QString, lastBox);
        TestTree source, destination;
        FormHarness h;
        h->SearchRoot = source.root();
        for (const QString name : {"a.bin", "b.bin", "c.bin"}) {
            source.file(name, "new");
            QTreeWidgetItem* item = ResultRow::Make(name, {});
            h->lwFiles->addTopLevelItem(item);
            item->setSelected(true);
        }
        destination.file("b.bin", "old");
        destination.file("c.bin", "old");
        h->optBreakCopy->setChecked(breakOnError);
        h->optCopyMsg->setChecked(true);
        h->cbFolders->setEditText(destination.root());
        const auto question = [&](const QString& name) -> QString {
            return "Файл \"" + destination.root() + name + "\" уже существует. Заменить его?";
        };
        // The answerer is made before the click, since the whole run, boxes included, happens
        // inside the click.
        BoxAnswerer answerer(h->prBarCopy, {Answer::Ok, Answer::Cancel, Answer::Ok});
        h->bCopy->click();
        // b.bin is asked about with one file done (1/3), c.bin with two (2/3). With break on,
        // Cancel ends the run and the abort box shows 2/3; otherwise the report comes after the
        // bar was reset, at 0/3.
        QCOMPARE(answerer.seen(),
                 (QStringList{question("b.bin") + "|1/3", question("c.bin") + "|2/3", lastBox}));
        QCOMPARE(h->prBarCopy->value(), 0);
        QCOMPARE(ReadAll(destination.root() + "b.bin"), QByteArray("new"));
        QCOMPARE(ReadAll(destination.root() + "c.bin"), QByteArray("old"));
    }

    // Rows proposing one name: the run numbers its own copies like --extract, and asks only about a file
    // that was there before it.
    void oneRunNeverReplacesItsOwnFiles_data() {
        QTest::addColumn<QStringList>("before"); // files in the destination before the run ("name=content")
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("questions");
        QTest::newRow("empty destination")
            << QStringList{} << QStringList{"same (2).flv=two", "same (3).flv=three", "same.flv=one"} << 0;
        // The file that was there before is asked about and replaced under the default answer, and
        // the run's later copies take (2) and (3).
        QTest::newRow("the name was taken before")
            << QStringList{"same.flv=old"}
            << QStringList{"same (2).flv=two", "same (3).flv=three", "same.flv=one"} << 1;
        // "same (2).flv" was there before and is passed over without a question, so numbering goes
        // on at (3) and (4).
        QTest::newRow("a numbered name was taken before")
            << QStringList{"same (2).flv=old"}
            << QStringList{"same (2).flv=old", "same (3).flv=two", "same (4).flv=three", "same.flv=one"} << 0;
    }
    // Three sources, each holding its own name as content, all proposed as "same.flv".
    void oneRunNeverReplacesItsOwnFiles() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, questions);
        CopyFixture f;
        for (const char* name : {"one", "two", "three"}) {
            f.source.file(name, name);
            f.row(name, "same.flv");
        }
        for (const QString& file : before)
            f.destination.file(file.section('=', 0, 0), file.section('=', 1).toUtf8());
        f.h->optCopyMsg->setChecked(true);
        f.setDestination(f.destination.root());
        // One box per replace question, plus the report.
        Expect(questions + 1);
        f.copy();
        QStringList found;
        // Entries come sorted, so "same (2).flv" comes before "same.flv", since a space sorts
        // before a dot.
        for (const QString& name : Entries(f.destination.root()))
            found << name + u'=' + QString::fromUtf8(ReadAll(f.destination.root() + name));
        QCOMPARE(found, after);
        QCOMPARE(MessageBox::shown().size(), questions + 1);
        for (int i = 0; i < questions; ++i)
            QCOMPARE(MessageBox::shown()[i].title, QString("Подтверждение замены файла"));
        QCOMPARE(MessageBox::shown().last().text, QString("Было скопировано 3 файла"));
        QCOMPARE(f.h->fileOps().copy().CopiedCount, 3);
    }

    void breakOptionWithAFailingFile_data() {
        QTest::addColumn<bool>("breakOnError");
        QTest::addColumn<QStringList>("copiedFiles");
        QTest::addColumn<QStringList>("tailBoxes"); // after the error box of the failed copy
        QTest::newRow("break") << true << QStringList{"f0"} << QStringList{"Копирование прервано|Ошибка!"};
        QTest::newRow("go on") << false << QStringList{"f0", "f2", "f3", "f4"}
                               << QStringList{"Было скопировано 4 файла|Копирование успешно завершено"};
    }
    void breakOptionWithAFailingFile() {
        QFETCH(bool, breakOnError);
        QFETCH(QStringList, copiedFiles);
        QFETCH(QStringList, tailBoxes);
        CopyFixture f;
        // Five files, f0 to f4, each given a selected row; f1 is then deleted, so its copy fails.
        for (int i = 0; i < 5; ++i) {
            f.source.file(QString("f%1").arg(i), QByteArray::number(i));
            f.row(QString("f%1").arg(i));
        }
        QFile::remove(f.source.root() + "f1"); // vanished after the search
        f.h->optBreakCopy->setChecked(breakOnError);
        f.h->optCopyMsg->setChecked(true);
        f.setDestination(f.destination.root());
        // Two boxes: the error for f1, then either the abort box or the report.
        Expect(2);
        f.copy();
        QCOMPARE(Entries(f.destination.root()), copiedFiles);
        QVERIFY(MessageBox::shown().size() >= 1);
        QCOMPARE(MessageBox::shown()[0].title, QString("Trovegleaner"));
        // The error box names the source path that failed.
        QVERIFY(MessageBox::shown()[0].text.contains(f.source.root() + "f1"));
        QStringList tail;
        for (const Box& b : Boxes().mid(1))
            tail << b.text + u'|' + b.title;
        QCOMPARE(tail, tailBoxes);
        // CopiedCount is 1 with break on and 4 without.
        QCOMPARE(f.h->fileOps().copy().CopiedCount, int(copiedFiles.size()));
        QCOMPARE(f.h->prBarCopy->value(), 0);
        // Aborted or not, the destination goes to the history and the submenu.
        QCOMPARE(HistoryOf(f.h->cbFolders), QStringList{f.destination.root()});
        QCOMPARE(MenuCaptions(f.h->miCopyMenu).first(), f.destination.root());
    }

    void tagsAreWrittenFromTheNewName_data() {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("oldId3v2"); // the source has an ID3v2.3 tag with the old title and an album
        // The new name splits at the first " - " into artist and title, and the extension is
        // dropped in any letter case. A name without " - " gives an empty artist, and a name not
        // ending in .mp3 is copied untouched.
        QTest::newRow("an old ID3v2 tag is updated") << "Artist - Title.mp3" << true << "Artist"
                                                     << "Title" << true;
        QTest::newRow("artist and title") << "Artist - Title.mp3" << true << "Artist"
                                          << "Title" << false;
        QTest::newRow("later dashes stay in the title") << "A - B - C.mp3" << true << "A"
                                                        << "B - C" << false;
        QTest::newRow("title only") << "Song.mp3" << true << ""
                                    << "Song" << false;
        QTest::newRow("capital extension") << "x.MP3" << true << ""
                                           << "x" << false;
        QTest::newRow("not an mp3") << "x.wma" << false << ""
                                    << "" << false;
        QTest::newRow("cyrillic") << "Кино - Группа крови.mp3" << true << "Кино"
                                  << "Группа крови" << false;
    }
    void tagsAreWrittenFromTheNewName() {
        QFETCH(QString, newName);
        QFETCH(bool, tagged);
        QFETCH(bool, oldId3v2);
        CopyFixture f;
        // The source bytes carry an ID3v1 tag with the old values. The oldId3v2 rows also put an
        // ID3v2.3 tag in front, with the old title and an album.
        QByteArray original = Mp3Bytes("Old artist", "Old title");
        if (oldId3v2) original = WithId3v2v3(f.source.root() + "v2", original);
        f.source.file("f_0001", original);
        f.row("f_0001", newName);
        f.h->RenameRow = -1; // the rename page holds no row: the name stands as the row has it
        f.h->optWriteID3->setChecked(true);
        f.setDestination(f.destination.root());
        f.copy();
        const QString copy = f.destination.root() + newName;
        QVERIFY(QFileInfo::exists(copy));
        const Id3 tag = ReadId3v1(copy);
        // Even an untagged copy has an ID3v1 tag, the one the source bytes bring.
        QVERIFY(tag.present);
        if (tagged) {
            QTEST(tag.artist, "artist");
            QTEST(tag.title, "title");
            // Players read ID3v2 first: it names the same piece, in UTF-8, as version 2.4, and keeps the
            // frames it had.
            const Id3v2 v2 = ReadId3v2(copy);
            QVERIFY(v2.present);
            QCOMPARE(v2.version, 4u);
            QTEST(v2.artist, "artist");
            QTEST(v2.title, "title");
            QVERIFY(v2.utf8);
            // Frames other than artist and title stay, so the album is there only when the source
            // had one.
            QCOMPARE(v2.album, oldId3v2 ? QString("Kept album") : QString());
        } else {
            // A file that is not an mp3 is copied byte for byte.
            QCOMPARE(ReadAll(copy), original);
        }
        // The tag goes into the copy only.
        QCOMPARE(ReadAll(f.source.root() + "f_0001"), original);
    }

    // optWriteID3 is left as the harness starts it, and the copy must equal the original byte for
    // byte.
    void noTagIsWrittenWithTheOptionOff() {
        CopyFixture f;
        const QByteArray original = Mp3Bytes("Old artist", "Old title");
        f.source.file("f_0001", original);
        f.row("f_0001", "Artist - Title.mp3");
        f.setDestination(f.destination.root());
        f.copy();
        QCOMPARE(ReadAll(f.destination.root() + "Artist - Title.mp3"), original);
    }

    void plusAndMinusKeepTheSubmenuMirroringTheHistory() {
        CopyFixture f;
        // With an empty history the submenu holds only the separator and the picker item.
        QCOMPARE(MenuCaptions(f.h->miCopyMenu), (QStringList{"-", "другую папку..."}));
        // The picker returns the queued choice; each chosen folder goes on top of the history and
        // the submenu and becomes the current text.
        TSelectFolderDialog::setNextChoice(QString("/first"));
        f.h->bPlus->click();
        TSelectFolderDialog::setNextChoice(QString("/second"));
        f.h->bPlus->click();
        QCOMPARE(TSelectFolderDialog::lastTitle(), QString("Выберите папку:"));
        QCOMPARE(MenuCaptions(f.h->miCopyMenu), (QStringList{"/second", "/first", "-", "другую папку..."}));
        QCOMPARE(f.h->cbFolders->currentText(), QString("/second"));

        // Cancelling the picker leaves the history alone.
        TSelectFolderDialog::setNextChoice(std::nullopt);
        f.h->bPlus->click();
        QCOMPARE(HistoryOf(f.h->cbFolders), (QStringList{"/second", "/first"}));

        // bMinus removes the current entry and the other entry becomes current; removing the last
        // one leaves an empty text.
        f.h->cbFolders->setCurrentIndex(1);
        f.h->bMinus->click();
        QCOMPARE(HistoryOf(f.h->cbFolders), QStringList{"/second"});
        QCOMPARE(f.h->cbFolders->currentText(), QString("/second"));
        QCOMPARE(MenuCaptions(f.h->miCopyMenu), (QStringList{"/second", "-", "другую папку..."}));
        f.h->bMinus->click();
        QCOMPARE(MenuCaptions(f.h->miCopyMenu), (QStringList{"-", "другую папку..."}));
        QCOMPARE(f.h->cbFolders->currentText(), QString());
        // The separator is no item to click; ampersands show as written.
        f.h->cbFolders->addItem("/a&b");
        f.h->fileOps().copy().RebuildCopyToMenu();
        QCOMPARE(MenuCaptions(f.h->miCopyMenu).first(), QString("/a&&b"));
        QVERIFY(f.h->miCopyMenu->actions()[1]->isSeparator());
    }

    void aSubmenuFolderItemCopiesThere() {
        CopyFixture f;
        f.source.file("a.bin", "data");
        f.row("a.bin");
        const QString one = f.destination.folder("one"), two = f.destination.folder("two");
        // The history is {one, two}, so after the rebuild the action at index 1 is the one for
        // two.
        f.h->cbFolders->addItem(one);
        f.h->cbFolders->addItem(two);
        f.h->fileOps().copy().RebuildCopyToMenu();
        // The edit text matches neither folder, so the copy must take the item's folder, not the
        // box's text.
        f.h->cbFolders->setEditText("typed but not chosen");
        // The rename page is current, and triggering the item must not switch pages.
        f.h->PageCon->setCurrentWidget(f.h->tsRename);

        QPointer<QAction> clicked = f.h->miCopyMenu->actions()[1];
        clicked->trigger();
        QCOMPARE(ReadAll(two + "/a.bin"), QByteArray("data"));
        QVERIFY(!QFileInfo::exists(one + "/a.bin"));
        // The folder used moves to the top of both the history and the menu.
        QCOMPARE(HistoryOf(f.h->cbFolders), (QStringList{two, one}));
        QCOMPARE(MenuCaptions(f.h->miCopyMenu), (QStringList{two, one, "-", "другую папку..."}));
        QCOMPARE(f.h->PageCon->currentWidget(), f.h->tsRename);
        // The clicked item was taken out of the menu but lives until the event loop runs again.
        QVERIFY(clicked);
        QVERIFY(!f.h->miCopyMenu->actions().contains(clicked.data()));
        // Running the deferred deletions destroys the clicked item, which the QPointer then shows
        // as null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!clicked);
    }

    void otherFolderItemUsesThePicker_data() {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("shown"); // what cbFolders shows before; "@" the root of the destinations
        QTest::addColumn<QString>("expectedFolder");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("chosen") << true << ""
                                << "@picked" << QStringList{};
        QTest::newRow("cancelled, folder shown") << false << "@shown"
                                                 << "@shown" << QStringList{};
        QTest::newRow("cancelled, nothing shown") << false << ""
                                                  << "" << QStringList{"Введите путь для копирования!"};
    }
    void otherFolderItemUsesThePicker() {
        QFETCH(bool, chosen);
        QFETCH(QString, shown);
        QFETCH(QString, expectedFolder);
        QFETCH(QStringList, boxes);
        CopyFixture f;
        f.source.file("a.bin", "data");
        f.row("a.bin");
        f.destination.folder("picked");
        f.destination.folder("shown");
        const QString root = f.destination.root();
        // "@" is replaced in place, so shown holds the expanded text.
        f.setDestination(shown.replace(u'@', root));
        if (chosen) {
            TSelectFolderDialog::setNextChoice(root + "picked");
        } else {
            TSelectFolderDialog::setNextChoice(std::nullopt);
        }
        Expect(int(boxes.size()));
        // The last submenu item opens the picker. A chosen folder wins; on cancel the text already
        // in the box is used, and an empty box gives the same error as an empty destination.
        f.h->miCopyMenu->actions().last()->trigger();
        QCOMPARE(BoxTexts(), boxes);
        if (!expectedFolder.isEmpty()) {
            const QString folder = expectedFolder.replace(u'@', root);
            QCOMPARE(ReadAll(folder + "/a.bin"), QByteArray("data"));
            QCOMPARE(HistoryOf(f.h->cbFolders), QStringList{folder});
            QCOMPARE(MenuCaptions(f.h->miCopyMenu).first(), folder);
        } else {
            QCOMPARE(f.h->cbFolders->count(), 0);
        }
    }

    void enterInTheDestinationCopies() {
        CopyFixture f;
        f.source.file("a.bin", "data");
        f.row("a.bin");
        f.setDestination(f.destination.root());
        // The key goes where the window sends it: to the focused widget, the combo box itself.
        f.h->show();
        QVERIFY(QTest::qWaitForWindowActive(&f.h.form()));
        f.h->PageCon->setCurrentWidget(f.h->tsCopy);
        f.h->cbFolders->setFocus();
        QTRY_VERIFY(f.h->cbFolders->hasFocus());
        // Return goes to whatever has focus, which the line above made cbFolders.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(ReadAll(f.destination.root() + "a.bin"), QByteArray("data"));
        // One run: a second one would have asked about replacing the copy.
        QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(BoxTexts().join('\n')));
        // The destination enters the history exactly once.
        QCOMPARE(HistoryOf(f.h->cbFolders), QStringList{f.destination.root()});
    }

    void namesLeadingOutOfTheDestinationAreRefused_data() {
        QTest::addColumn<QString>("newName");
        QTest::newRow("slash") << "../escaped.bin";
        QTest::newRow("parent") << "..";
    }
    void namesLeadingOutOfTheDestinationAreRefused() {
        QFETCH(QString, newName);
        CopyFixture f;
        f.source.file("a.bin", "data");
        f.row("a.bin", newName);
        f.h->RenameRow = -1; // the rename page holds no row: the name stands as the row has it
        // The destination is a folder inside the tree, so a name climbing out of it would land
        // beside it in the root.
        const QString inner = f.destination.folder("inner");
        f.setDestination(inner);
        Expect(1);
        // One box, titled with the program name, and neither inner nor the root gains a file.
        f.copy();
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].title, QString("Trovegleaner"));
        QCOMPARE(Entries(f.destination.root()), QStringList{"inner"});
        QCOMPARE(Entries(inner), QStringList{});
    }

    // The one-file copy on its own.
    void failedCopiesLeaveTheTargetAsItWas_data() {
        QTest::addColumn<QString>("source"); // relative to the tree, or an absolute path
        QTest::addColumn<QString>("target"); // relative to the tree
        QTest::newRow("source missing") << "missing"
                                        << "target";
        QTest::newRow("source is a folder") << "folder"
                                            << "target";
        QTest::newRow("source is a pipe without writer") << "pipe"
                                                         << "target";
        QTest::newRow("target is a folder") << "src"
                                            << "folder";
        // "src/target" puts the target under a path whose folder part is a regular file.
        QTest::newRow("target folder is a file") << "src"
                                                 << "src/target";
        QTest::newRow("onto itself") << "src"
                                     << "src";
        // "link" leads to src, so this row aims the copy at its own source.
        QTest::newRow("onto a link to itself") << "src"
                                               << "link";
        QTest::newRow("read fails midway") << "/proc/self/mem"
                                           << "target";
    }
    void failedCopiesLeaveTheTargetAsItWas() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        // The /proc row is skipped where /proc is absent; a relative source is looked up inside
        // the tree.
        if (source.startsWith(u'/') && !QFileInfo::exists(source)) QSKIP("no /proc here");
        TestTree tree;
        tree.file("src", "source bytes");
        tree.file("target", "old target");
        tree.folder("folder");
        tree.symlink(tree.root() + "src", "link");
        // A FIFO with no writer attached.
        QCOMPARE(::mkfifo(QFile::encodeName(tree.root() + "pipe").constData(), 0600), 0);
        // The listing is taken after every fixture exists, so any leftover or vanished entry
        // shows.
        const QStringList before = Entries(tree.root());
        const QString from = source.startsWith(u'/') ? source : tree.root() + source;
        UnexpectedBoxCloser closer;
        Expect(1);
        // The fourth argument false means no replace question, so the only box is the failure
        // report.
        QVERIFY(!ShellCopyFile(nullptr, from, tree.root() + target, false));
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].title, QString("Trovegleaner"));
        QVERIFY(MessageBox::shown()[0].text.startsWith("Не удалось скопировать файл"));
        // The tree's entries, src, target and the empty folder are all exactly as before.
        QCOMPARE(Entries(tree.root()), before);
        QCOMPARE(ReadAll(tree.root() + "src"), QByteArray("source bytes"));
        QCOMPARE(ReadAll(tree.root() + "target"), QByteArray("old target"));
        QCOMPARE(Entries(tree.root() + "folder"), QStringList{});
    }

    // A link standing under the target name is a collision, also when it leads nowhere. A link to a file
    // stays a link and the file it leads to gets the new content; any other link is replaced itself.
    void linksUnderTheTargetName_data() {
        QTest::addColumn<QString>("leadsTo"); // relative to the tree; "elsewhere/missing" leads nowhere
        QTest::addColumn<QString>("hop");     // a link in between, "" none
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("linkStays");
        QTest::addColumn<QByteArray>("fileContent"); // of elsewhere/real
        QTest::newRow("leads nowhere, kept") << "elsewhere/missing"
                                             << "" << Answer::Cancel << false << true << QByteArray("old");
        QTest::newRow("leads nowhere, replaced") << "elsewhere/missing"
                                                 << "" << Answer::Ok << true << false << QByteArray("old");
        QTest::newRow("to a file, kept") << "elsewhere/real"
                                         << "" << Answer::Cancel << false << true << QByteArray("old");
        QTest::newRow("to a file, replaced") << "elsewhere/real"
                                             << "" << Answer::Ok << true << true << QByteArray("new");
        QTest::newRow("to a file through another link, replaced")
            << "elsewhere/real"
            << "hop" << Answer::Ok << true << true << QByteArray("new");
    }
    void linksUnderTheTargetName() {
        QFETCH(QString, leadsTo);
        QFETCH(QString, hop);
        QFETCH(Answer, answer);
        QFETCH(bool, copied);
        QFETCH(bool, linkStays);
        QFETCH(QByteArray, fileContent);
        TestTree tree;
        tree.file("src", "new");
        tree.file("elsewhere/real", "old");
        // dst leads to leadsTo directly, or to hop, which leads to leadsTo.
        const QString linkTarget = tree.root() + (hop.isEmpty() ? leadsTo : hop);
        if (!hop.isEmpty()) tree.symlink(tree.root() + leadsTo, hop);
        tree.symlink(linkTarget, "dst");
        const QString dst = tree.root() + "dst";
        UnexpectedBoxCloser closer;
        // The one answer goes to the replace question, which is asked even for a link that leads
        // nowhere.
        MessageBox::setNextAnswer(answer);
        // The fourth argument true asks before replacing.
        QCOMPARE(ShellCopyFile(nullptr, tree.root() + "src", dst, true), copied);
        QCOMPARE(BoxTexts(), QStringList{"Файл \"" + dst + "\" уже существует. Заменить его?"});
        // A link to a file stays a link with its old target, and the file behind it gets "new"; a
        // link leading nowhere becomes a regular file holding "new".
        QCOMPARE(QFileInfo(dst).isSymLink(), linkStays);
        if (linkStays) QCOMPARE(QFileInfo(dst).symLinkTarget(), linkTarget);
        if (copied) QCOMPARE(ReadAll(dst), QByteArray("new"));
        QCOMPARE(ReadAll(tree.root() + "elsewhere/real"), fileContent);
        // Nothing left over beside the link or beside the file it leads to (links leading nowhere listed).
        const auto everything = [](const QString& folder) {
            return QDir(folder).entryList(
                QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        };
        QStringList rootEntries{"dst", "elsewhere", "src"};
        // hop sorts between "elsewhere" and "src".
        if (!hop.isEmpty()) rootEntries.insert(2, hop);
        QCOMPARE(everything(tree.root()), rootEntries);
        QCOMPARE(everything(tree.root() + "elsewhere"), QStringList{"real"});
        QCOMPARE(ReadAll(tree.root() + "src"), QByteArray("new"));
    }

    void copyWithoutQuestionOverwritesSilently() {
        TestTree tree;
        tree.file("src", "new");
        tree.file("dst", "old old old");
        UnexpectedBoxCloser closer;
        // With false, an existing target is overwritten without a box, and no extra file is left
        // beside it.
        QVERIFY(ShellCopyFile(nullptr, tree.root() + "src", tree.root() + "dst", false));
        QCOMPARE(ReadAll(tree.root() + "dst"), QByteArray("new"));
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(Entries(tree.root()), (QStringList{"dst", "src"}));
    }

    void aNewCopyIsReadableLikeAnyNewFile() {
        TestTree tree;
        tree.file("src", "x");
        // The source is readable and writable by its owner only, mode 0600.
        QFile::setPermissions(tree.root() + "src", QFile::ReadOwner | QFile::WriteOwner);
        // With umask 022 a new file gets 0666 & ~022 = 0644, and the copy must get that rather
        // than the source's 0600; the old mask is put back straight after the call.
        const mode_t mask = ::umask(022);
        const bool copied = ShellCopyFile(nullptr, tree.root() + "src", tree.root() + "dst", false);
        ::umask(mask);
        QVERIFY(copied);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(tree.root() + "dst").constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0644));
    }
};

// QTEST_MAIN creates the application and runs every private slot, with init before each test.
QTEST_MAIN(CopyTest)
#include "tst_copy.moc"
