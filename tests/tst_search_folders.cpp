#include "CacheFixtures.h"
#include "EntryBuilder.h"
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "analysis/EntryProbe.h"
#include "base/FileNameCodec.h"
#include "base/RowText.h"
#include "core/EventPump.h"
#include "core/MessageBox.h"
#include "media/StreamAssembly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <dirent.h>

// Many small folders: their entries are read ahead on several threads, and the rows still come as reading
// them folder by folder gives them.
namespace {
using namespace EntryBuilder;
constexpr int kFolders = 200, kEntriesEach = 3, kStreamEvery = 10, kPlainEvery = 5;
// Every kPlainEvery-th folder holds two plain files as well, read with its entries to be analysed.
constexpr int kRows =
    kFolders * kEntriesEach - (kFolders / kStreamEvery) * (kEntriesEach - 1) + 2 * (kFolders / kPlainEvery);

// kFolders folders "dNNN" of kEntriesEach cache entries each: in every kStreamEvery-th the numbered TS
// segments of one stream (one row, as large as the three), elsewhere pictures of distinct sizes.
void Plant(TestTree& tree) {
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = QStringLiteral("d%1/").arg(f, 3, 10, QChar(u'0'));
        for (int e = 0; e < kEntriesEach; ++e) {
            const int n = f * kEntriesEach + e;
            QByteArray address, body;
            if (f % kStreamEvery == 0) {
                address = "https://h.example/s" + QByteArray::number(f) + "/seg-" +
                          QByteArray::number(e + 1) + ".ts";
                body = TsBytes(2 + e, char('a' + e));
            } else {
                address = "https://p.example/" + QByteArray::number(n) + ".png";
                body = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(20 + n, char(n));
            }
            tree.file(folder + EntryName(n), ChromiumEntry(address, body, OkHeaders(body.size())));
        }
        if (f % kPlainEvery == 0) {
            tree.file(folder + QStringLiteral("song%1.mp3").arg(f),
                      ReadAll(CacheFixtures::Data("../durations/cbr.mp3")));
            tree.file(folder + QStringLiteral("sound%1").arg(f),
                      ReadAll(CacheFixtures::Data("../durations/opus.ogg")));
        }
    }
}

// The rows a walk folder by folder lists, in the file system's own order: each folder's entries, a
// stream's segments as one row named by its first.
QStringList ExpectedOrder(const QString& root) {
    QStringList out;
    DIR* top = ::opendir(FileNameCodec::encode(root).constData());
    std::vector<QString> folders;
    while (const dirent* d = ::readdir(top))
        if (d->d_name[0] != '.') folders.push_back(FileNameCodec::decode(QByteArray(d->d_name)));
    ::closedir(top);
    for (const QString& folder : folders) {
        const bool stream = folder.mid(1).toInt() % kStreamEvery == 0;
        DIR* dir = ::opendir(FileNameCodec::encode(root + folder).constData());
        while (const dirent* d = ::readdir(dir)) {
            const QString name = FileNameCodec::decode(QByteArray(d->d_name));
            if (name.startsWith(u'.')) continue;
            // The first segment (its number is the folder's first) is the stream's row.
            if (stream && StreamAssembly::MayBeCacheEntry(name) &&
                name != EntryName(folder.mid(1).toInt() * kEntriesEach))
                continue;
            out << folder + u'/' + name;
        }
        ::closedir(dir);
    }
    return out;
}

// Every cell and the caption's tooltip of every row, top to bottom.
QStringList Rows(FormHarness& h) {
    QStringList out;
    for (int r = 0; r < h->lwFiles->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = h->lwFiles->topLevelItem(r);
        QStringList cells;
        for (int c = 0; c < item->columnCount(); ++c)
            cells << item->text(c);
        out << cells.join(u'|') + u'|' + item->toolTip(0);
    }
    return out;
}

QStringList Located(FormHarness& h) {
    QStringList out;
    const QStringList captions = h.captions(), folders = h.column(2);
    for (int i = 0; i < captions.size(); ++i)
        out << folders[i] + captions[i];
    return out;
}

