#include "CacheFixtures.h"
#include "ChildRun.h"
#include "EntryBuilder.h"
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

// The built program's --watch, run as a service would run it, while the test writes cache entries the
// way the browsers do: in pieces, growing, renamed, in folders that go and come back.
namespace {
using namespace EntryBuilder;
using CacheFixtures::Data;

QByteArray RangeHeaders(qint64 total) {
    return "HTTP/1.1 206 Partial Content" + QByteArray(1, '\0') + "Content-Range: bytes 0-" +
           QByteArray::number(total - 1) + '/' + QByteArray::number(total);
}

QByteArray Webm() {
    return ReadAll(Data("originals/movie.webm"));
}

// Another WEBM medium: the movie with distinct bytes after it.
QByteArray OtherWebm(char fill, int extra = 4000) {
    return Webm() + QByteArray(extra, fill);
}

// Writes a file through one descriptor kept open, as a browser writes its entry.
class GrowingFile final {
public:
    explicit GrowingFile(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {}
    ~GrowingFile() { close(); }
    bool append(const QByteArray& bytes) {
        return fd_ >= 0 && ::write(fd_, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Long enough for the watch to have read a change (its reading waits for a short quiet).
void LetTheWatchRead() {
    QTest::qWait(1500);
}

// The program watching a source folder; stopped with a signal when the test asks.
class Watcher final {
public:
    Watcher(const QString& source, const QString& destination, const QStringList& more = {},
            int quietSecs = 60, const QByteArray& tmpdir = {}, bool namedTemporary = false) {
        ChildSetup setup;
        setup.arguments = QStringList{"--watch", source, destination} + more;
        setup.environment << QStringLiteral("TROVEGLEANER_WATCH_QUIET_SECS=%1").arg(quietSecs);
        if (!tmpdir.isEmpty()) setup.environment << QStringLiteral("TMPDIR=") + QFile::decodeName(tmpdir);
        setup.namedTemporary = namedTemporary;
        child_ = std::make_unique<Child>(setup);
    }
    QList<QByteArray> lines() const {
        QList<QByteArray> all = child_->outSoFar().split('\n');
        all.removeAll(QByteArray());
        return all;
    }
    QByteArray err() const { return child_->errSoFar(); }
    // Waits until the program takes its end signals between two copies (it blocks them to read them).
    bool handlesSignals() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(child_->pid()));
        const QString exe = QStringLiteral("/proc/%1/exe").arg(child_->pid());
        const QString program = QFileInfo(QStringLiteral(TROVEGLEANER_BINARY)).canonicalFilePath();
        for (int i = 0; i < 2000; ++i) {
            // The forked child holds the signals too until it runs the program: only the program's count.
            if (QFileInfo(exe).symLinkTarget() == program && status.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : status.readAll().split('\n')) {
                    if (line.startsWith("SigBlk:") &&
                        (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1u << (SIGTERM - 1))))
                        return true;
                }
                status.close();
            }
            QThread::msleep(5);
        }
        return false;
    }
    pid_t pid() const { return child_->pid(); }
    ChildResult stop(int signalNumber = SIGTERM) {
        ::kill(child_->pid(), signalNumber);
        return child_->wait();
    }

private:
    std::unique_ptr<Child> child_;
};

// The medium lines (type, size, name, source) of an output.
int MediumLines(const QList<QByteArray>& lines) {
    int count = 0;
    for (const QByteArray& line : lines)
        count += line.count('\t') == 3 ? 1 : 0;
    return count;
}

} // namespace

class WatchTest : public QObject {
    Q_OBJECT
private slots:
    // The interrupts take a third of this program's time, mostly waiting: CTest runs them as a test of
    // their own beside the rest (TROVEGLEANER_WATCH_PART "interrupts" or "rest"; unset, everything runs).
    void init() {
        const QByteArray part = qgetenv("TROVEGLEANER_WATCH_PART");
        const bool interrupts = qstrcmp(QTest::currentTestFunction(), "interruptAtAnyMoment") == 0;
        if ((part == "interrupts" && !interrupts) || (part == "rest" && interrupts))
            QSKIP("run by the other part");
    }

