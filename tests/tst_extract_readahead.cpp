#include <QString>

#include "EntryBuilder.h"
#include "TestTree.h"
#include "analysis/EntryProbe.h"
#include "extract/CacheExtraction.h"
#include "extract/ExtractOptions.h"
#include "extract/SourceLookahead.h"
#include "extract/SourceWalk.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

// --extract over many small folders reads the entries of the folders ahead on a few threads: what it
// saves and prints is what reading them folder by folder on one thread gives, whatever the tree does
// meanwhile.
namespace {
using namespace EntryBuilder;
constexpr int kFolders = 60, kStreamEvery = 10, kNestedEvery = 7;

QByteArray Flv(int n) {
    return QByteArray("FLV\x01", 4) + QByteArray(100 + n, char(n));
}

void Entry(TestTree& tree, const QString& folder, int n, const QByteArray& address, const QByteArray& body) {
    tree.file(folder + EntryName(n), ChromiumEntry(address, body, OkHeaders(body.size())));
}

// The bytes of the stream of folder f: its three segments as its playlist orders them.
QByteArray StreamBytes(int f) {
    const char tag = char('a' + f / kStreamEvery);
    return TsBytes(3, tag) + TsBytes(4, char(tag + 8)) + TsBytes(5, char(tag + 16));
}

// kFolders folders "dNN": in every kStreamEvery-th a playlist and its three segments (one stream, saved as
// one file), elsewhere three FLV videos of distinct sizes and names; every kNestedEvery-th has a subfolder
// of one more; a folder of no cache entry and an empty one besides.
void Plant(TestTree& tree) {
    int n = 0;
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = QStringLiteral("d%1/").arg(f, 2, 10, QChar(u'0'));
        if (f % kStreamEvery == 0) {
            const QByteArray base = "https://h.example/s" + QByteArray::number(f) + '/';
            const QByteArray list = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\na.ts\n#EXTINF:2,\nb.ts\n"
                                    "#EXTINF:2,\nc.ts\n#EXT-X-ENDLIST\n";
            Entry(tree, folder, n++, base + "list.m3u8", list);
            const QByteArray bytes = StreamBytes(f);
            Entry(tree, folder, n++, base + "c.ts", bytes.mid(7 * 188));
            Entry(tree, folder, n++, base + "a.ts", bytes.left(3 * 188));
            Entry(tree, folder, n++, base + "b.ts", bytes.mid(3 * 188, 4 * 188));
        } else {
            for (int e = 0; e < 3; ++e, ++n)
                Entry(tree, folder, n, "https://p.example/" + QByteArray::number(n) + ".flv", Flv(n));
        }
        if (f % kNestedEvery == 0) {
            Entry(tree, folder + QStringLiteral("inner/"), n,
                  "https://p.example/" + QByteArray::number(n) + ".flv", Flv(n));
            ++n;
        }
    }
    tree.file(QStringLiteral("plain/notes.txt"), "not a medium");
    tree.folder(QStringLiteral("empty"));
}

struct Outcome {
    int status = -1;
    QStringList lines; // the source folder written as "<source>/"
    QString err;
    QMap<QString, QByteArray> saved; // name: content
};

// Runs the extraction of source in this process with the entries read on that many threads.
Outcome Extract(const QString& source, int threads) {
    SetEntryProbeThreads(threads);
    TestTree destination;
    ExtractRequest request;
    request.program = QStringLiteral("trovegleaner");
    request.source = source.chopped(1);
    request.destination = destination.root() + QStringLiteral("saved");
    char* outText = nullptr;
    size_t outSize = 0;
    char* errText = nullptr;
    size_t errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    Outcome outcome;
    outcome.status = RunExtraction(request, out, err);
    std::fclose(out);
    std::fclose(err);
    SetEntryProbeThreads(0);
    outcome.lines = QString::fromUtf8(outText, qsizetype(outSize)).split(u'\n', Qt::SkipEmptyParts);
    outcome.lines.replaceInStrings(source, QStringLiteral("<source>/"));
    outcome.err = QString::fromUtf8(errText, qsizetype(errSize));
    std::free(outText);
    std::free(errText);
    const QString saved = request.destination + u'/';
    for (const QString& name : QDir(saved).entryList(QDir::Files))
        outcome.saved.insert(name, ReadAll(saved + name));
    return outcome;
}

// The folders the read-ahead listed, by their path below the source.
class ListedFolders {
public:
    explicit ListedFolders(const QString& source) : source_(source) {
        SourceLookahead::setTestHook([this](const QString& text) {
            const QMutexLocker locker(&lock_);
            listed_ << text.mid(source_.size());
        });
    }
    ~ListedFolders() { SourceLookahead::setTestHook({}); }
    QStringList all() const {
        const QMutexLocker locker(&lock_);
        return listed_;
    }
    bool contains(const QString& relative) const { return all().contains(relative); }

private:
    QString source_;
    mutable QMutex lock_;
    QStringList listed_;
};

} // namespace

class ExtractReadAheadTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SourceWalk::setTestHook({}); }

    // The same saved files and output lines as one thread, the streams' pieces read through the
    // descriptors the walk holds.
    void sameAsOneThread_data() {
        QTest::addColumn<int>("threads");
        QTest::newRow("2 threads") << 2;
        QTest::newRow("4 threads") << 4;
    }
    void sameAsOneThread() {
        QFETCH(int, threads);
        TestTree tree;
        Plant(tree);
        const Outcome alone = Extract(tree.root(), 1);
        QCOMPARE(alone.status, 0);
        QCOMPARE(alone.err, QString());
        const int streams = kFolders / kStreamEvery;
        const int videos = (kFolders - streams) * 3 + (kFolders + kNestedEvery - 1) / kNestedEvery;
        QCOMPARE(alone.saved.size(), streams + videos);

        const ListedFolders listed(tree.root());
        const Outcome ahead = Extract(tree.root(), threads);
        QCOMPARE(ahead.lines, alone.lines);
        QCOMPARE(ahead.err, alone.err);
        QCOMPARE(ahead.status, alone.status);
        QCOMPARE(ahead.saved, alone.saved);
        // Read ahead indeed: every folder with files, in the walk's order, and nothing else.
        QStringList expected{QString()};
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = QStringLiteral("d%1/").arg(f, 2, 10, QChar(u'0'));
            expected << folder;
            if (f % kNestedEvery == 0) expected << folder + QStringLiteral("inner/");
        }
        expected << QStringLiteral("empty/") << QStringLiteral("plain/");
        QCOMPARE(listed.all(), expected);
        // Each stream is its segments in the playlist's order.
        for (int f = 0; f < kFolders; f += kStreamEvery) {
            const QString source = QStringLiteral("<source>/d%1/").arg(f, 2, 10, QChar(u'0'));
            bool found = false;
            for (const QString& line : ahead.lines) {
                const QStringList fields = line.split(u'\t');
                if (fields.size() < 4 || !fields.at(3).startsWith(source) ||
                    fields.at(3).mid(source.size()).contains(u'/'))
                    continue;
                QCOMPARE(ahead.saved.value(fields.at(2)), StreamBytes(f));
                found = true;
            }
            QVERIFY2(found, qPrintable(source));
        }
    }

    // A folder listed ahead and then removed, renamed or replaced before the walk comes to it: the walk
    // finds what is there when it comes (never the entries read ahead through a descriptor of the folder
    // that was), as one thread does.
    void treeChangedAfterListing_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("removed") << "removed";
        QTest::newRow("renamed") << "renamed";
        QTest::newRow("replaced") << "replaced";
    }
    void treeChangedAfterListing() {
        QFETCH(QString, change);
        Outcome outcomes[2];
        for (const int threads : {1, 4}) {
            TestTree tree;
            Plant(tree);
            const QString changed = tree.root() + QStringLiteral("d41");
            const ListedFolders listed(tree.root());
            std::atomic<bool> done{false}, listedFirst{false};
            // When the walk comes to d05, d41 is changed, once the read-ahead listed it.
            SourceWalk::setTestHook([&](const WalkedFile& file) {
                if (done || !file.path.contains(QStringLiteral("/d05/"))) return;
                done = true;
                if (threads > 1) {
                    const QDeadlineTimer deadline(10000);
                    while (!listed.contains(QStringLiteral("d41/")) && !deadline.hasExpired())
                        QThread::msleep(1);
                    listedFirst = listed.contains(QStringLiteral("d41/"));
                }
                if (change == QStringLiteral("removed")) {
                    QDir(changed).removeRecursively();
                } else {
                    QDir().rename(changed, tree.root() + QStringLiteral("e41"));
                    if (change == QStringLiteral("replaced"))
                        Entry(tree, QStringLiteral("d41/"), 999, "https://p.example/new.flv", Flv(999));
                }
            });
            outcomes[threads > 1] = Extract(tree.root(), threads);
            SourceWalk::setTestHook({});
            QVERIFY(done);
            if (threads > 1) QVERIFY(listedFirst);
        }
        const Outcome& alone = outcomes[0];
        const Outcome& ahead = outcomes[1];
        QCOMPARE(ahead.lines, alone.lines);
        QCOMPARE(ahead.err, alone.err);
        QCOMPARE(ahead.saved, alone.saved);
        QCOMPARE(alone.status, 0);
        // Of d41, only what is there when the walk comes: nothing, or the new video; never the folder
        // moved away.
        QStringList fromChanged;
        for (const QString& line : alone.lines) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() >= 4 && (fields.at(3).startsWith(QStringLiteral("<source>/d41/")) ||
                                       fields.at(3).startsWith(QStringLiteral("<source>/e41/"))))
                fromChanged << fields.at(2);
        }
        QCOMPARE(fromChanged, change == QStringLiteral("replaced") ? QStringList{QStringLiteral("new.flv")}
                                                                   : QStringList());
        QCOMPARE(alone.lines.last().contains(QStringLiteral("1 changed during the run")),
                 change != QStringLiteral("replaced"));
    }

    // A link that leads out of the source is followed neither by the walk nor by the read-ahead, and a
    // link back to a folder walked already is walked once.
    void linksOutOfTheSourceNotListed() {
        TestTree tree;
        TestTree outside;
        Entry(tree, QStringLiteral("cache/"), 0, "https://p.example/in.flv", Flv(1));
        Entry(outside, QStringLiteral("far/"), 1, "https://p.example/far.flv", Flv(2));
        tree.symlink(outside.root() + QStringLiteral("far"), QStringLiteral("out"));
        tree.symlink(tree.root() + QStringLiteral("cache"), QStringLiteral("walked"));
        const Outcome alone = Extract(tree.root(), 1);
        const ListedFolders listed(tree.root());
        const Outcome ahead = Extract(tree.root(), 4);
        QCOMPARE(listed.all(), (QStringList{QString(), QStringLiteral("cache/")}));
        QCOMPARE(ahead.lines, alone.lines);
        QCOMPARE(ahead.saved.keys(), QStringList{QStringLiteral("in.flv")});
        QVERIFY2(ahead.lines.contains(QStringLiteral("1 links leading out of the source not followed")),
                 qPrintable(ahead.lines.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(ExtractReadAheadTest)
#include "tst_extract_readahead.moc"
