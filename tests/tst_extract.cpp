#include "CacheFixtures.h"
#include "EntryBuilder.h"
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

// The built program's --extract, run as a script or a timer would run it: a fresh process with no window
// system in its environment (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM).
namespace {
using namespace CacheFixtures;
constexpr int kNewName = 1, kType = 5;

QString BrowserFolder(const QString& browser) {
    return Data(browser == "chromium" ? "chromium/Cache_Data" : "firefox/cache2");
}

// A medium the cache keeps in part: its name with --partial, its original, the bytes up to its first gap.
struct PartialMedium {
    const char* name;
    const char* original;
    int bytes;
};

struct Run {
    int status = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
    // The saved names of the per-medium lines (type, size, name, source), sorted.
    QStringList savedNames() const {
        QStringList names;
        for (const QString& line : lines()) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() == 4) names << fields.at(2);
        }
        names.sort();
        return names;
    }
};

// Runs the program with a clean environment: only a path, a home, the locale and the time zone.
Run Extract(const QStringList& arguments, const QString& asUser = {}) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("TZ"), qEnvironmentVariable("TZ", QStringLiteral("UTC")));
    QProcess process;
    process.setProcessEnvironment(env);
    QString program = QStringLiteral(TROVEGLEANER_BINARY);
    QStringList all = arguments;
    if (!asUser.isEmpty()) {
        // Drops to the unprivileged user, as root may write anywhere.
        all = QStringList{QStringLiteral("--reuid=") + asUser, QStringLiteral("--regid=") + asUser,
                          QStringLiteral("--clear-groups"), program} +
              arguments;
        program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    }
    process.start(program, all);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

int RegularFilesBelow(const QString& folder) {
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

QString Count(int saved, int failed, int skipped, bool dryRun = false) {
    return (dryRun ? QStringLiteral("%1 to save (dry run: nothing written)") : QStringLiteral("%1 saved"))
               .arg(saved) +
           QStringLiteral(", %1 failed, %2 skipped (not recognised or left out by the options)")
               .arg(failed)
               .arg(skipped);
}

// The names the window proposes for a folder: searched with the analysis on, unknown rows hidden.
QStringList WindowNames(const QString& folder) {
    FormHarness h;
    UnexpectedBoxCloser closer;
    h.setPath(folder);
    h->cbAutoAnalyze->setChecked(true);
    h->cbHideUnknown->setChecked(true);
    h->cbSubDirs->setChecked(true);
    h.search();
    QStringList names;
    for (int row = 0; row < h->lwFiles->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = h->lwFiles->topLevelItem(row);
        const QString proposed = item->text(kNewName);
        names << (proposed.isEmpty() ? item->text(0) : proposed);
    }
    names.sort();
    return names;
}

QByteArray Padded(const QByteArray& head, int size) {
    return head + QByteArray(size - head.size(), 'x');
}

} // namespace

class ExtractTest : public QObject {
    Q_OBJECT
private slots:
    // A whole real cache: every medium saved as its original under the window's name, one line each
    // with type and size, the count, status 0, nothing on standard error, the cache untouched.
    void wholeRealCache_data() {
        QTest::addColumn<QString>("browser");
        QTest::newRow("chromium") << "chromium";
        QTest::newRow("firefox") << "firefox";
    }
    void wholeRealCache() {
        QFETCH(QString, browser);
        const QString source = BrowserFolder(browser);
        const QMap<QString, QByteArray> before = Fingerprint(Data(browser));
        TestTree destination;
        const QString dest = destination.root() + "saved/new"; // created with its parent

        const Run run = Extract({"--extract", source, dest});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        const int media = int(std::size(kMedia));
        QCOMPARE(run.lines().size(), media + 1);
        QCOMPARE(run.lines().last(), Count(media, 0, RegularFilesBelow(source) - media));

        QStringList expected;
        for (const Medium& m : kMedia)
            expected << m.name;
        expected.sort();
        QCOMPARE(Entries(dest), expected);
        QCOMPARE(run.savedNames(), expected);
        QCOMPARE(WindowNames(source), expected);
        for (const Medium& m : kMedia) {
            const QByteArray original = ReadAll(Data("originals/") + m.original);
            QVERIFY2(ReadAll(dest + u'/' + m.name) == original, m.name);
            const QStringList line = run.lines().filter(u'\t' + QString(m.name) + u'\t');
            QCOMPARE(line.size(), 1);
            const QStringList fields = line.first().split(u'\t');
            QCOMPARE(fields.at(0), QString(m.type));
            QCOMPARE(fields.at(1), QString::number(original.size()));
            QVERIFY2(fields.at(3).startsWith(source + u'/') && QFileInfo(fields.at(3)).isFile(),
                     qPrintable(fields.at(3)));
        }
        QCOMPARE(Fingerprint(Data(browser)), before);
    }