    // A Chromium entry written in pieces is saved once, when its end records are there; the same medium
    // cached again under another entry, and the entry renamed to "todelete_", are not saved again.
    void entryWrittenInPieces() {
        TestTree source, destination;
        const QString cache = source.folder("Cache_Data") + u'/';
        Watcher watch(cache, destination.root());
        const QByteArray body = OtherWebm('a');
        const QByteArray entry = ChromiumEntry("https://a.test/first.webm", body, OkHeaders(body.size()));
        {
            GrowingFile file(cache + EntryName(1));
            qsizetype written = 0;
            for (const qsizetype end : {qsizetype(100), entry.size() / 3, entry.size() - 30}) {
                QVERIFY(file.append(entry.mid(written, end - written)));
                written = end;
                LetTheWatchRead();
                QCOMPARE(Entries(destination.root()), QStringList{});
            }
            QVERIFY(file.append(entry.right(30)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()), QStringList{"first.webm"}, 10000);
        QCOMPARE(ReadAll(destination.root() + "first.webm"), body);

        // Dropped by the browser, then cached again by another page under another key.
        QVERIFY(QFile::rename(cache + EntryName(1), cache + "todelete_" + EntryName(1)));
        source.file("Cache_Data/" + EntryName(2),
                    ChromiumEntry("https://b.test/again.webm", body, OkHeaders(body.size())));
        const QByteArray second = OtherWebm('b');
        source.file("Cache_Data/" + EntryName(3),
                    ChromiumEntry("https://a.test/second.webm", second, OkHeaders(second.size())));
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()), (QStringList{"first.webm", "second.webm"}),
                                  10000);
        LetTheWatchRead();
        QCOMPARE(Entries(destination.root()), (QStringList{"first.webm", "second.webm"}));
        QCOMPARE(ReadAll(destination.root() + "second.webm"), second);

