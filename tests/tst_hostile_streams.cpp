#include "CacheFixtures.h"
#include "ChildRun.h"
#include "FormHarness.h"
#include "HostileFixtures.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "analysis/EntryProbe.h"
#include "base/FileNameCodec.h"
#include "core/MessageBox.h"
#include "fileops/StreamDeletion.h"
#include "media/AssembledMedia.h"
#include "media/FileContent.h"
#include "media/StreamAssembly.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QTest>
#include <QTreeWidget>

#include <fcntl.h>
#include <unistd.h>

// Streams joined from lists a website wrote, tried as an attacker would: a stream is never larger than
// the cached bytes it is read from, a list costs bounded memory and time, finds its pieces only in its
// own cache partition, takes no other stream's main file, and identical media are saved once.
namespace {
using namespace HostileFixtures;

// The child's address space and CPU time: the program's own use with its threads is well below; keeping
// every address the lists name (100,000 segments of 2,000-character templates, a 1 MB base, 8 KB
// addresses) took 1.2 to 3.9 GB, and joining a repeated segment wrote until the disk was full.
constexpr rlim_t kAddressSpace = rlim_t(768) << 20;
constexpr rlim_t kCpuSeconds = 20;

QString EntryName(int n) {
    return QStringLiteral("%1_0").arg(n + 1, 16, 16, QChar(u'0'));
}

QByteArray Ts(int packets, char tag) {
    QByteArray out;
    for (int i = 0; i < packets; ++i)
        out += char(0x47) + QByteArray(187, tag);
    return out;
}
QByteArray Box(const char* type, const QByteArray& payload) {
    const quint32 size = quint32(8 + payload.size());
    return Be(size, 4) + type + payload;
}
QByteArray Init(char tag) {
    return Box("ftyp", QByteArray("iso5\0\0\0\1iso5dash", 16)) +
           Box("moov", Box("mvhd", QByteArray(100, tag)));
}
QByteArray Fragment(char tag, int size = 300) {
    return Box("moof", QByteArray(40, tag)) + Box("mdat", QByteArray(size, tag));
}
QByteArray Playlist(const QList<QByteArray>& lines) {
    QByteArray text = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
    for (const QByteArray& line : lines)
        text += "#EXTINF:2,\n" + line + '\n';
    return text;
}
QByteArray Repeated(const QByteArray& line, int times) {
    QList<QByteArray> lines;
    for (int i = 0; i < times; ++i)
        lines << line;
    return Playlist(lines);
}

// One cache entry of a crafted folder.
struct Cached {
    QByteArray address;
    QByteArray body;
    QByteArray site = "https://a.test";
};
using CachedList = QList<Cached>;

void Write(TestTree& tree, const QString& folder, const CachedList& entries) {
    for (int i = 0; i < entries.size(); ++i)
        tree.file(folder + EntryName(i), ChromiumEntry(entries[i].address, entries[i].body, entries[i].site));
}

// What the assembly makes of a folder, read as a search reads it.
std::vector<std::shared_ptr<const AssembledStream>> AssembleIn(const QString& folder) {
    AssembledMedia::clear();
    std::vector<QByteArray> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (StreamAssembly::MayBeCacheEntry(name)) names.push_back(FileNameCodec::encode(name));
    }
    const int fd = ::open(FileNameCodec::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<ProbedEntry> probes =
        ProbeFolderEntries(fd, folder, names, std::vector<char>(names.size(), 0));
    ::close(fd);
    FolderEntries entries;
    return entries.take(std::move(probes), names);
}

QByteArray Readable(const QString& main) {
    const ContentReader content(main);
    QByteArray bytes(content.size(), Qt::Uninitialized);
    if (!content.readAt(0, bytes.size(), bytes.data())) return "(unreadable)";
    return bytes;
}

// The sizes of the files saved, sorted.
QList<qint64> SavedSizes(const QString& folder) {
    QList<qint64> sizes;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        sizes << file.size();
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

void CopyTree(const QString& from, TestTree& tree, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.file(to + path.mid(from.size()), ReadAll(path));
    }
}

const QByteArray kHost = "https://v.example/s/";

} // namespace

class HostileStreamsTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        MessageBox::clearShown();
        AssembledMedia::clear();
    }

    // Lists that repeat, loop, name themselves, another partition, one init for two streams, or cost far
    // more to expand than they weigh: --extract --partial, in a child with a bounded address space and
    // CPU time, saves each stream at most as large as the cached bytes it is read from (exactly the sizes
    // listed), ends with its count, and goes on to the medium in the next folder.
    void craftedLists_data() {
        QTest::addColumn<CachedList>("entries");
        QTest::addColumn<QList<qint64>>("saved");
        const QByteArray s0 = Ts(50, 'a'), s1 = Ts(30, 'b');
        const qint64 n0 = s0.size(), n1 = s1.size();
        QTest::newRow("one segment named 100,000 times")
            << CachedList{{kHost + "list.m3u8", Repeated("s0.ts", 100000)}, {kHost + "s0.ts", s0}}
            << QList<qint64>{n0};
        QList<QByteArray> loop;
        for (int i = 0; i < 50000; ++i)
            loop << "s0.ts"
                 << "s1.ts";
        QTest::newRow("a loop of two")
            << CachedList{{kHost + "list.m3u8", Playlist(loop)}, {kHost + "s0.ts", s0}, {kHost + "s1.ts", s1}}
            << QList<qint64>{n0 + n1};
        const QByteArray self = Playlist({"s0.ts", "list.m3u8", "s1.ts", "list.m3u8", "s0.ts"});
        QTest::newRow("a playlist naming itself")
            << CachedList{{kHost + "list.m3u8", self}, {kHost + "s0.ts", s0}, {kHost + "s1.ts", s1}}
            << QList<qint64>{n0 + self.size() + n1};
        QTest::newRow("segments of another partition")
            << CachedList{{kHost + "list.m3u8", Playlist({"first.ts", "second.ts"}), "https://evil.example"},
                          {kHost + "first.ts", s0},
                          {kHost + "second.ts", s1}}
            << QList<qint64>{n1, n0}; // each its own medium
        const QByteArray init = Init('i'), v1 = Fragment('v', 500), v2 = Fragment('w', 500),
                         a1 = Fragment('a'), a2 = Fragment('b');
        QTest::newRow("video and audio beside one init")
            << CachedList{{kHost + "init.mp4", init},
                          {kHost + "video-1.m4s", v1},
                          {kHost + "audio-1.m4s", a1},
                          {kHost + "video-2.m4s", v2},
                          {kHost + "audio-2.m4s", a2}}
            << QList<qint64>{init.size() + a1.size() + a2.size(), init.size() + v1.size() + v2.size()};
        const QByteArray noNumber = "<MPD><Period><AdaptationSet><Representation id=\"v\"><SegmentTemplate "
                                    "initialization=\"init.mp4\" media=\"seg.m4s\"/></Representation>"
                                    "</AdaptationSet></Period></MPD>";
        QTest::newRow("a template without $Number$")
            << CachedList{{kHost + "m.mpd", noNumber}, {kHost + "init.mp4", init}, {kHost + "seg.m4s", v1}}
            << QList<qint64>{init.size() + v1.size()};
        // 64 representations of 100,000 segments each, every address 2,000 characters long; the first
        // one's init and first segment are cached.
        QByteArray huge =
            "<MPD mediaPresentationDuration=\"PT100000S\"><Period><AdaptationSet>"
            "<Representation id=\"v\"><SegmentTemplate duration=\"1\" initialization=\"init.mp4\" "
            "media=\"v-$Number$.m4s\"/></Representation>";
        for (int r = 0; r < 63; ++r)
            huge += "<Representation id=\"r" + QByteArray::number(r) +
                    "\"><SegmentTemplate duration=\"1\" media=\"" + QByteArray(2000, 'x') +
                    "$Number$\"/></Representation>";
        huge += "</AdaptationSet></Period></MPD>";
        QTest::newRow("a huge template")
            << CachedList{{kHost + "m.mpd", huge}, {kHost + "init.mp4", init}, {kHost + "v-1.m4s", v1}}
            << QList<qint64>{init.size() + v1.size()};
        QByteArray base = "<MPD><Period><BaseURL>https://v.example/" + QByteArray(1 << 20, 'b') +
                          "/</BaseURL><AdaptationSet><Representation id=\"v\"><SegmentList>";
        for (int i = 0; i < 100000; ++i)
            base += "<SegmentURL media=\"s" + QByteArray::number(i) + "\"/>";
        base += "</SegmentList></Representation></AdaptationSet></Period></MPD>";
        QTest::newRow("a 1 MB BaseURL")
            << CachedList{{kHost + "m.mpd", base}, {kHost + "s0.ts", s0}} << QList<qint64>{n0};
        // Distinct segments at an 8 KB address: each costs its address, and only the first is cached.
        const QByteArray longFolder = "https://v.example/" + QByteArray(8000, 'q') + '/';
        QList<QByteArray> distinct;
        for (int i = 0; i < 100000; ++i)
            distinct << "s" + QByteArray::number(i) + ".ts";
        QTest::newRow("100,000 lines at an 8 KB address")
            << CachedList{{longFolder + "list.m3u8", Playlist(distinct)}, {longFolder + "s0.ts", s0}}
            << QList<qint64>{n0};
    }
    void craftedLists() {
        QFETCH(CachedList, entries);
        QFETCH(QList<qint64>, saved);
        TestTree source, destination;
        Write(source, QStringLiteral("a/"), entries);
        const QByteArray after = Mp3Bytes();
        source.file(QStringLiteral("b/after.mp3"), after); // the run goes on past the lists
        ChildSetup setup{{"--extract", source.root(), destination.root(), "--partial"}};
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reserves terabytes of address space up front: there the run is held to a
        // bound on its resident memory instead.
        const ChildResult run = [&] {
            setup.cpuSeconds = kCpuSeconds * 4;
            return RunChild(setup);
        }();
        QVERIFY2(run.peakKiB() < 2 * qint64(kAddressSpace / 1024),
                 qPrintable(QString::number(run.peakKiB())));
#else
        setup.addressSpace = kAddressSpace;
        setup.cpuSeconds = kCpuSeconds;
        const ChildResult run = RunChild(setup);
#endif
        QVERIFY2(run.exited(0), run.err.constData());
        QVERIFY2(run.lines().last().contains("saved"), run.out.constData());
        qint64 cached = 0;
        for (const Cached& e : entries)
            cached += e.body.size();
        QList<qint64> got = SavedSizes(destination.root());
        QVERIFY(got.removeOne(after.size()));
        for (const qint64 size : got)
            QVERIFY2(size <= cached, qPrintable(QString::number(size)));
        QCOMPARE(got, saved);
    }

    // A playlist of evil.example naming music.example's song (Chromium keeps every site in one folder,
    // Firefox too): the song stays its own medium under its own name, and the playlist joins nothing.
    void noTakeoverAcrossPartitions_data() {
        QTest::addColumn<bool>("firefox");
        QTest::newRow("Chromium, _dk_ keys") << false;
        QTest::newRow("Firefox, partitionKey") << true;
    }
    void noTakeoverAcrossPartitions() {
        QFETCH(bool, firefox);
        TestTree source, destination;
        const QByteArray song = Mp3Bytes();
        const QByteArray songAddress = "https://music.example/Favourite%20Song.mp3";
        const QByteArray ad = Playlist({songAddress});
        const QByteArray adAddress = "https://evil.example/ad.m3u8";
        if (firefox) {
            const auto key = [](const QByteArray& site) -> QByteArray {
                return "O^partitionKey=%28https%2C" + site + "%29,a,";
            };
            source.file(QStringLiteral("cache2/entries/") + QString(40, u'A'),
                        FirefoxEntry(adAddress, ad, 3, -1, key("evil.example")));
            source.file(QStringLiteral("cache2/entries/") + QString(40, u'B'),
                        FirefoxEntry(songAddress, song, 3, -1, key("music.example")));
        } else {
            Write(source, QStringLiteral("Cache_Data/"),
                  {{adAddress, ad, "https://evil.example"}, {songAddress, song, "https://music.example"}});
        }
        const QString folder = source.root() + (firefox ? "cache2/entries/" : "Cache_Data/");
        QVERIFY(AssembleIn(folder).empty());
        const ChildResult run = RunChild({{"--extract", source.root(), destination.root()}});
        QVERIFY2(run.exited(0), run.err.constData());
        QCOMPARE(Entries(destination.root()), QStringList{"Favourite Song.mp3"});
        QCOMPARE(ReadAll(destination.root() + "Favourite Song.mp3"), song);
    }

    // A file is the main file of one stream only: another list naming a stream's init segment makes a
    // stream of its own, and the first reads as before, whichever list is read first.
    void oneMainFilePerStream_data() {
        QTest::addColumn<bool>("attackerFirst");
        QTest::newRow("victim's manifest first") << false;
        QTest::newRow("attacker's manifest first") << true;
    }
    void oneMainFilePerStream() {
        QFETCH(bool, attackerFirst);
        const QByteArray init = Init('i'), s1 = Fragment('1', 2000), s2 = Fragment('2', 2000),
                         junk = Fragment('j');
        const auto manifest = [](const QByteArray& list) -> QByteArray {
            return "<MPD><Period><AdaptationSet><Representation id=\"v\"><SegmentList>"
                   "<Initialization sourceURL=\"init.mp4\"/>" +
                   list + "</SegmentList></Representation></AdaptationSet></Period></MPD>";
        };
        const Cached victim{kHost + "film.mpd",
                            manifest("<SegmentURL media=\"s1.m4s\"/><SegmentURL media=\"s2.m4s\"/>")};
        const Cached attacker{kHost + "ad.mpd", manifest("<SegmentURL media=\"junk.m4s\"/>")};
        CachedList entries{{kHost + "init.mp4", init},
                           {kHost + "s1.m4s", s1},
                           {kHost + "s2.m4s", s2},
                           {kHost + "junk.m4s", junk}};
        entries.insert(0, attackerFirst ? attacker : victim);
        entries.insert(1, attackerFirst ? victim : attacker);
        TestTree tree;
        Write(tree, QString(), entries);
        const auto streams = AssembleIn(tree.root());
        QCOMPARE(int(streams.size()), 2);
        QSet<QByteArray> contents;
        QSet<QString> mains;
        for (const auto& stream : streams) {
            mains.insert(stream->layout.pieces.first());
            contents.insert(Readable(stream->layout.pieces.first()));
        }
        QCOMPARE(mains.size(), 2);
        QCOMPARE(contents, QSet<QByteArray>({init + s1 + s2, init + junk}));

        // Deleting either stream deletes its own segments and leaves the init segment the other is made of
        // too (the main file of one, a piece of the other).
        const QString initPath = tree.root() + EntryName(2);
        QSet<QString> deleted;
        for (const auto& stream : streams) {
            const QString main = stream->layout.pieces.first();
            QStringList own = stream->layout.pieces;
            QVERIFY(own.removeAll(initPath) == 1);
            MessageBox::setNextAnswer(MessageBox::Answer::Ok);
            QCOMPARE(StreamDeletion::FilesOfRow(nullptr, main), own);
            const QString asked = MessageBox::shown().last().text;
            QVERIFY2(!asked.contains(initPath) && asked.contains(QStringLiteral("1 из них")),
                     qPrintable(asked));
            for (const QString& file : own)
                deleted.insert(file);
        }
        QCOMPARE(deleted, QSet<QString>({tree.root() + EntryName(3), tree.root() + EntryName(4),
                                         tree.root() + EntryName(5)}));
    }

    // Init segments go to the segments whose names share their words, whole digit runs only
    // ("chunk-1-#" takes "init-1", not "init-11"), among many in one folder.
    void initMatching() {
    TestTree tree;
    CachedList entries;
    for (const int k : {1, 11, 12, 2}) {
        const QByteArray n = QByteArray::number(k);
        entries << Cached{kHost + "init-" + n + ".mp4", Init(char('A' + k))}
                << Cached{kHost + "chunk-" + n + "-1.m4s", Fragment(char('a' + k))}
                << Cached{kHost + "chunk-" + n + "-2.m4s", Fragment(char('a' + k), 200)};
    }
    entries << Cached{kHost + "audio_init.mp4", Init('x')} << Cached{kHost + "video_init.mp4", Init('y')}
            << Cached{kHost + "video_1.m4s", Fragment('y')} << Cached{kHost + "audio_1.m4s", Fragment('x')};
    Write(tree, QString(), entries);
    const auto streams = AssembleIn(tree.root());
    QCOMPARE(int(streams.size()), 6);
    QSet<QByteArray> contents;
    for (const auto& stream : streams)
        contents.insert(Readable(stream->layout.pieces.first()));
    QSet<QByteArray> expected;
    for (const int k : {1, 11, 12, 2})
        expected.insert(Init(char('A' + k)) + Fragment(char('a' + k)) + Fragment(char('a' + k), 200));
    expected.insert(Init('x') + Fragment('x'));
    expected.insert(Init('y') + Fragment('y'));
    QCOMPARE(contents, expected);
}

