#include "CacheFixtures.h"
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "media/AssembledMedia.h"
#include "analysis/EntryProbe.h"
#include "base/FileNameCodec.h"
#include "core/MessageBox.h"
#include "search/IdenticalRows.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A search reads each cache entry of a folder once, on several threads, for the stream grouping, the
// row's stat and the type analysis; what it finds must be what one reader per file finds, and the window
// must show the same rows as an analysis made after the search.
namespace {
using namespace CacheFixtures;
constexpr int kNewName = 1, kSize = 4, kType = 5;

const char* const kEntryFolders[] = {
    "chromium/Cache_Data/",          "chromium-played/Cache_Data/",    "chromium-streams/Cache_Data/",
    "chromium-killed/Cache_Data/",   "firefox/cache2/entries/",        "firefox-played/cache2/entries/",
    "firefox-streams/cache2/entries/", "firefox-killed/cache2/entries/",
};

class OpenFolder {
public:
    explicit OpenFolder(const QString& path)
        : fd_(::open(FileNameCodec::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

std::vector<QByteArray> NamesIn(const QString& folder) {
    std::vector<QByteArray> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        names.push_back(FileNameCodec::encode(name));
    return names;
}

struct Cells {
    QStringList texts;
    QStringList tips;
};
Cells RowCells(QTreeWidgetItem* row) {
    Cells cells;
    for (int column = 0; column < row->columnCount(); ++column) {
        cells.texts << row->text(column);
        cells.tips << row->toolTip(column);
    }
    return cells;
}

} // namespace

class EntryProbeTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        AssembledMedia::clear();
        MessageBox::clearShown();
    }
    void cleanup() { SetEntryProbeThreads(0); }