        const ChildResult result = watch.stop();
        QVERIFY2(result.exited(0), result.err.constData());
        QCOMPARE(MediumLines(result.lines()), 2);
        QCOMPARE(result.lines().last(), QByteArray("2 saved, 0 failed"));
    }

    // A sparse entry is saved once its ranges cover the medium, not while they grow.
    void sparseEntryGrows() {
        TestTree source, destination;
        const QByteArray body = OtherWebm('s', 20000);
        const QByteArray address = "https://v.test/sparse.webm";
        const Range r0{0, body.left(6000)}, r1{6000, body.mid(6000, 9000)}, r2{15000, body.mid(15000)};
        const QByteArray ranges = SparseRanges(address, {r0, r1, r2});
        const qsizetype afterFirst = SparseRanges(address, {r0}).size();
        const qsizetype afterSecond = SparseRanges(address, {r0, r1}).size();
        Watcher watch(source.root(), destination.root());
        source.file("0123456789abcdef_0", ChromiumEntry(address, {}, RangeHeaders(body.size())));
        GrowingFile file(source.root() + "0123456789abcdef_s");
        QVERIFY(file.append(ranges.left(afterFirst)));
        LetTheWatchRead();
        QCOMPARE(Entries(destination.root()), QStringList{});
        QVERIFY(file.append(ranges.mid(afterFirst, afterSecond - afterFirst)));
        LetTheWatchRead();
        QCOMPARE(Entries(destination.root()), QStringList{});
        // The last range, with the file still open, as the browser keeps it.
        QVERIFY(file.append(ranges.mid(afterSecond)));
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()), QStringList{"sparse.webm"}, 10000);
        QCOMPARE(ReadAll(destination.root() + "sparse.webm"), body);
        file.close();
        LetTheWatchRead();
        QCOMPARE(Entries(destination.root()), QStringList{"sparse.webm"});
        const ChildResult result = watch.stop(SIGINT);
        QVERIFY2(result.exited(0), result.err.constData());
        QCOMPARE(MediumLines(result.lines()), 1);
    }

    // Segments cached before and after their playlist make one medium, saved once when every piece is
    // there; the segments that came first are not saved on their own meanwhile.
    void segmentsAroundTheirPlaylist() {
        TestTree source, destination;
        constexpr int kQuietSecs = 2;
        Watcher watch(source.root(), destination.root(), {}, kQuietSecs);
        QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";
        QByteArray joined;
        QList<QByteArray> segments;
        for (int i = 0; i < 4; ++i) {
            segments << TsBytes(40, char('A' + i));
            joined += segments.last();
            playlist += "#EXTINF:1,\npart" + QByteArray::number(i) + ".ts\n";
        }
        playlist += "#EXT-X-ENDLIST\n";
        auto writeSegment = [&](int i) {
            const QByteArray address = "https://h.test/s/part" + QByteArray::number(i) + ".ts";
            source.file(EntryName(i + 1), ChromiumEntry(address, segments[i], OkHeaders(segments[i].size())));
        };
        writeSegment(0);
        writeSegment(1);
        QTest::qWait(500);
        source.file(EntryName(0),
                    ChromiumEntry("https://h.test/s/p.m3u8", playlist, OkHeaders(playlist.size())));
        LetTheWatchRead();
        writeSegment(2);
        // Longer than the quiet time: the first two segments joined by their numbers are not a medium now.
        QTest::qWait((kQuietSecs + 2) * 1000);
        QCOMPARE(Entries(destination.root()), QStringList{});
        writeSegment(3);
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()), QStringList{"p.ts"}, 10000);
        QCOMPARE(ReadAll(destination.root() + "p.ts"), joined);
        QTest::qWait((kQuietSecs + 2) * 1000);
        QCOMPARE(Entries(destination.root()), QStringList{"p.ts"});

        // Segments no playlist names are joined by their numbers, and saved once none came for the quiet
        // time.
        QByteArray numbered;
        for (int i = 0; i < 2; ++i) {
            const QByteArray body = TsBytes(30, char('a' + i));
            numbered += body;
            source.file(EntryName(10 + i),
                        ChromiumEntry("https://h.test/n/seg" + QByteArray::number(i) + ".ts", body,
                                      OkHeaders(body.size())));
        }
        LetTheWatchRead();
        QCOMPARE(Entries(destination.root()), QStringList{"p.ts"});
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()), (QStringList{"p.ts", "seg.ts"}), 15000);
        QCOMPARE(ReadAll(destination.root() + "seg.ts"), numbered);
        const ChildResult result = watch.stop(SIGHUP);
        QVERIFY2(result.exited(0), result.err.constData());
        QCOMPARE(MediumLines(result.lines()), 2);
    }

    // With --partial, a part unchanged for the quiet time is saved under its partial name (a name the user
    // took stays theirs); once the medium is whole it is saved and the part this run made is removed.
    void partialThenWhole() {
        TestTree source, destination;
        const QByteArray body = OtherWebm('p', 12000);
        const QByteArray address = "https://v.test/clip.webm";
        const Range r0{0, body.left(8000)}, r1{8000, body.mid(8000)};
        destination.file("clip (partial).webm", "the user's own file");
        source.file("0123456789abcdef_0", ChromiumEntry(address, {}, RangeHeaders(body.size())));
        source.file("0123456789abcdef_s", SparseRanges(address, {r0}));
        Watcher watch(source.root(), destination.root(), {"--partial", "--json"}, 1);
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()),
                                  (QStringList{"clip (partial) (2).webm", "clip (partial).webm"}), 10000);
        QCOMPARE(ReadAll(destination.root() + "clip (partial) (2).webm"), r0.data);
        source.file("0123456789abcdef_s", SparseRanges(address, {r0, r1}));
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()),
                                  (QStringList{"clip (partial).webm", "clip.webm"}), 10000);
        QCOMPARE(ReadAll(destination.root() + "clip.webm"), body);
        QCOMPARE(ReadAll(destination.root() + "clip (partial).webm"), QByteArray("the user's own file"));
        const ChildResult result = watch.stop();
        QVERIFY2(result.exited(0), result.err.constData());
        const QList<QByteArray> lines = result.lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains("\"extent\":\"partial\""), lines[0].constData());
        QVERIFY2(lines[1].contains("\"extent\":\"whole\""), lines[1].constData());
        QVERIFY2(result.err.contains("removed"), result.err.constData());
    }

    // The cache folder removed (the browser's cache cleared) and made again, and folders made later, are
    // watched: what is cached there afterwards is saved.
    void folderRemovedAndMadeAgain() {
        TestTree source, destination;
        const QString cache = source.folder("profile/Cache_Data") + u'/';
        Watcher watch(cache, destination.root());
        const QByteArray a = OtherWebm('1'), b = OtherWebm('2'), c = OtherWebm('3');
        source.file("profile/Cache_Data/" + EntryName(1),
                    ChromiumEntry("https://a.test/a.webm", a, OkHeaders(a.size())));
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()), QStringList{"a.webm"}, 10000);
        QVERIFY(QDir(source.root() + "profile").removeRecursively());
        LetTheWatchRead();
        source.file("profile/Cache_Data/" + EntryName(2),
                    ChromiumEntry("https://a.test/b.webm", b, OkHeaders(b.size())));
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()), (QStringList{"a.webm", "b.webm"}), 10000);
        source.file("profile/Cache_Data/index-dir/later/" + EntryName(3),
                    ChromiumEntry("https://a.test/c.webm", c, OkHeaders(c.size())));
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()), (QStringList{"a.webm", "b.webm", "c.webm"}),
                                  10000);
        QCOMPARE(ReadAll(destination.root() + "b.webm"), b);
        QCOMPARE(ReadAll(destination.root() + "c.webm"), c);
        const ChildResult result = watch.stop();
        QVERIFY2(result.exited(0), result.err.constData());
        QVERIFY2(result.err.contains("is gone"), result.err.constData());
    }

    // An interrupt at any moment, during the first walk or while a medium that just arrived is copied,
    // leaves only whole copies in the destination and nothing in the temporary folder; the count is printed.
    void interruptAtAnyMoment_data() {
        QTest::addColumn<bool>("arriving");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("starting") << false << -1;
        for (const int delay : {0, 15, 40, 100, 250})
            QTest::addRow("first walk, %d ms", delay) << false << delay;
        for (const int delay : {150, 300, 330, 360, 400, 500, 800})
            QTest::addRow("arriving, %d ms", delay) << true << delay;
    }
    void interruptAtAnyMoment() {
        QFETCH(bool, arriving);
        QFETCH(int, delayMs);
        TestTree source, destination, temporary;
        QList<QByteArray> media;
        for (int i = 0; i < 3; ++i)
            media << OtherWebm(char('k' + i), 16 << 20);
        auto cache = [&](int i) {
            const QByteArray name = "m" + QByteArray::number(i) + ".webm";
            source.file(EntryName(i),
                        ChromiumEntry("https://a.test/" + name, media[i], OkHeaders(media[i].size())));
        };
        if (!arriving) {
            for (int i = 0; i < media.size(); ++i)
                cache(i);
        }
        Watcher watch(source.root(), destination.root(), {}, 60, QFile::encodeName(temporary.root()), true);
        if (arriving) {
            LetTheWatchRead();
            for (int i = 0; i < media.size(); ++i)
                cache(i);
        }
        if (delayMs >= 0) {
            QVERIFY(watch.handlesSignals());
            QTest::qWait(delayMs);
        }
        const ChildResult result = watch.stop();
        // Before the program could set up its handling, the signal ends it as it would any program.
        QVERIFY2(result.exited(0) || (delayMs < 0 && result.killedBy(SIGTERM)), result.err.constData());
        const QStringList saved = Entries(destination.root());
        for (const QString& name : saved) {
            QVERIFY2(name.startsWith(u'm') && name.endsWith(".webm"), qPrintable(name));
            QCOMPARE(ReadAll(destination.root() + name), media[name.mid(1, 1).toInt()]);
        }
        QCOMPARE(Entries(temporary.root()), QStringList{});
        if (result.exited(0)) {
            QCOMPARE(MediumLines(result.lines()), saved.size());
            QCOMPARE(result.lines().last(), QByteArray::number(saved.size()) + " saved, 0 failed");
        }
    }

    // The window's watch: after a search, a medium cached later gets its analysed row once it is whole and
    // is copied into the copy page's folder; a medium left out by the criteria gets none; the check box
    // and a new search stop it.
    void windowAddsRowsForNewMedia() {
        TestTree source, destination;
        source.file(EntryName(1), ChromiumEntry("https://a.test/old.webm", Webm(), OkHeaders(Webm().size())));
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(source.root());
        h->cbAutoAnalyze->setChecked(true);
        h->cbWatch->setChecked(true);
        h->cbCopyNew->setChecked(true);
        h->cbFolders->setCurrentText(destination.root());
        h->cbSize->setChecked(true);
        h->eSize->setText("10");
        h.search();
        QCOMPARE(h.captions(), QStringList{EntryName(1)});

        const QByteArray body = OtherWebm('w');
        const QByteArray entry = ChromiumEntry("https://a.test/new.webm", body, OkHeaders(body.size()));
        {
            GrowingFile file(source.root() + EntryName(2));
            QVERIFY(file.append(entry.left(entry.size() / 2)));
            LetTheWatchRead();
            QCOMPARE(h.captions(), QStringList{EntryName(1)});
            QVERIFY(file.append(entry.mid(entry.size() / 2)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(h.captions(), (QStringList{EntryName(1), EntryName(2)}), 10000);
        QCOMPARE(h.column(5).last(), QString("WEBM"));
        QCOMPARE(h.column(1).last(), QString("new.webm"));
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()), QStringList{"new.webm"}, 10000);
        QCOMPARE(ReadAll(destination.root() + "new.webm"), body);
        QVERIFY2(h.status().contains("new.webm"), qPrintable(h.status()));

        // Smaller than the size criterion: no row, no copy.
        const QByteArray small = Webm().left(2000);
        source.file(EntryName(3), ChromiumEntry("https://a.test/small.webm", small, OkHeaders(small.size())));
        const QByteArray other = OtherWebm('x');
        source.file(EntryName(4), ChromiumEntry("https://a.test/other.webm", other, OkHeaders(other.size())));
        QTRY_COMPARE_WITH_TIMEOUT(h.captions().size(), 3, 10000);
        QCOMPARE(h.captions().last(), EntryName(4));

        // Unchecked, nothing is watched any more.
        h->cbWatch->setChecked(false);
        source.file(EntryName(5), ChromiumEntry("https://a.test/late.webm", OtherWebm('l'),
                                                OkHeaders(OtherWebm('l').size())));
        LetTheWatchRead();
        QCOMPARE(h.captions().size(), 3);
        QCOMPARE(Entries(destination.root()), (QStringList{"new.webm", "other.webm"}));
    }

    // Bad usage ends at once with status 2, nothing made.
    // Events the kernel's queue could not hold (the watch stopped while thousands of files arrive) are
    // said, and made up for by reading the folder again: the medium among the files is saved.
    void queueOverflowReadsAgain() {
        TestTree source, destination;
        const QString cache = source.folder("Cache_Data") + u'/';
        Watcher watch(cache, destination.root());
        QVERIFY(watch.handlesSignals());
        LetTheWatchRead();
        QCOMPARE(::kill(watch.pid(), SIGSTOP), 0);
        // Each file is two or three events; the queue holds fs.inotify.max_queued_events of them.
        const int queued =
            QString::fromLatin1(ReadAll("/proc/sys/fs/inotify/max_queued_events")).trimmed().toInt();
        QVERIFY(queued > 0);
        for (int i = 0; i < queued / 2 + 100; ++i)
            source.file(QStringLiteral("Cache_Data/f%1").arg(i), "x");
        const QByteArray body = OtherWebm('q');
        source.file("Cache_Data/" + EntryName(7),
                    ChromiumEntry("https://a.test/lost.webm", body, OkHeaders(body.size())));
        QCOMPARE(::kill(watch.pid(), SIGCONT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(Entries(destination.root()), QStringList{"lost.webm"}, 30000);
        QCOMPARE(ReadAll(destination.root() + "lost.webm"), body);
        QVERIFY2(watch.err().contains("overflowed"), watch.err().constData());
        const ChildResult result = watch.stop();
        QVERIFY2(result.exited(0), result.err.constData());
    }

    void badUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("no destination")
            << QStringList{"--watch", "<src>"} << QByteArray("--watch needs a source folder");
        QTest::newRow("no source folder")
            << QStringList{"--watch", "<src>/none", "<dst>"} << QByteArray("not a folder that can be opened");
        QTest::newRow("dry run") << QStringList{"--watch", "<src>", "<dst>", "--dry-run"}
                                 << QByteArray("--dry-run is only for --extract.");
        QTest::newRow("with --extract") << QStringList{"--watch", "<src>", "--extract", "<src>", "<dst>"}
                                        << QByteArray("cannot be given together");
        QTest::newRow("unknown type")
            << QStringList{"--watch", "<src>", "<dst>", "--types", "doc"} << QByteArray("unknown type");
        QTest::newRow("destination is a file") << QStringList{"--watch", "<src>", "<src>/file"}
                                               << QByteArray("cannot save into the destination folder");
    }
    void badUsage() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        TestTree source, destination;
        source.file("file", "x");
        arguments.replaceInStrings("<src>", source.root().chopped(1));
        arguments.replaceInStrings("<dst>", destination.root() + "made");
        ChildSetup setup;
        setup.arguments = arguments;
        const ChildResult result = RunChild(setup);
        QVERIFY2(result.exited(2), result.err.constData());
        QVERIFY2(result.err.contains(message), result.err.constData());
        QVERIFY(!QFile::exists(destination.root() + "made"));
    }
};

QTEST_MAIN(WatchTest)
#include "tst_watch.moc"