// The Chromium and the Firefox cache of the same page under one source, and a plain copy of one
// stream: each stream is saved once by --extract, and is one row in the window.
void identicalStreamsOnce() {
    TestTree source, destination;
    CopyTree(CacheFixtures::Data("chromium-streams"), source, QStringLiteral("chromium"));
    CopyTree(CacheFixtures::Data("firefox-streams"), source, QStringLiteral("firefox"));
    QByteArray ts;
    for (const char* name : {"segment0.ts", "segment1.ts", "segment2.ts", "segment3.ts"})
        ts += ReadAll(CacheFixtures::Data("originals/streams/") + name);
    source.file(QStringLiteral("zz-plain/copy.ts"), ts);
    const ChildResult run = RunChild({{"--extract", source.root(), destination.root()}});
    QVERIFY2(run.exited(0), run.err.constData());
    QVERIFY2(run.out.contains("4 saved"), run.out.constData());
    QVERIFY2(run.out.contains("5 the same as a medium saved above"), run.out.constData());
    QCOMPARE(Entries(destination.root()).size(), 4);

    FormHarness h;
    UnexpectedBoxCloser closer;
    h.setPath(source.root());
    h->cbSubDirs->setChecked(true);
    h->cbAutoAnalyze->setChecked(true);
    h->cbHideUnknown->setChecked(true);
    h.search();
    QCOMPARE(h->lwFiles->topLevelItemCount(), 4);
}
}
;

QTEST_MAIN(HostileStreamsTest)
#include "tst_hostile_streams.moc"