    // Whatever the number of threads, each probed entry says what a reader opened on its path alone says:
    // its stat, what the stream grouping needs, and the type analysis with the tag's and the typed names
    // and the print that tells identical media apart. Segments of streams are left to their rows.
    void probesReadAsOneReaderEach_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("threads");
        for (const char* folder : kEntryFolders) {
            for (const int threads : {1, 3})
                QTest::addRow("%s %d", folder, threads) << Data(folder) << threads;
        }
    }
    void probesReadAsOneReaderEach() {
        QFETCH(QString, folder);
        QFETCH(int, threads);
        SetEntryProbeThreads(threads);
        const std::vector<QByteArray> names = NamesIn(folder);
        QVERIFY(!names.empty());
        const std::vector<char> analyse(names.size(), 1);
        const OpenFolder open(folder);
        QVERIFY(open.fd() >= 0);
        const std::vector<ProbedEntry> probes = ProbeFolderEntries(open.fd(), folder, names, analyse);
        QCOMPARE(probes.size(), names.size());
        int typed = 0;
        int segments = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            const QString path = folder + FileNameCodec::decode(names[i]);
            const ProbedEntry& probe = probes[i];
            const ContentReader reader(path);
            QCOMPARE(probe.opened, reader.isOpen());
            QCOMPARE(probe.stat.size, QFileInfo(path).size());
            const StreamAssembly::EntryFacts facts = StreamAssembly::FactsOf(path, reader);
            QCOMPARE(probe.facts.path, path);
            QCOMPARE(probe.facts.address, facts.address);
            QCOMPARE(probe.facts.kind, facts.kind);
            QCOMPARE(probe.facts.layout.pieces, facts.layout.pieces);
            QCOMPARE(probe.facts.layout.prefixSize(), facts.layout.prefixSize());
            QCOMPARE(probe.facts.layout.whole(), facts.layout.whole());
            using Kind = StreamAssembly::EntryFacts::Kind;
            const bool segment = facts.kind == Kind::Transport || facts.kind == Kind::Fragment || facts.kind == Kind::Init;
            QCOMPARE(probe.analysed, probe.opened && !segment);
            segments += segment;
            if (!probe.analysed) continue;
            const ContentAnalysis expected = AnalyseContent(reader, path);
            const ContentAnalysis& got = probe.analysis;
            QCOMPARE(got.content.type, expected.content.type);
            QCOMPARE(got.content.address, expected.content.address);
            QCOMPARE(got.content.size, expected.content.size);
            QCOMPARE(got.content.whole, expected.content.whole);
            QCOMPARE(got.failure, expected.failure);
            QCOMPARE(got.tagName, expected.tagName);
            QCOMPARE(got.typedName, expected.typedName);
            QCOMPARE(got.print, expected.print);
            typed += !got.content.type.isEmpty();
        }
        QVERIFY2(typed > 0, "no medium recognised in the folder");
        if (folder.contains("streams")) QVERIFY(segments > 0);
    }

    // An entry the search leaves out by its date or size is read for its facts and stat only.
    void analysisOnlyForListedRows_data() {
        QTest::addColumn<qint64>("notBeforeSecs");
        QTest::addColumn<qint64>("minimumSize");
        QTest::addColumn<QStringList>("analysed");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QTest::newRow("all") << std::numeric_limits<qint64>::min() << qint64(0) << QStringList{"00000000000000b1_0", "00000000000000b2_0"};
        QTest::newRow("newer only") << now - 3600 << qint64(0) << QStringList{"00000000000000b2_0"};
        QTest::newRow("large only") << std::numeric_limits<qint64>::min() << qint64(1000) << QStringList{"00000000000000b1_0"};
        QTest::newRow("none") << now + 3600 << qint64(0) << QStringList{};
    }
    void analysisOnlyForListedRows() {
        QFETCH(qint64, notBeforeSecs);
        QFETCH(qint64, minimumSize);
        QFETCH(QStringList, analysed);
        TestTree tree;
        tree.file("00000000000000b1_0", QByteArray("OggS") + QByteArray(2000, 'x'));
        tree.setModified("00000000000000b1_0", QDateTime::currentDateTime().addDays(-2));
        tree.file("00000000000000b2_0", QByteArray("OggS") + QByteArray(10, 'x'));
        const std::vector<QByteArray> names{"00000000000000b1_0", "00000000000000b2_0"};
        const OpenFolder open(tree.root());
        const std::vector<ProbedEntry> probes = ProbeFolderEntries(open.fd(), tree.root(), names,
                                                                   std::vector<char>(names.size(), 1), {},
                                                                   {notBeforeSecs, minimumSize});
        QStringList got;
        for (size_t i = 0; i < names.size(); ++i) {
            QVERIFY(probes[i].opened);
            if (!probes[i].analysed) continue;
            QCOMPARE(probes[i].analysis.content.type, QString("OGG"));
            got << names[i];
        }
        QCOMPARE(got, analysed);
    }

    // An entry whose analysis is not asked for is read for its facts only.
    void analysisOnlyWhereAsked() {
        const QString folder = Data("chromium-played/Cache_Data/");
        const std::vector<QByteArray> names = NamesIn(folder);
        std::vector<char> analyse(names.size(), 0);
        analyse[0] = 1;
        const OpenFolder open(folder);
        const std::vector<ProbedEntry> probes = ProbeFolderEntries(open.fd(), folder, names, analyse);
        QVERIFY(probes[0].analysed);
        for (size_t i = 1; i < probes.size(); ++i) {
            QVERIFY(probes[i].opened);
            QVERIFY(!probes[i].analysed);
            QVERIFY(probes[i].analysis.content.type.isEmpty());
        }
    }

    // What is no regular file (a folder or a pipe under an entry's name) or is gone is left unopened, and
    // a pipe is never waited for.
    void noFileIsLeftUnopened() {
        TestTree tree;
        tree.file("00000000000000a1_0", "plain bytes");
        tree.folder("00000000000000a2_0");
        const QString fifo = tree.root() + "00000000000000a3_0";
        QCOMPARE(::mkfifo(FileNameCodec::encode(fifo).constData(), 0600), 0);
        const std::vector<QByteArray> names{"00000000000000a1_0", "00000000000000a2_0", "00000000000000a3_0",
                                            "00000000000000a4_0"};
        const OpenFolder open(tree.root());
        const std::vector<ProbedEntry> probes =
            ProbeFolderEntries(open.fd(), tree.root(), names, std::vector<char>(names.size(), 1));
        QVERIFY(probes[0].opened);
        QCOMPARE(probes[0].stat.size, qint64(11));
        QVERIFY(probes[0].analysis.content.type.isEmpty());
        QVERIFY(probes[0].analysis.failure.isEmpty());
        for (size_t i = 1; i < names.size(); ++i)
            QVERIFY2(!probes[i].opened, names[i].constData());
    }

    // "Стоп" during the reading: the calling thread stops at once, the others after the entry they read,
    // and the entries nobody read are left unopened.
    void stopsWhenToldTo_data() {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("allowed"); // entries the caller's keepGoing lets through
        QTest::newRow("one thread, ten entries") << 1 << 10;
        QTest::newRow("one thread, none") << 1 << 0;
        QTest::newRow("two threads, none") << 2 << 0;
    }
    void stopsWhenToldTo() {
        QFETCH(int, threads);
        QFETCH(int, allowed);
        SetEntryProbeThreads(threads);
        TestTree tree;
        std::vector<QByteArray> names;
        for (int i = 0; i < 3000; ++i) { // enough that a helper cannot read them all before the caller stops it
            const QString name = QStringLiteral("%1_0").arg(i, 16, 16, QLatin1Char('0'));
            tree.file(name, "x");
            names.push_back(name.toLatin1());
        }
        int asked = 0;
        const OpenFolder open(tree.root());
        const std::vector<ProbedEntry> probes = ProbeFolderEntries(
            open.fd(), tree.root(), names, std::vector<char>(names.size(), 0), [&] { return asked++ < allowed; });
        QCOMPARE(probes.size(), names.size());
        const auto opened = std::count_if(probes.begin(), probes.end(), [](const ProbedEntry& p) { return p.opened; });
        QCOMPARE(asked, allowed + 1);
        if (threads == 1) {
            QCOMPARE(int(opened), allowed);
            for (int i = 0; i < allowed; ++i)
                QVERIFY(probes[size_t(i)].opened);
        } else {
            QVERIFY(opened < qsizetype(names.size()));
        }
    }

    // The window's search with the analysis on shows exactly what a search without it followed by
    // "Анализировать тип" on every row shows: types, names, sizes, addresses and pieces in the tooltips,
    // parts kept and repeated media.
    void searchAnalysisEqualsAnalysisAfter_data() {
        QTest::addColumn<QString>("folder");
        for (const char* folder : kEntryFolders)
            QTest::newRow(folder) << Data(folder);
    }
    void searchAnalysisEqualsAnalysisAfter() {
        QFETCH(QString, folder);
        UnexpectedBoxCloser closer;
        FormHarness during;
        during.setPath(folder);
        during->cbAutoAnalyze->setChecked(true);
        during->cbHideUnknown->setChecked(false);
        during.search();

        FormHarness after;
        after.setPath(folder);
        after->cbAutoAnalyze->setChecked(false);
        after->cbHideUnknown->setChecked(false);
        after.search();
        after->lwFiles->selectAll();
        after->miTypeAnalyze->trigger();

        QTreeWidget* a = during->lwFiles;
        QTreeWidget* b = after->lwFiles;
        QCOMPARE(a->topLevelItemCount(), b->topLevelItemCount());
        QVERIFY(a->topLevelItemCount() > 0);
        int typed = 0;
        for (int row = 0; row < a->topLevelItemCount(); ++row) {
            const Cells x = RowCells(a->topLevelItem(row));
            const Cells y = RowCells(b->topLevelItem(row));
            QCOMPARE(x.texts, y.texts);
            QCOMPARE(x.tips, y.tips);
            typed += !x.texts.at(kType).isEmpty();
        }
        QVERIFY(typed > 0);
        // The names and sizes come from the analysis, not from the listing.
        const auto named = [a] {
            for (int row = 0; row < a->topLevelItemCount(); ++row)
                if (!a->topLevelItem(row)->text(kNewName).isEmpty()) return true;
            return false;
        };
        QVERIFY(named());
        QVERIFY(!a->topLevelItem(0)->text(kSize).isEmpty());
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // A repeated medium names itself in the first medium's row: the remembered row while the list holds
    // it, otherwise the listed row of that path.
    void duplicateNamedInTheListedFirstRow_data() {
        QTest::addColumn<bool>("rememberedStillListed");
        QTest::newRow("remembered row listed") << true;
        QTest::newRow("remembered row taken out") << false;
    }
    void duplicateNamedInTheListedFirstRow() {
        QFETCH(bool, rememberedStillListed);
        QTreeWidget list;
        list.setColumnCount(6);
        const auto row = [](const QString& caption, const QString& folder) {
            auto* item = new QTreeWidgetItem(QStringList{caption, QString(), folder});
            return item;
        };
        QTreeWidgetItem* other = row("b", "x/");
        QTreeWidgetItem* first = row("a", "x/");
        list.addTopLevelItem(other);
        list.addTopLevelItem(first);
        std::unique_ptr<QTreeWidgetItem> takenOut;
        QTreeWidgetItem* listedFirst = first;
        if (!rememberedStillListed) {
            takenOut.reset(list.takeTopLevelItem(1));
            listedFirst = row("a", "x/");
            list.addTopLevelItem(listedFirst);
        }
        QTreeWidgetItem* duplicate = row("c", "x/");
        list.addTopLevelItem(duplicate);
        MarkDuplicateRow(&list, duplicate, "/root/", "/root/x/a", "/root/x/c", first);
        QCOMPARE(listedFirst->toolTip(0), QString("тот же файл: /root/x/c"));
        QCOMPARE(other->toolTip(0), QString());
        if (takenOut) QCOMPARE(takenOut->toolTip(0), QString());
        QCOMPARE(duplicate->toolTip(kType), QString("повтор: /root/x/a"));
    }
};

QTEST_MAIN(EntryProbeTest)
#include "tst_entry_probe.moc"