    // Media the cache keeps only in part are left out and counted; with --partial they are saved under a
    // name that says so, holding the bytes up to their first gap. No other saved file is anything but a
    // whole original. So for what a killed Chromium leaves; what a killed Firefox leaves (a doomed file and
    // an entry, each the body's first 256 KiB and 8 bytes of the browser's, without records) is never
    // saved: not whole, and where the body ends is unknown, so no part of it either.
    void partialMedia_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QList<PartialMedium>>("parts");
        QTest::addColumn<int>("neverSaved");
        // Chromium: the start of a file, two ranges with a gap, a media element stopped early, a fetch left
        // during a slow answer. Firefox: only the first of the 4 KiB answers, the fetch left.
        const QList<PartialMedium> chromium{{"tone (partial).wav", "tone.wav", 2000},
                                            {"videoplayback (partial).mp4", "videoplayback.mp4", 2048},
                                            {"clip (partial).mp4", "clip.mp4", 12288},
                                            {"tagged-v1 (partial).mp3", "tagged-v1.mp3", 1000}};
        const QList<PartialMedium> firefox{{"tone (partial).flac", "tone.flac", 4096},
                                           {"clip (partial).mp4", "clip.mp4", 14336}};
        // Chromium killed while a <video> and a fetch() read slow answers: a sparse entry and a plain one.
        const QList<PartialMedium> chromiumKilled{{"clip (partial).mp4", "clip.mp4", 8192},
                                                  {"tone (partial).flac", "tone.flac", 10240}};
        for (const bool partial : {false, true}) {
            const char* how = partial ? "--partial" : "left out";
            QTest::addRow("chromium %s", how)
                << Data("chromium-played/Cache_Data") << partial << chromium << 0;
            QTest::addRow("firefox %s", how) << Data("firefox-played/cache2") << partial << firefox << 0;
            QTest::addRow("chromium killed %s", how)
                << Data("chromium-killed/Cache_Data") << partial << chromiumKilled << 0;
            QTest::addRow("firefox killed %s", how)
                << Data("firefox-killed/cache2") << partial << QList<PartialMedium>() << 2;
        }
    }
    void partialMedia() {
        QFETCH(QString, source);
        QFETCH(bool, partial);
        QFETCH(QList<PartialMedium>, parts);
        QFETCH(int, neverSaved);
        TestTree destination;
        QStringList arguments{"--extract", source, destination.root()};
        if (partial) arguments << "--partial";
        const Run run = Extract(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        // Those --partial would save are counted apart from those it never saves.
        const int leftOut = partial ? 0 : int(parts.size());
        QCOMPARE(
            run.lines().contains(
                QStringLiteral("%1 partial media left out (--partial saves their first part)").arg(leftOut)),
            leftOut > 0);
        QCOMPARE(
            run.lines().contains(QStringLiteral("%1 partial media left out (their start is missing, or where "
                                                "their bytes end is not known: no part of them is saved)")
                                     .arg(neverSaved)),
            neverSaved > 0);
        QCOMPARE(run.savedNames().size(), Entries(destination.root()).size());
        for (const PartialMedium& p : parts) {
            const QString saved = destination.root() + p.name;
            QCOMPARE(QFileInfo::exists(saved), partial);
            if (partial) QCOMPARE(ReadAll(saved), ReadAll(Data("originals/") + p.original).left(p.bytes));
        }
        QSet<QByteArray> originals;
        for (const QString& name : Entries(Data("originals")))
            originals.insert(ReadAll(Data("originals/") + name));
        for (const QString& name : Entries(destination.root())) {
            if (!name.contains("(partial)"))
                QVERIFY2(originals.contains(ReadAll(destination.root() + name)), qPrintable(name));
        }
    }

    // What each browser kept of media a page played (Chromium's sparse entries, Firefox's 206 answers,
    // encoded bodies): every whole medium saved once under its name, byte for byte; a second run finds them
    // all in the destination and saves nothing.
    void playedCacheTwice_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("identical");
        // Both played and fetched encoded (or, in Chromium, played whole from pieces): saved once. Firefox
        // keeps no fetch() with a closed range, so no low-rate.mp3.
        QTest::newRow("chromium") << Data("chromium-played/Cache_Data") << QStringList{"low-rate.mp3"} << 4;
        QTest::newRow("firefox") << Data("firefox-played/cache2") << QStringList() << 3;
    }
    void playedCacheTwice() {
        QFETCH(QString, source);
        QFETCH(QStringList, extra);
        QFETCH(int, identical);
        TestTree destination;
        const Run first = Extract({"--extract", source, destination.root()});
        QCOMPARE(first.err, QString());
        QCOMPARE(first.status, 0);
        QMap<QString, QString> expected{{"Test Tones - Sine 440.mp3", "tagged-v2.mp3"},
                                        {"clip.flv", "clip.flv"},
                                        {"clip.mp4", "clip.mp4"},
                                        {"movie.webm", "movie.webm"},
                                        {"tone.aac", "tone.aac"},
                                        {"tone.flac", "tone.flac"},
                                        {"tone.m4a", "tone.m4a"},
                                        {"tone.ogg", "tone.ogg"}};
        for (const QString& name : extra)
            expected.insert(name, name);
        QCOMPARE(first.savedNames(), expected.keys());
        QCOMPARE(Entries(destination.root()), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(ReadAll(destination.root() + it.key()) == ReadAll(Data("originals/") + it.value()),
                     qPrintable(it.key()));
        QVERIFY(first.lines().contains(
            QStringLiteral(
                "0 already in the destination, %1 the same as a medium saved above (not saved again)")
                .arg(identical)));

        const QMap<QString, QByteArray> saved = Fingerprint(destination.root());
        const Run second = Extract({"--extract", source, destination.root()});
        QCOMPARE(second.status, 0);
        QCOMPARE(second.savedNames(), QStringList());
        QVERIFY(second.lines().contains(
            QStringLiteral(
                "%1 already in the destination, 0 the same as a medium saved above (not saved again)")
                .arg(expected.size() + identical)));
        QCOMPARE(Fingerprint(destination.root()), saved);
    }

    // Names where the search and the analysis both take part: a file called "*.mp3" is named from its
    // tags even when its content is another type, a tag name equal to the file's own counts as none.
    void namesAsTheWindowProposes() {
        const QByteArray id3v1 = Mp3Bytes("A", "B").right(128);
        TestTree source;
        source.file("ogg with a tag.mp3", Padded("OggS", 200) + id3v1);
        source.file("plain.mp3", Mp3Bytes());
        source.file("x.bin", Mp3Bytes("Artist", "Title"));
        QByteArray other = Mp3Bytes("Artist", "Title");
        other[100] = 1; // the same tag, another medium
        source.file("Artist - Title.mp3", other);
        source.file("clip", Padded("FLV\x01", 50));
        source.file("sub/page.html", "<html>");
        TestTree destination;
        const Run run = Extract({"--extract", source.root(), destination.root()});
        QCOMPARE(run.status, 0);
        const QStringList window = WindowNames(source.root());
        QStringList saved = run.savedNames();
        saved.replaceInStrings(" (2)", "");
        saved.sort();
        QCOMPARE(saved, window);
        QCOMPARE(window, (QStringList{"A - B.mp3", "Artist - Title.mp3", "Artist - Title.mp3", "clip.flv",
                                      "plain.mp3"}));
    }

    // The filters narrow what is saved as the window's criteria narrow the search.
    void filters_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("saved");
        const QStringList all{"Artist - Title.mp3", "a.flv", "b.flv", "d.ogg", "f.flac"};
        QTest::newRow("none") << QStringList{} << all;
        QTest::newRow("one type") << QStringList{"--types", "flv"} << QStringList{"a.flv", "b.flv"};
        QTest::newRow("types in any case, with blanks")
            << QStringList{"--types", "MP3, Flac"} << QStringList{"Artist - Title.mp3", "f.flac"};
        QTest::newRow("min size: 2 KB is at least 2048 bytes")
            << QStringList{"--min-size", "2"} << QStringList{"b.flv", "f.flac"};
        QTest::newRow("min size 0") << QStringList{"--min-size", "0"} << all;
        QTest::newRow("newer than a minute, inclusive")
            << QStringList{"--newer-than", "2024-06-01 12:00"}
            << QStringList{"Artist - Title.mp3", "b.flv", "f.flac"};
        QTest::newRow("newer than a day")
            << QStringList{"--newer-than", "2024-06-02"} << QStringList{"Artist - Title.mp3", "f.flac"};
        QTest::newRow("nothing that new") << QStringList{"--newer-than", "2030-01-01"} << QStringList{};
        QTest::newRow("all together")
            << QStringList{"--types", "flv,flac", "--min-size", "2", "--newer-than", "2024-06-01 11:00"}
            << QStringList{"b.flv", "f.flac"};
    }
    void filters() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, saved);
        TestTree source;
        source.file("a.bin", Padded("FLV\x01", 2047));
        source.file("b.bin", Padded("FLV\x01", 2048));
        source.file("c.bin", Mp3Bytes("Artist", "Title"));
        source.file("d.bin", Padded("OggS", 100));
        source.file("e.txt", "not a medium");
        source.file("sub/f.bin", Padded("fLaC", 5000));
        source.setModified("a.bin", QDateTime(QDate(2024, 6, 1), QTime(11, 59)));
        source.setModified("b.bin", QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
        source.setModified("c.bin", QDateTime(QDate(2024, 6, 2), QTime(0, 0)));
        source.setModified("d.bin", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        source.setModified("e.txt", QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        source.setModified("sub/f.bin", QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        TestTree destination;

        const Run run = Extract(QStringList{"--extract", source.root(), destination.root()} + options);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.savedNames(), saved);
        QCOMPARE(Entries(destination.root()), saved);
        QCOMPARE(run.lines().last(), Count(int(saved.size()), 0, 6 - int(saved.size())));
    }

    // Names taken in the destination get numbered names; no file is replaced. A medium found twice is
    // saved once, the other counted. A dry run lists the same names and writes nothing.
    void takenNamesAndDryRun_data() {
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("saving") << false;
        QTest::newRow("dry run") << true;
    }
    void takenNamesAndDryRun() {
        QFETCH(bool, dryRun);
        // Both real caches through links: each medium is found twice and proposes the same name twice.
        TestTree source;
        // Copies, not links: --extract does not follow links out of its source.
        QCOMPARE(QProcess::execute("cp", {"-r", BrowserFolder("chromium"), source.root() + "chromium"}), 0);
        QCOMPARE(QProcess::execute("cp", {"-r", BrowserFolder("firefox"), source.root() + "firefox"}), 0);
        TestTree destination;
        destination.file("tone.ogg", "mine");
        destination.file("tone (2).ogg", "mine too");
        destination.folder("movie.webm");
        destination.file("README", "other");
        const QMap<QString, QByteArray> before = Fingerprint(destination.root());

        QStringList arguments{"--extract", source.root(), destination.root()};
        if (dryRun) arguments << "--dry-run";
        const Run run = Extract(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        const int media = int(std::size(kMedia));
        // Each medium once: the taken names are passed over.
        QMap<QString, QString> copies;
        QStringList expected;
        for (const Medium& m : kMedia) {
            const QString name = m.name;
            const qsizetype dot = name.lastIndexOf(u'.');
            const auto numbered = [&](int n) {
                return QString(name.left(dot) + QStringLiteral(" (%1)").arg(n) + name.mid(dot));
            };
            copies[name] = name == "tone.ogg" ? numbered(3) : name == "movie.webm" ? numbered(2) : name;
            expected += copies[name];
        }
        expected.sort();
        QCOMPARE(run.savedNames(), expected);
        const int others = RegularFilesBelow(BrowserFolder("chromium")) +
                           RegularFilesBelow(BrowserFolder("firefox")) - 2 * media;
        QCOMPARE(run.lines().last(), Count(media, 0, others, dryRun));
        QVERIFY(run.lines().contains(
            QStringLiteral(
                "0 already in the destination, %1 the same as a medium saved above (not saved again)")
                .arg(media)));

        if (dryRun) {
            QCOMPARE(Fingerprint(destination.root()), before);
            QCOMPARE(Entries(destination.root()).size(), 4);
            return;
        }
        // The old files are as they were; both copies of a medium are its original.
        const QMap<QString, QByteArray> after = Fingerprint(destination.root());
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        for (const Medium& m : kMedia) {
            const QString copy = copies.value(m.name);
            QVERIFY2(ReadAll(destination.root() + copy) == ReadAll(Data("originals/") + m.original),
                     qPrintable(copy));
        }
        QCOMPARE(Entries(destination.root()).size(), 4 + media);
    }

    // A name a partial medium gets is fitted with its " (partial)" mark and room for a number: at 255
    // bytes of address name the real run saves each under the very name its dry run printed, exit 0.
    void partialNamesAtTheLimit() {
        TestTree source;
        const QByteArray ogg = ReadAll(Data("originals/tone.ogg"));
        const QByteArray address = "http://127.0.0.1/" + QByteArray(251, 'n') + ".ogg";
        for (const int cut : {2000, 3000}) {
            const QByteArray headers =
                QByteArrayLiteral("HTTP/1.1 206 Partial Content\0Content-Range: bytes 0-") +
                QByteArray::number(cut - 1) + '/' + QByteArray::number(ogg.size()) + '\0';
            source.file(QStringLiteral("000000000000000%1_0").arg(cut / 1000),
                        EntryBuilder::ChromiumEntry(address, ogg.left(cut), headers));
        }
        TestTree destination;
        const Run dry = Extract({"--extract", source.root(), destination.root(), "--partial", "--dry-run"});
        const Run real = Extract({"--extract", source.root(), destination.root(), "--partial"});
        QCOMPARE(real.err, QString());
        QCOMPARE(dry.status, 0);
        QCOMPARE(real.status, 0);
        QCOMPARE(real.savedNames(), dry.savedNames());
        QCOMPARE(Entries(destination.root()), real.savedNames());
        QCOMPARE(real.savedNames().size(), 2);
        for (const QString& name : real.savedNames()) {
            QVERIFY2(name.startsWith(QString(200, u'n')) && name.contains(QStringLiteral(" (partial)")) &&
                         name.endsWith(QStringLiteral(".ogg")) && QFile::encodeName(name).size() <= 255,
                     qPrintable(name));
        }
    }

    // Links are followed while they lead inside the source; one that leads out (to a folder or a file) is
    // skipped and counted, and so are none of the user's own files copied through it. The window follows
    // them all (tst_hostile_folders).
    void linksOutOfTheSource() {
        TestTree source;
        TestTree outside;
        TestTree destination;
        const QByteArray ogg = ReadAll(Data("originals/tone.ogg"));
        const QByteArray flac = ReadAll(Data("originals/tone.flac"));
        source.file("cache/inside.ogg", ogg);
        outside.file("far.flac", flac);
        outside.file("folder/inner.flac", flac + "x");
        source.symlink(source.root() + "cache", "again"); // inside: the same folder, walked once
        source.symlink(source.root() + "cache/inside.ogg", "same.ogg"); // inside: the same medium
        source.symlink(outside.root() + "far.flac", "out.flac");
        source.symlink(outside.root() + "folder", "outdir");
        source.symlink("/", "root");
        source.symlink(source.root() + "missing", "dangling");
        source.symlink(source.root() + "cache/../..", "parent");
        const Run run = Extract({"--extract", source.root(), destination.root()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        // The medium and the link to it inside are one medium; which of the two the walk meets first
        // names it.
        const QStringList saved = run.savedNames();
        QVERIFY2(saved == QStringList{"inside.ogg"} || saved == QStringList{"same.ogg"}, qPrintable(run.out));
        QVERIFY2(run.lines().contains(QStringLiteral("4 links leading out of the source not followed")),
                 qPrintable(run.out));
        QCOMPARE(Entries(destination.root()), saved);
        QCOMPARE(ReadAll(destination.root() + saved.first()), ogg);
    }

    // A destination inside the source is never walked: a second run finds the medium already saved there
    // and saves nothing, neither the medium again nor the copies of the first run.
    void destinationInsideTheSource() {
        TestTree source;
        source.file("a.bin", Padded("FLV\x01", 100));
        const QString dest = source.root() + "saved";
        QCOMPARE(Extract({"--extract", source.root(), dest}).status, 0);
        const Run again = Extract({"--extract", source.root(), dest});
        QCOMPARE(again.status, 0);
        QCOMPARE(again.savedNames(), QStringList());
        QCOMPARE(again.lines().last(), Count(0, 0, 0));
        QVERIFY(again.lines().contains(QStringLiteral(
            "1 already in the destination, 0 the same as a medium saved above (not saved again)")));
        QCOMPARE(Entries(dest), QStringList{"a.flv"});
    }

    // A dry run into a destination that does not exist yet creates nothing.
    void dryRunCreatesNoDestination() {
        TestTree destination;
        const QString dest = destination.root() + "later";
        const Run run = Extract({"--extract", BrowserFolder("firefox"), dest, "--dry-run"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.savedNames().size(), int(std::size(kMedia)));
        QVERIFY(!QFileInfo::exists(dest));
    }

    // With --tag, an MP3 copy gets artist and title from the name it was proposed (not the number a
    // taken name adds); other copies stay the originals.
    void tagsFromNames() {
        TestTree destination;
        destination.file("low-rate.mp3", "taken");
        const Run run = Extract({"--extract", BrowserFolder("chromium"), destination.root(), "--tag"});
        QCOMPARE(run.status, 0);
        const QByteArray original = ReadAll(Data("originals/low-rate.mp3"));
        const QByteArray copy = ReadAll(destination.root() + "low-rate (2).mp3");
        // The audio stays; an ID3v2 tag in front names the same piece as the ID3v1 tag at the end.
        QCOMPARE(Mp3Audio(copy), Mp3Audio(original));
        QVERIFY(Id3v2TagSize(copy) > 0);
        QVERIFY(copy.right(128).startsWith("TAG"));
        // "low-rate" splits at its "-" as on the copy page; the title is "rate", not "rate (2)".
        QCOMPARE(copy.right(128).mid(3, 30), QByteArray("rate").leftJustified(30, '\0'));
        QCOMPARE(copy.right(128).mid(33, 30), QByteArray("low").leftJustified(30, '\0'));
        const QByteArray tagged = ReadAll(destination.root() + "Test Tones - Sine 440.mp3");
        QCOMPARE(tagged.right(128).mid(3, 30), QByteArray("Sine 440").leftJustified(30, '\0'));
        QCOMPARE(tagged.right(128).mid(33, 30), QByteArray("Test Tones").leftJustified(30, '\0'));
        QCOMPARE(ReadAll(destination.root() + "movie.webm"), ReadAll(Data("originals/movie.webm")));
        QCOMPARE(ReadAll(destination.root() + "low-rate.mp3"), QByteArray("taken"));
    }

    // Bad usage: status 2, a clear message, nothing saved and no destination made.
    void badUsage_data() {
        QTest::addColumn<QStringList>(
            "arguments"); // <src>: a real cache, <dest>: a fresh path, <file>: a file
        QTest::addColumn<QString>("message");
        QTest::newRow("missing source") << QStringList{"--extract", "<tmp>/gone", "<dest>"}
                                        << "trovegleaner: not a folder that can be opened: <tmp>/gone";
        QTest::newRow("source is a file") << QStringList{"--extract", "<file>", "<dest>"}
                                          << "trovegleaner: not a folder that can be opened: <file>";
        QTest::newRow("no destination")
            << QStringList{"--extract", "<src>"}
            << "trovegleaner: --extract needs a source folder and one destination folder.";
        QTest::newRow("two destinations")
            << QStringList{"--extract", "<src>", "<dest>", "<dest>2"}
            << "trovegleaner: --extract needs a source folder and one destination folder.";
        QTest::newRow("destination is a file")
            << QStringList{"--extract", "<src>", "<file>"}
            << "trovegleaner: cannot save into the destination folder <file>: Not a directory";
        QTest::newRow("destination under a file")
            << QStringList{"--extract", "<src>", "<file>/sub"}
            << "trovegleaner: cannot save into the destination folder <file>/sub: Not a directory";
        QTest::newRow("destination is the source")
            << QStringList{"--extract", "<src>", "<src>/."}
            << "trovegleaner: the destination is the source folder: <src>";
        QTest::newRow("dry run into a file") << QStringList{"--extract", "<src>", "<file>", "--dry-run"}
                                             << "trovegleaner: the destination is not a folder: <file>";
        QTest::newRow("unknown type") << QStringList{"--extract", "<src>", "<dest>", "--types", "mp3,jpeg"}
                                      << "trovegleaner: unknown type \"jpeg\" in --types; the types are flv, "
                                         "mp3, swf, exe, wmv, m4a, mp4, webm, mkv, ogg, flac, wav, aac, ts.";
        QTest::newRow("negative size")
            << QStringList{"--extract", "<src>", "<dest>", "--min-size", "-1"}
            << "trovegleaner: --min-size needs a whole number of kilobytes, not \"-1\".";
        QTest::newRow("size with a unit")
            << QStringList{"--extract", "<src>", "<dest>", "--min-size", "5MB"}
            << "trovegleaner: --min-size needs a whole number of kilobytes, not \"5MB\".";
        QTest::newRow("bad time")
            << QStringList{"--extract", "<src>", "<dest>", "--newer-than", "2024-13-01"}
            << "trovegleaner: --newer-than needs \"YYYY-MM-DD\" or \"YYYY-MM-DD HH:MM\", "
               "not \"2024-13-01\".";
        QTest::newRow("filter without --extract")
            << QStringList{"<src>", "--dry-run"} << "trovegleaner: --dry-run is only for --extract.";
    }
    void badUsage() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TestTree tree;
        const QString file = tree.file("file", "x");
        const QString dest = tree.root() + "dest";
        auto expand = [&](QString text) {
            return text.replace("<src>", BrowserFolder("chromium"))
                .replace("<dest>", dest)
                .replace("<file>", file)
                .replace("<tmp>", tree.root().chopped(1));
        };
        for (QString& argument : arguments)
            argument = expand(argument);
        const Run run = Extract(arguments);
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err.section(u'\n', 0, 0), expand(message));
        QCOMPARE(Entries(tree.root()), QStringList{"file"});
    }

    // Without privileges: a destination the user may not write into is bad usage; a cache entry the
    // user may not read is named with its reason, the rest is saved, and the status is 1.
    void unprivilegedUser() {
        if (::geteuid() != 0) QSKIP("needs root to drop to another user");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) QSKIP("setpriv is missing");
        QTemporaryDir base(QStringLiteral("/tmp/tg-extract-XXXXXX"));
        QVERIFY(base.isValid());
        const QString source = base.path() + "/cache";
        const QString closed = base.path() + "/closed";
        const QString open = base.path() + "/open";
        QVERIFY(QDir().mkpath(source) && QDir().mkpath(closed) && QDir().mkpath(open));
        QDirIterator it(BrowserFolder("firefox") + "/entries", QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY(QFile::copy(path, source + u'/' + QFileInfo(path).fileName()));
            QFile::setPermissions(source + u'/' + QFileInfo(path).fileName(),
                                  QFile::ReadOwner | QFile::ReadOther);
        }
        // The entry of movie.webm, unreadable for others.
        QString locked;
        for (const QString& name : QDir(source).entryList(QDir::Files)) {
            if (ReadAll(source + u'/' + name).startsWith(ReadAll(Data("originals/movie.webm")).left(64)))
                locked = source + u'/' + name;
        }
        QVERIFY(!locked.isEmpty());
        for (const auto& [path, mode] :
             {std::pair{base.path(), 0755}, std::pair{source, 0755}, std::pair{closed, 0755},
              std::pair{open, 0777}, std::pair{locked, 0600}})
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

        const Run refused = Extract({"--extract", source, closed}, "65534");
        QCOMPARE(refused.status, 2);
        QCOMPARE(refused.err,
                 "trovegleaner: cannot save into the destination folder " + closed + ": Permission denied\n");
        QCOMPARE(Entries(closed), QStringList{});

        const Run partly = Extract({"--extract", source, open}, "65534");
        QCOMPARE(partly.status, 1);
        QCOMPARE(partly.err, QString("trovegleaner: " + locked + ": cannot read: Permission denied\n"));
        const int media = int(std::size(kMedia));
        QCOMPARE(partly.savedNames().size(), media - 1);
        QVERIFY(!partly.savedNames().contains("movie.webm"));
        QCOMPARE(partly.lines().last(),
                 Count(media - 1, 1, QDir(source).entryList(QDir::Files).size() - media));
        QCOMPARE(Entries(open), partly.savedNames());
    }
};

QTEST_MAIN(ExtractTest)
#include "tst_extract.moc"