void Prepare(FormHarness& h, const QString& root) {
    h.setPath(root);
    h->cbSubDirs->setChecked(true);
    h->cbExt->setEditText("*");
    h->cbAutoAnalyze->setChecked(true);
}
} // namespace

class SearchFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void init() { MessageBox::clearShown(); }
    void cleanup() { SetEntryProbeThreads(0); }

    void manySmallFoldersListAsFolderByFolder_data() {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread, folder by folder") << 1;
        QTest::newRow("read ahead on two threads") << 2;
        QTest::newRow("read ahead on four threads") << 4;
    }
    void manySmallFoldersListAsFolderByFolder() {
        QFETCH(int, threads);
        TestTree tree;
        Plant(tree);
        SetEntryProbeThreads(1);
        FormHarness one;
        Prepare(one, tree.root());
        one.search();
        const QStringList reference = Rows(one);

        SetEntryProbeThreads(threads);
        FormHarness h;
        Prepare(h, tree.root());
        h.search();
        QCOMPARE(h.status(), QStringLiteral("Всего было найдено %1 файлов").arg(kRows));
        QCOMPARE(Located(h), ExpectedOrder(tree.root()));
        QCOMPARE(Rows(h), reference);
        // Each stream's row holds its three segments.
        int streams = 0;
        for (int r = 0; r < h->lwFiles->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* item = h->lwFiles->topLevelItem(r);
            if (!item->toolTip(0).contains(QStringLiteral("Соединён из 3 "))) continue;
            ++streams;
            QCOMPARE(item->text(4), SizeText(188 * (2 + 3 + 4)));
        }
        QCOMPARE(streams, kFolders / kStreamEvery);
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // Entries and plain files read ahead show what a search without the analysis followed by
    // "Анализировать тип" on every row shows.
    void readAheadAnalysisEqualsAnalysisAfter() {
        TestTree tree;
        Plant(tree);
        UnexpectedBoxCloser closer;
        SetEntryProbeThreads(4);
        FormHarness during;
        Prepare(during, tree.root());
        during.search();

        FormHarness after;
        Prepare(after, tree.root());
        after->cbAutoAnalyze->setChecked(false);
        after.search();
        after->lwFiles->selectAll();
        after->miTypeAnalyze->trigger();
        QCOMPARE(Rows(during), Rows(after));
        // The plain files were recognised (two in each kPlainEvery-th folder).
        int typedPlain = 0;
        for (int r = 0; r < during->lwFiles->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* item = during->lwFiles->topLevelItem(r);
            // The first of each kind is typed, the others are marked as its repeats.
            typedPlain +=
                item->text(0).startsWith(u's') && (!item->text(5).isEmpty() || !item->toolTip(5).isEmpty());
        }
        QCOMPARE(typedPlain, 2 * (kFolders / kPlainEvery));
    }

    // "Стоп" halfway: no row comes after the click, and those listed are the first of the whole search.
    void stopHalfwayKeepsTheRowsUpToThere() {
        TestTree tree;
        Plant(tree);
        SetEntryProbeThreads(4);
        FormHarness h;
        h->show();
        h->scanPump().setFrameMs(0);
        Prepare(h, tree.root());
        QStringList atStop;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, &h.form(), [&] {
            if (h->lwFiles->topLevelItemCount() < kRows / 2 || !atStop.isEmpty()) return;
            h->bSearch->click();
            QCOMPARE(h->bSearch->text(), QString("Найти"));
            atStop = Located(h);
            watch.stop();
        });
        watch.start();
        h.search();
        QVERIFY(!atStop.isEmpty());
        QVERIFY(atStop.size() < kRows);
        QCOMPARE(Located(h), atStop);
        QCOMPARE(atStop, ExpectedOrder(tree.root()).mid(0, atStop.size()));
        QVERIFY(h.status().startsWith(QStringLiteral("Поиск остановлен.")));
    }
};

QTEST_MAIN(SearchFoldersTest)
#include "tst_search_folders.moc"
