/*
 * Checks that files are recognised by their first bytes, and how the form's type analysis runs
 * during a search and over a selection. RecogniseType and ReadFileHead are called directly. Every
 * other test builds files in a TestTree, drives a FormHarness and reads back the type and new-name
 * columns, the status text, the search button and the progress bar. MessageBox records each box it
 * shows, so a test can count the boxes, and setNextAnswer queues the answer for a box the analysis
 * raises, so no run waits on a user. init empties that record before each test, so the counts
 * cover only the current run.
 */
#include "FormHarness.h"
#include "TestTree.h"
#include "media/FileHead.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "search/ResultList.h"
#include "search/TypeAnalysis.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {
// kNewName is the column that holds the proposed new name. kType is the column whose header reads
// "Атрибуты" after a plain search and "Тип" once an analysis has run; it holds the type found.
constexpr int kNewName = 1, kType = 5;

// One small file per signature and the awkward cases around them.
void MakeSignatureFiles(TestTree& tree) {
    // Twelve files, nine of which analysisDuringTheSearch expects to be recognised; "one", "empty"
    // and "flx" are too short or do not match, so they stay unknown.
    tree.file("x", "FWS\x09rest");
    tree.file("movie.tmp", "FLVdata");
    tree.file("clip.flv", "FLV\x01");
    // The expected name "Artist - Title.mp3" shows that the tag fields in these bytes become the
    // new name as "artist - title".
    tree.file("song", Mp3Bytes("Artist", "Title")); // starts with a frame header
    // The title "B/C" comes out as "B_C" in the new name, so a slash never reaches the file name.
    tree.file("id3tagged", QByteArray("ID3\x03\x00", 5) + Mp3Bytes("A", "B/C"));
    // A lower-case tag head is still MP3, and the old extension is dropped in the new name
    // "untagged.mp3".
    tree.file("untagged.bin", QByteArray("id3") + QByteArray(20, '\0'));
    tree.file("prog", QByteArray("MZ", 2));
    tree.file("asf", QByteArray("0&\xB2\x75", 4));
    tree.file("one", "F");
    tree.file("empty", "");
    tree.file("flx", "FLX");
    tree.file("lower", "cws!");
}
// Gives the row index of a caption, or -1 when no row has it; tests index h.column() with it, so
// this relies on captions and columns listing rows in the same order.
int Row(FormHarness& h, const QString& caption) {
    return h.captions().indexOf(caption);
}
} // namespace

class TypeAnalysisTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so MessageBox::shown() holds only the
    // boxes of the current run.
    void init() { MessageBox::clearShown(); }

    // Each row pairs a head of raw bytes with the type RecogniseType must return; an empty type
    // means "not recognised".
    void recognisesHeads_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("type");
        QTest::newRow("flv") << QByteArray("FLV") << "FLV";
        QTest::newRow("flv any case") << QByteArray("fLv") << "FLV";
        QTest::newRow("id3") << QByteArray("ID3") << "MP3";
        QTest::newRow("frame sync") << QByteArray("\xFF\xFB\x90", 3) << "MP3";
        QTest::newRow("frame sync with crc") << QByteArray("\xFF\xFA", 2) << "MP3";
        QTest::newRow("compressed flash") << QByteArray("CWS") << "SWF";
        QTest::newRow("flash") << QByteArray("FWS") << "SWF";
        QTest::newRow("exe two bytes") << QByteArray("MZ") << "EXE";
        QTest::newRow("exe lower") << QByteArray("mz\0", 3) << "EXE";
        QTest::newRow("asf") << QByteArray("0&\xB2", 3) << "WMV";
        // "FLX" shares its first two bytes with "FLV" but yields nothing: the whole three-byte
        // head must match, not a prefix.
        QTest::newRow("whole head needed") << QByteArray("FLX") << "";
        QTest::newRow("two of three") << QByteArray("FL") << "";
        QTest::newRow("one byte") << QByteArray("M") << "";
        QTest::newRow("empty") << QByteArray() << "";
        // These bytes must not be matched through case folding; only ASCII letters are folded, as
        // the "fLv" and "mz" rows show.
        QTest::newRow("only ascii folded") << QByteArray("\xDF\xDB", 2) << "";
        // Today's media, on the first 64 bytes, after the table.
        const QByteArray size("\x00\x00\x00\x20", 4);
        QTest::newRow("m4a") << size + "ftypM4A \x00\x00\x02\x00"
                             << "M4A";
        QTest::newRow("m4b") << size + "ftypM4B "
                             << "M4A";
        QTest::newRow("m4p") << size + "ftypM4P "
                             << "M4A";
        QTest::newRow("mp4 isom") << size + "ftypisom\x00\x00\x02\x00isomiso2"
                                  << "MP4";
        QTest::newRow("mp4 any brand") << size + "ftypqt  "
                                       << "MP4";
        // "ftyp" with no brand after it is not enough for M4A or MP4.
        QTest::newRow("ftyp without a brand") << size + "ftyp"
                                              << "";
        QTest::newRow("ftyp elsewhere") << QByteArray("\x00\x00\x00ftypisom", 11) << "";
        // A shared leading block for the webm, matroska and other-doctype rows; only the doctype
        // part appended after it differs between them.
        const QByteArray ebml("\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\xF7\x81\x01\x42\xF2\x81"
                              "\x04\x42\xF3\x81\x08",
                              21);
        QTest::newRow("webm") << ebml + QByteArray("\x42\x82\x84webm\x42\x87", 9) << "WEBM";
        QTest::newRow("matroska") << ebml + QByteArray("\x42\x82\x88matroska", 11) << "MKV";
        // A short block followed by padding is still read as WEBM, so the check does not need the
        // full block of the other rows.
        QTest::newRow("webm padded") << QByteArray("\x1A\x45\xDF\xA3\x88\x42\x82\x85webm\x00", 13) << "WEBM";
        QTest::newRow("ebml other doctype") << ebml + QByteArray("\x42\x82\x84webp", 7) << "";
        // A doctype whose declared length runs past the end of the bytes given is not read, so no
        // type results.
        QTest::newRow("ebml doctype past the head") << ebml + QByteArray("\x42\x82\x88webm", 7) << "";
        QTest::newRow("ebml without doctype") << ebml << "";
        // A zero size byte right after the four leading bytes yields no type even though "webm"
        // follows.
        QTest::newRow("ebml zero size byte") << QByteArray("\x1A\x45\xDF\xA3\x00\x42\x82\x84webm", 12) << "";
        QTest::newRow("ogg") << QByteArray("OggS\x00\x02", 6) << "OGG";
        QTest::newRow("flac") << QByteArray("fLaC\x00\x00\x00\x22", 8) << "FLAC";
        QTest::newRow("wav") << QByteArray("RIFF\x24\x08\x00\x00WAVEfmt ", 16) << "WAV";
        // RIFF alone decides nothing: only the WAVE form gives WAV, while this other form gives
        // nothing.
        QTest::newRow("riff picture") << QByteArray("RIFF\x24\x08\x00\x00WEBPVP8 ", 16) << "";
        QTest::newRow("aac") << QByteArray("\xFF\xF1\x50\x40", 4) << "AAC";
        QTest::newRow("aac mpeg-2") << QByteArray("\xFF\xF9\x50\x40", 4) << "AAC";
        QTest::newRow("aac with crc") << QByteArray("\xFF\xF0", 2) << "AAC";
        QTest::newRow("mpeg-2 layer 3") << QByteArray("\xFF\xF3\x30\xC4", 4) << "MP3";
        QTest::newRow("mpeg-2 layer 3 crc") << QByteArray("\xFF\xF2", 2) << "MP3";
        QTest::newRow("mpeg-2.5 layer 3") << QByteArray("\xFF\xE3", 2) << "MP3";
        QTest::newRow("mpeg-2.5 layer 3 crc") << QByteArray("\xFF\xE2", 2) << "MP3";
        // Of the frame heads tried, only the layer 3 rows give MP3; this layer 2 head is left
        // unrecognised.
        QTest::newRow("mpeg-1 layer 2") << QByteArray("\xFF\xFD", 2) << "";
        // Common non-media heads (picture formats, a web page) all give an empty type.
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n", 8) << "";
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0", 4) << "";
        QTest::newRow("page") << QByteArray("<!doctype html>") << "";
        // The table keeps its order and its three-byte head: it decides first.
        QTest::newRow("table first") << QByteArray("ID3\x04\x00") + "fLaC"
                                     << "MP3";
        // The FLV head at offset 0 wins even though a RIFF/WAVE head follows later in the bytes.
        QTest::newRow("flv before riff") << QByteArray("FLV\x01RIFFxxxxWAVE") << "FLV";
    }
    void recognisesHeads() {
        QFETCH(QByteArray, head);
        QTEST(RecogniseType(head), "type");
    }

    // ReadFileHead returns at most the asked number of bytes, fewer when the file is shorter, and
    // an empty array for a missing file; a path that exists but cannot be read as a file throws
    // FileReadError instead. Later tests rely on this split: a vanished file stays quiet, while an
    // unreadable one raises a box.
    void readsAtMostTheHead() {
        TestTree tree;
        const QString path = tree.file("big", QByteArray(100000, 'z'));
        QCOMPARE(ReadFileHead(path, 3), QByteArray("zzz"));
        QCOMPARE(ReadFileHead(tree.file("two", "ab"), 3), QByteArray("ab"));
        QCOMPARE(ReadFileHead(tree.root() + "missing", 3), QByteArray());
        QVERIFY_THROWS_EXCEPTION(FileReadError, ReadFileHead(tree.folder("folder"), 3));
    }

    // With cbAutoAnalyze on, the search itself analyses every file it finds, so each row's type
    // and new name are already filled when it returns.
    void analysisDuringTheSearch() {
        TestTree tree;
        MakeSignatureFiles(tree);
        FormHarness h;
        h.setPath(tree.root());
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(false);
        h.search();
        QCOMPARE(h->lwFiles->headerItem()->text(kType), QString("Тип"));
        const QMap<QString, QPair<QString, QString>> expected = {
            {"x", {"SWF", "x.swf"}},
            {"movie.tmp", {"FLV", "movie.flv"}},
            {"clip.flv", {"FLV", ""}},
            {"song", {"MP3", "Artist - Title.mp3"}},
            {"id3tagged", {"MP3", "A - B_C.mp3"}},
            {"untagged.bin", {"MP3", "untagged.mp3"}},
            {"prog", {"EXE", "prog.exe"}},
            {"asf", {"WMV", "asf.wmv"}},
            {"one", {"", ""}},
            {"empty", {"", ""}},
            {"flx", {"", ""}},
            {"lower", {"SWF", "lower.swf"}},
        };
        QCOMPARE(h->lwFiles->topLevelItemCount(), expected.size());
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const int row = Row(h, it.key());
            QVERIFY2(row >= 0, qPrintable(it.key()));
            QCOMPARE(h.column(kType)[row], it.value().first);
            QCOMPARE(h.column(kNewName)[row], it.value().second);
        }
        // All twelve files are counted, recognised or not, because cbHideUnknown is off.
        QCOMPARE(h.status(), QString("Всего было найдено 12 файлов"));

        // With the unrecognised ones dropped, only recognised files remain.
        h->cbHideUnknown->setChecked(true);
        h.search();
        // Nine is the twelve files less "one", "empty" and "flx", the three that stay unknown.
        QCOMPARE(h->lwFiles->topLevelItemCount(), 9);
        QVERIFY(!h.column(kType).contains(QString()));
        QCOMPARE(h.status(), QString("Всего было найдено 9 файлов"));
    }

    void analysisOfTheSelection() {
        TestTree tree;
        for (int i = 0; i < 10; ++i)
            tree.file(QString("f%1").arg(i), i < 2 ? QByteArray("FLV" + QByteArray::number(i)) : QByteArray("data"));
        FormHarness h;
        h.setPath(tree.root());
        // The mask "*" lists these extensionless files; the analysis then runs only on the rows
        // selected below.
        h->cbExt->setEditText("*");
        h.search();
        // After a plain search the column is headed "Атрибуты"; the analysis below switches it to
        // "Тип".
        QCOMPARE(h->lwFiles->headerItem()->text(kType), QString("Атрибуты"));
        // Select f0, f1 (recognisable) and f5 (not).
        for (const char* name : {"f0", "f1", "f5"})
            h->lwFiles->topLevelItem(Row(h, name))->setSelected(true);
        // A new name set beforehand, to show that the analysis does not overwrite it with
        // "f1.flv".
        h->lwFiles->topLevelItem(Row(h, "f1"))->setText(kNewName, "keep.me");

        h->cbHideUnknown->setChecked(false);
        h->miTypeAnalyze->trigger();
        QCOMPARE(h->lwFiles->headerItem()->text(kType), QString("Тип"));
        QCOMPARE(h->lwFiles->topLevelItemCount(), 10);
        QCOMPARE(h.column(kType).count("FLV"), 2);
        QCOMPARE(h.column(kNewName)[Row(h, "f0")], QString("f0.flv"));
        QCOMPARE(h.column(kNewName)[Row(h, "f1")], QString("keep.me")); // a new name is never replaced

        // Only the analysed rows whose type stayed unknown go: f5, not the seven rows never analysed.
        h->cbHideUnknown->setChecked(true);
        h->miTypeAnalyze->trigger();
        QCOMPARE(Sorted(h.captions()), (QStringList{"f0", "f1", "f2", "f3", "f4", "f6", "f7", "f8", "f9"}));
        // The rename page follows the first selected row again, as after removing rows by hand.
        const int firstSelected = std::min(Row(h, "f0"), Row(h, "f1"));
        // RenameRow must be the index of the first selected row left; min is taken because the
        // test does not fix whether f0 or f1 comes first.
        QCOMPARE(h->RenameRow, firstSelected);
    }

    // Which rows the analysis of a selection removes, and the status it leaves.
    void analysisRemovesOnlyAnalysedUnknownRows_data() {
        // Status reads "Выделено <selected> из <rows> файлов" after removal. For example,
        // selecting f0 and f5 with hiding on removes f5, leaving eight rows with only f0 selected:
        // "Выделено 1 из 8 файлов".
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("hideUnknown");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("status");
        const QStringList all{"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"};
        QStringList allButF5 = all;
        allButF5.removeAll("f5");
        QTest::newRow("one unknown row of nine")
            << QStringList{"f5"} << true << allButF5 << "Выделено 0 из 8 файлов";
        QTest::newRow("a known and an unknown row")
            << QStringList{"f0", "f5"} << true << allButF5 << "Выделено 1 из 8 файлов";
        QTest::newRow("every row") << all << true << QStringList{"f0", "f1"} << "Выделено 2 из 2 файлов";
        QTest::newRow("unknown rows kept")
            << QStringList{"f5", "f6"} << false << all << "Выделено 2 из 9 файлов";
    }
    void analysisRemovesOnlyAnalysedUnknownRows() {
        QFETCH(QStringList, selected);
        QFETCH(bool, hideUnknown);
        QFETCH(QStringList, kept);
        QFETCH(QString, status);
        TestTree tree;
        for (int i = 0; i < 9; ++i)
            tree.file(QString("f%1").arg(i), (i < 2 ? "FLV" : "data") + QByteArray::number(i));
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        for (const QString& name : selected)
            h->lwFiles->topLevelItem(Row(h, name))->setSelected(true);
        h->cbHideUnknown->setChecked(hideUnknown);
        h->miTypeAnalyze->trigger();
        QCOMPARE(Sorted(h.captions()), kept);
        QCOMPARE(h.status(), status);
        // Once the analysis ends, the button is back to "Найти".
        QCOMPARE(h->bSearch->text(), QString("Найти"));
    }

    // The analysis runs like a search: the progress bar counts the analysed rows, "Стоп" is offered and
    // ends the walk, and the rows analysed until then are kept or removed as usual.
    void analysisShowsProgressAndStops_data() {
        QTest::addColumn<int>("stopAfter"); // rows analysed when "Стоп" is clicked; 0: never
        QTest::newRow("runs to its end") << 0;
        QTest::newRow("stopped after two rows") << 2;
    }
    void analysisShowsProgressAndStops() {
        QFETCH(int, stopAfter);
        TestTree tree;
        for (int i = 0; i < 6; ++i)
            tree.file(QString("f%1").arg(i), (i % 2 == 0 ? "FLV" : "data") + QByteArray::number(i));
        FormHarness h;
        // The progress list below expects one entry for every analysed row, so the test sets the
        // frame length to 0.
        h->scanPump().setFrameMs(0);
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        h->miSelectAll->trigger();
        h->cbHideUnknown->setChecked(true);
        QList<int> progress;
        QStringList buttonTexts;
        // A zero-interval timer fires whenever events are processed during the walk; it records
        // each new progress value along with the button text at that moment, and clicks the button
        // once the value reaches stopAfter.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, &h.form(), [&] {
            if (progress.isEmpty() || progress.last() != h->progressBar->value()) {
                progress << h->progressBar->value();
                buttonTexts << h->bSearch->text();
                QCOMPARE(h->progressBar->maximum(), 6);
                if (stopAfter > 0 && h->progressBar->value() == stopAfter) h->bSearch->click();
            }
        });
        watch.start();
        // trigger returns only after the walk has ended, and the watch timer runs inside it; that
        // is why progress can be checked right after.
        h->miTypeAnalyze->trigger();
        watch.stop();
        if (stopAfter == 0) {
            QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5, 6}));
            QCOMPARE(Sorted(h.captions()), (QStringList{"f0", "f2", "f4"}));
        } else {
            // Only two values are seen: the click at value 2 ends the walk before a third row is
            // analysed.
            QCOMPARE(progress, (QList<int>{1, 2}));
            // f0 and f1 were analysed: f1 (unknown) is gone; the rest stay as they were.
            QCOMPARE(Sorted(h.captions()), (QStringList{"f0", "f2", "f3", "f4", "f5"}));
            QCOMPARE(h.column(kType).count("FLV"), 1);
        }
        // Every sample taken during the walk saw "Стоп", and there were at least two.
        QVERIFY(buttonTexts.size() >= 2);
        QVERIFY(std::all_of(buttonTexts.begin(), buttonTexts.end(),
                            [](const QString& t) { return t == "Стоп"; }));
        QCOMPARE(h->bSearch->text(), QString("Найти"));
        QVERIFY(!h->Searching);
        QCOMPARE(h->progressBar->value(), 0);
        // After the walk, the bar is reset to value 0 and maximum 10, away from the row count of 6
        // it had during the walk.
        QCOMPARE(h->progressBar->maximum(), 10);
        // Select all stays in force, so every remaining row counts as selected.
        QCOMPARE(h.status(), QString("Выделено %1 из %1 файлов").arg(h->lwFiles->topLevelItemCount()));
    }

    // With no row selected, the handler only switches the header: even with hiding on, nothing is
    // removed, because no row was analysed.
    void analysisWithNothingSelectedOnlySwitchesTheCaption() {
        TestTree tree;
        tree.file("a", "FLV");
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h->cbHideUnknown->setChecked(true);
        h.search();
        h->analysis().miTypeAnalyzeClick();
        QCOMPARE(h->lwFiles->headerItem()->text(kType), QString("Тип"));
        QCOMPARE(h->lwFiles->topLevelItemCount(), 1);
        QCOMPARE(h.column(kType), QStringList{""});
    }

    // A folder placed where a listed file was makes ReadFileHead throw. The analysis shows one box
    // with the path and the title "Trovegleaner", answered Ok from the queue, and still analyses a
    // and c.
    void unreadableFileDoesNotEndTheWork() {
        TestTree tree;
        // Three media, none identical to another (identical media are one row).
        tree.file("a", "FLVa");
        tree.file("b", "FLVb");
        tree.file("c", "FLVc");
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        // A folder now stands where a listed file was: it exists but cannot be read as a file.
        QFile::remove(tree.root() + "b");
        tree.folder("b");
        h->cbHideUnknown->setChecked(false);
        h->miSelectAll->trigger();
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h->miTypeAnalyze->trigger();
        QCOMPARE(h.column(kType)[Row(h, "a")], QString("FLV"));
        QCOMPARE(h.column(kType)[Row(h, "b")], QString());
        QCOMPARE(h.column(kType)[Row(h, "c")], QString("FLV"));
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(MessageBox::shown()[0].text.contains(tree.root() + "b"));
        QCOMPARE(MessageBox::shown()[0].title, QString("Trovegleaner"));
    }

    // A link to /proc/self/mem opens but cannot be read, which exercises the same failure inside
    // an automatic search; the test skips where that file is absent.
    void unreadableFileDoesNotEndTheSearch() {
        if (!QFileInfo::exists("/proc/self/mem")) QSKIP("no /proc here");
        TestTree tree;
        tree.file("a", "FLVa");
        tree.symlink("/proc/self/mem", "s"); // a file that opens but cannot be read
        tree.file("z", "FLVz");
        FormHarness h;
        h.setPath(tree.root());
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(false);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h.search();
        QCOMPARE(Sorted(h.captions()), (QStringList{"a", "s", "z"}));
        QCOMPARE(h.column(kType)[Row(h, "s")], QString());
        QCOMPARE(h.column(kType).count("FLV"), 2);
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(MessageBox::shown()[0].text.contains(tree.root() + "s"));
        // The count 3 takes the word "файла", while 9 and 12 above take "файлов", so the status
        // word depends on the count.
        QCOMPARE(h.status(), QString("Всего было найдено 3 файла"));
        QCOMPARE(h->bSearch->text(), QString("Найти"));
    }

    // A file removed after the search gives ReadFileHead an empty head, so its type stays empty
    // and no box is shown.
    void vanishedFileIsUnrecognisedSilently() {
        TestTree tree;
        tree.file("gone", "FLV");
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        QFile::remove(tree.root() + "gone");
        h->cbHideUnknown->setChecked(false);
        h->miSelectAll->trigger();
        h->miTypeAnalyze->trigger();
        QCOMPARE(h.column(kType), QStringList{""});
        QCOMPARE(MessageBox::shown().size(), 0);
    }

    void walkSurvivesTheListChangingUnderIt_data() {
        QTest::addColumn<bool>("newSearch");
        QTest::newRow("rows removed meanwhile") << false;
        QTest::newRow("new search meanwhile") << true;
    }
    // The single-shot timer fires inside the walk, and changes == 1 proves it ran once. In the
    // new-search case, the new rows keep empty new names, so the walk did not go on to them. In
    // the other case, Clear empties the list under the walk, and the walk ends with no rows.
    void walkSurvivesTheListChangingUnderIt() {
        QFETCH(bool, newSearch);
        TestTree first;
        for (int i = 0; i < 6; ++i)
            first.file(QString("old%1").arg(i), "FLV");
        TestTree second;
        for (int i = 0; i < 3; ++i)
            second.file(QString("new%1").arg(i), "FLV");
        FormHarness h;
        h->scanPump().setFrameMs(0);
        h.setPath(first.root());
        h->cbExt->setEditText("*");
        h.search();
        h->cbHideUnknown->setChecked(false);
        h->miSelectAll->trigger();
        int changes = 0;
        QTimer::singleShot(0, &h.form(), [&] {
            ++changes;
            if (newSearch) {
                // The first click stops the analysis, the second starts the new search.
                QCOMPARE(h->bSearch->text(), QString("Стоп"));
                h.setPath(second.root());
                h.search();
                h.search();
            } else {
                h->miSelectAll->trigger();
                h->bClear->click();
            }
        });
        h->miTypeAnalyze->trigger();
        QCOMPARE(changes, 1);
        if (newSearch) {
            QCOMPARE(Sorted(h.captions()), (QStringList{"new0", "new1", "new2"}));
            QCOMPARE(h.column(kNewName), (QStringList{"", "", ""})); // the walk did not go on with them
        } else {
            QCOMPARE(h->lwFiles->topLevelItemCount(), 0);
        }
    }

    // Rows analysed before the list was sorted anew are still the ones removed at the end.
    void removalFollowsRowsSortedDuringTheWalk() {
        // Odd-numbered files are FLV; the even ones stay unknown and are removed at the end,
        // whatever order the list is in by then.
        TestTree tree;
        for (int i = 0; i < 6; ++i)
            tree.file(QString("f%1").arg(i), (i % 2 == 1 ? "FLV" : "data") + QByteArray::number(i));
        FormHarness h;
        h->scanPump().setFrameMs(0);
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        // The first click sorts by name rising, as the compare below shows; the one during the
        // walk reverses it.
        h->resultList().lwFilesColumnClick(0);
        QCOMPARE(h.captions(), (QStringList{"f0", "f1", "f2", "f3", "f4", "f5"}));
        h->miSelectAll->trigger();
        h->cbHideUnknown->setChecked(true);
        bool sorted = false;
        QTimer::singleShot(0, &h.form(), [&] {
            h->resultList().lwFilesColumnClick(0); // now f5 first
            sorted = true;
        });
        h->miTypeAnalyze->trigger();
        QVERIFY(sorted);
        // The unknown f0, f2 and f4 were removed by the rows themselves, not by their former
        // positions, which the mid-walk sort changed.
        QCOMPARE(h.captions(), (QStringList{"f5", "f3", "f1"}));
    }

    // The row is selected before the analysis, and the rename page shows nothing yet; after the
    // analysis, the page shows the proposed "clip.flv" split into name and extension.
    void analysingTheCurrentRowRefreshesTheRenamePage() {
        TestTree tree;
        tree.file("clip", "FLV");
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        h->lwFiles->topLevelItem(0)->setSelected(true);
        QCOMPARE(h->eNewName->text(), QString());
        h->miTypeAnalyze->trigger();
        QCOMPARE(h->eNewName->text(), QString("clip"));
        QCOMPARE(h->eNewExt->text(), QString("flv"));
    }

    // Turning auto-analysis on forces the mask to "*" and disables the mask controls; turning it
    // off enables them again but leaves "*", not the mask typed before.
    void autoAnalyzeTakesEveryFile() {
        FormHarness h;
        h->cbExt->setEditText("mp3,wma,aac,ogg");
        h->cbAutoAnalyze->setChecked(true);
        QCOMPARE(h->cbExt->currentText(), QString("*"));
        QVERIFY(!h->cbExt->isEnabled() && !h->bExtPlus->isEnabled() && !h->bExtMinus->isEnabled());
        h->cbAutoAnalyze->setChecked(false);
        QCOMPARE(h->cbExt->currentText(), QString("*"));
        QVERIFY(h->cbExt->isEnabled() && h->bExtPlus->isEnabled() && h->bExtMinus->isEnabled());
    }

private:
    // Takes the list by value and returns it sorted; used where the test does not fix the row
    // order.
    static QStringList Sorted(QStringList l) {
        l.sort();
        return l;
    }
};

QTEST_MAIN(TypeAnalysisTest)
#include "tst_type_analysis.moc"
