/*
 * Checks how browser cache entries are read, for Chromium's simple cache and Firefox's cache2.
 * Real caches and the files their server sent are compared, along with the features built on this
 * reading: response header facts, names from web addresses, search, copy, drag and open. Fixture
 * data and the kCached and kMedia tables come from CacheFixtures. EntryFor finds an entry file by
 * the end of its address, and Patched32 overwrites one 32-bit field to make damaged entries.
 * Damaged entries must parse as no entry and then be handled whole as ordinary files, and fuzz
 * inputs must parse the same from memory and from a file.
 */
#include "CacheFixtures.h"
#include "FormHarness.h"
#include "RecordingLauncher.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "cache/ByteSource.h"
#include "cache/CacheEntry.h"
#include "media/FileContent.h"
#include "media/FileHead.h"
#include "names/ProposedName.h"
#include "cache/ResponseHeaders.h"
#include "core/MessageBox.h"
#include "fileops/FileActions.h"
#include "fileops/FileOperations.h"
#include "fileops/RowDrag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <cstring>
#include <memory>

// Caches written by real browsers and the files their server sent (support/CacheFixtures.h).
namespace {
using namespace CacheFixtures;
// Column indexes in the file list: the proposed new name and the recognised type.
constexpr int kNewName = 1, kType = 5;

QString BrowserFolder(const QString& browser) {
    // Each browser keeps its entry files in a different subfolder of its cache data.
    return Data(browser == "chromium" ? "chromium/Cache_Data" : "firefox/cache2/entries");
}

// The entry file in a browser's folder whose web address ends with "/" + address.
QString EntryFor(const QString& browser, const QString& address) {
    // Files come in no set order, so the first entry whose address matches is returned; an empty
    // string means none did.
    QDirIterator it(BrowserFolder(browser), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        // The leading slash keeps "movie.webm" from matching an address that ends in
        // "amovie.webm".
        if (ContentReader(path).entry().address.endsWith(u'/' + address)) return path;
    }
    return {};
}

QByteArray ContentOf(const QString& path) {
    const ContentReader content(path);
    // The buffer is left uninitialised: readAt must fill all of it, otherwise a marker string is
    // returned in place of the bytes.
    QByteArray bytes(content.size(), Qt::Uninitialized);
    if (!content.readAt(0, bytes.size(), bytes.data())) return "(unreadable)";
    return bytes;
}

QByteArray Patched32(QByteArray bytes, qint64 offset, quint32 value, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        // Example: the value 0x11223344 is written as 44 33 22 11 little-endian and as 11 22 33 44
        // big-endian.
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        // The offset must leave four bytes inside the array.
        bytes[offset + i] = char((value >> shift) & 0xFF);
    }
    return bytes;
}

// The bytes of a literal, zero bytes inside included.
template <size_t N>
QByteArray Raw(const char (&text)[N]) {
    // N - 1 drops only the terminating zero the compiler adds; passing the length stops QByteArray
    // from cutting at the first embedded zero.
    return QByteArray(text, qsizetype(N - 1));
}

} // namespace

class CacheEntriesTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with an empty box list, so a box left by an earlier test cannot make it
    // fail.
    void init() { MessageBox::clearShown(); }

    // The headers a body's reading needs, found where a line starts (after a zero byte, CR or LF) in
    // either browser's layout, the first of each name in any case; a name inside another line or with
    // blanks before its colon is no header.
    void responseFacts_data() {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("length");
        // -1 in any field means the header was absent or could not be parsed.
        QTest::addColumn<QList<qint64>>("range"); // start, end, total
        QTest::addColumn<QByteArray>("encoding");
        const QList<qint64> none{-1, -1, -1};
        // In Chromium's layout, header lines are separated by zero bytes, and the status line is
        // still found after the two leading bytes. An encoding name matches in any case and comes
        // back in lower case.
        QTest::newRow("chromium lines") << Raw("\x01\x02HTTP/1.1 200 OK\0Content-Length: 5120\0"
                                               "Content-Encoding: GZIP\0\0")
                                        << 200 << qint64(5120) << none << QByteArray("gzip");
        // Firefox stores the response head as one zero-terminated value made of CRLF lines, after
        // pairs such as request-method; content-range gives start, end and total.
        QTest::newRow("firefox metadata") << Raw("request-method\0GET\0response-head\0HTTP/1.1 206 "
                                                 "Partial Content\r\ncontent-range: bytes 100-199/1000"
                                                 "\r\ncontent-length: 100\r\n\0")
                                          << 206 << qint64(100) << QList<qint64>{100, 199, 1000} << QByteArray();
        // A repeated header keeps its first value, 7.
        QTest::newRow("first of a name") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 7\nContent-Length: 9\n")
                                         << 200 << qint64(7) << none << QByteArray();
        // None of these counts: X-Content-Length is another name, the encoding follows "Via: " on
        // its line, and "Content-Length :" has a blank before the colon. The length therefore
        // stays -1 and the encoding stays empty.
        QTest::newRow("only at a line's start") << QByteArray("HTTP/1.1 200 OK\nX-Content-Length: 9\n"
                                                              "Via: Content-Encoding: br\nContent-Length : 3\n")
                                                << 200 << qint64(-1) << none << QByteArray();
        // Blanks and tabs around values are trimmed, and the identity encoding is treated as none,
        // so the encoding comes back empty.
        QTest::newRow("values trimmed, identity is none")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding:  identity \r\nContent-Length:\t42 \r\n")
            << 200 << qint64(42) << none << QByteArray();
        // A "*" total gives -1 while start and end stay; "1e3" is not a whole number, so there is
        // no length.
        QTest::newRow("no total, not a number") << QByteArray("HTTP/1.1 206 x\nContent-Range: bytes 0-9/*\n"
                                                              "Content-Length: 1e3\n")
                                                << 206 << qint64(-1) << QList<qint64>{0, 9, -1} << QByteArray();
        // Empty input gives status 0, with everything else absent.
        QTest::newRow("empty") << QByteArray() << 0 << qint64(-1) << none << QByteArray();
    }
    void responseFacts() {
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        QFETCH(qint64, length);
        QFETCH(QList<qint64>, range);
        QFETCH(QByteArray, encoding);
        const ResponseFacts facts = ReadResponseFacts(headers);
        QCOMPARE(facts.status, status);
        QCOMPARE(facts.contentLength, length);
        QCOMPARE((QList<qint64>{facts.rangeStart, facts.rangeEnd, facts.rangeTotal}), range);
        QCOMPARE(facts.encoding, encoding);
    }

    // Each entry's body is exactly what the server sent; its head gives the type, its key the address.
    void bodiesOfRealEntries_data() {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<int>("medium");
        // One row per browser and cached medium, each labelled by browser and address.
        for (const char* browser : {"chromium", "firefox"}) {
            for (int i = 0; i < int(std::size(kCached)); ++i)
                QTest::addRow("%s %s", browser, kCached[i].address) << QString(browser) << i;
        }
    }
    void bodiesOfRealEntries() {
        QFETCH(QString, browser);
        QFETCH(int, medium);
        const Medium& m = kCached[medium];
        const QString path = EntryFor(browser, m.address);
        QVERIFY2(!path.isEmpty(), m.address);
        const ContentReader content(path);
        // The layout found must match the browser folder the entry came from.
        QCOMPARE(content.entry().kind,
                 browser == "chromium" ? CacheEntry::Kind::ChromiumSimple : CacheEntry::Kind::FirefoxCache2);
        // Every fixture address begins with the loopback host and a port.
        QVERIFY(content.entry().address.startsWith("http://127.0.0.1:"));
        const QByteArray original = ReadAll(Data("originals/") + m.original);
        QVERIFY(!original.isEmpty());
        QCOMPARE(ContentOf(path), original);
        // The head is the body's first kModernHeadSize bytes, not the entry file's, so type
        // recognition sees the medium itself.
        const ContentHead head = ReadContentHead(path, kModernHeadSize);
        QCOMPARE(head.head, original.left(kModernHeadSize));
        QCOMPARE(RecogniseType(head.head), QString(m.type));
    }

    // The user's way: search the cache with analysis, get every medium with its type and name, copy
    // them all and get the originals; the cache stays as it was.
    void searchAndCopyAWholeCache_data() {
        QTest::addColumn<QString>("browser");
        QTest::newRow("chromium") << "chromium";
        QTest::newRow("firefox") << "firefox";
    }
    void searchAndCopyAWholeCache() {
        QFETCH(QString, browser);
        // Taken before anything runs and compared at the end, to show that the search and both
        // copies left the cache files unchanged.
        const QMap<QString, QByteArray> before = Fingerprint(Data(browser));
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(Data(browser));
        h->cbAutoAnalyze->setChecked(true);
        // With unknown rows hidden and subfolders searched, exactly the media entries are left:
        // kMediaCount rows.
        h->cbHideUnknown->setChecked(true);
        h->cbSubDirs->setChecked(true);
        h.search();
        QCOMPARE(h->lwFiles->topLevelItemCount(), kMediaCount);

        QStringList expectedNames;
        for (int row = 0; row < h->lwFiles->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = h->lwFiles->topLevelItem(row);
            // A row's tooltip holds the entry's web address, which tells which medium the row is.
            const QString address = item->toolTip(0);
            const Medium* m = std::find_if(std::begin(kCached), std::end(kCached), [&](const Medium& x) {
                return address.endsWith(u'/' + QString(x.address));
            });
            QVERIFY2(m != std::end(kCached), qPrintable(address));
            QCOMPARE(item->text(kType), QString(m->type));
            QCOMPARE(item->text(kNewName), QString(m->name));
            item->setSelected(true);
            expectedNames << m->name;
        }

        // Copies without the tag option are the originals, byte for byte.
        TestTree destination;
        // With tag writing off, every copy must equal its original.
        h->optWriteID3->setChecked(false);
        h->optCopyMsg->setChecked(false);
        h->cbFolders->setEditText(destination.root());
        h->bCopy->click();
        expectedNames.sort();
        // The destination must hold exactly the proposed names, nothing more.
        QCOMPARE(Entries(destination.root()), expectedNames);
        for (const Medium& m : kMedia) {
            QVERIFY2(ReadAll(destination.root() + m.name) == ReadAll(Data("originals/") + m.original),
                     m.name);
        }

        // With it, an MP3 copy is the original's audio with the tags the name gives: ID3v1 at the end, and
        // its ID3v2 tag in front updated.
        TestTree tagged;
        h->optWriteID3->setChecked(true);
        h->cbFolders->setEditText(tagged.root());
        h->bCopy->click();
        // Both sides are stripped of both tags, so only the audio has to match.
        const QByteArray original = ReadAll(Data("originals/tagged-v2.mp3"));
        const QByteArray copy = ReadAll(tagged.root() + "Test Tones - Sine 440.mp3");
        QCOMPARE(Mp3Audio(copy), Mp3Audio(original));
        QVERIFY(Id3v2TagSize(copy) > 0);
        // The title from the new name goes into the ID3v2 tag in front as well as into the ID3v1
        // tag at the end.
        QVERIFY(copy.left(Id3v2TagSize(copy)).contains("Sine 440"));
        QVERIFY(copy.right(128).startsWith("TAG"));
        QVERIFY(copy.right(128).contains("Sine 440"));

        QCOMPARE(Fingerprint(Data(browser)), before);
    }

    // Selected rows dragged out of the list drop as files under their proposed names (an entry as the
    // body it holds), made in a temporary folder, and as text: the paths of those files.
    void draggedRowsDropAsFiles() {
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(Data("chromium"));
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(true);
        h->cbSubDirs->setChecked(true);
        h.search();
        QCOMPARE(h->lwFiles->topLevelItemCount(), kMediaCount);
        // MakeDragData returns null when no row is selected.
        QVERIFY(!h->rowDrag().MakeDragData()); // nothing selected: nothing to drag

        // Two rows proposing one name drop as "name" and "name (2)".
        QMap<QString, QString> expected; // dropped name -> original
        for (int row = 0; row < h->lwFiles->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = h->lwFiles->topLevelItem(row);
            const Medium* m = std::find_if(std::begin(kCached), std::end(kCached), [&](const Medium& x) {
                return item->toolTip(0).endsWith(u'/' + QString(x.address));
            });
            QVERIFY(m != std::end(kCached));
            QString name = m->name;
            // Renaming the clip's row to movie.webm makes two rows propose the same name, which
            // forces the numbering.
            if (name == "clip.mp4") {
                name = "movie.webm";
                item->setText(kNewName, name);
            }
            // The later row in the list gets the number.
            if (expected.contains(name)) name = "movie (2).webm";
            expected[name] = m->original;
            item->setSelected(true);
        }
        const std::unique_ptr<QMimeData> data(h->rowDrag().MakeDragData());
        QVERIFY(data);
        QStringList paths;
        QMap<QString, QString> dropped;
        for (const QUrl& url : data->urls()) {
            QVERIFY(url.isLocalFile());
            const QString path = url.toLocalFile();
            paths << path;
            // Dropped files are fresh copies, never the cache entries themselves, and all of them
            // sit in one folder.
            QVERIFY(!path.startsWith(Data("")));
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(paths.first()).absolutePath());
            dropped[QFileInfo(path).fileName()] = path;
        }
        QCOMPARE(dropped.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(ReadAll(dropped[it.key()]) == ReadAll(Data("originals/") + it.value()),
                     qPrintable(it.key()));
        // The text form lists the same paths, one per line, in the order of the urls.
        QCOMPARE(data->text(), paths.join(u'\n'));
    }

    // Opening an entry, by association or with a chosen application, opens a preview copy of its body.
    void openingAnEntryOpensItsBody() {
        FormHarness h;
        UnexpectedBoxCloser closer;
        auto records = std::make_shared<QList<LaunchRecord>>();
        // The file operations' launcher is replaced, so opening records the requests instead of
        // running anything.
        h->fileOps().actions().setLauncher(std::make_unique<RecordingLauncher>(records));
        h.setPath(Data("firefox"));
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(true);
        h->cbSubDirs->setChecked(true);
        h.search();
        const QString entry = EntryFor("firefox", "movie.webm");
        // A row is found by its caption, which is the entry file's name.
        const int row = h.captions().indexOf(QFileInfo(entry).fileName());
        QVERIFY(row >= 0);
        h->lwFiles->topLevelItem(row)->setSelected(true);
        // The preview copy has a fixed name in the app data folder with the medium's extension, so
        // each open writes the same file.
        const QString preview = h->AppDataDir + "TG_temp.webm";
        const QByteArray original = ReadAll(Data("originals/movie.webm"));

        h->bOpen->click();
        QCOMPARE(*records, (QList<LaunchRecord>{{LaunchRecord::Open, {}, QFile::encodeName(preview)}}));
        QCOMPARE(ReadAll(preview), original);
        // Removed after each check, so the second open must write the copy again.
        QFile::remove(preview);

        // With a program chosen, the preview is passed to that program as its argument instead of
        // being opened by association.
        h->cbPrograms->setEditText("/usr/bin/player");
        h->bOpen->click();
        QCOMPARE(records->size(), 2);
        QCOMPARE(records->at(1),
                 (LaunchRecord{LaunchRecord::Start, "/usr/bin/player", QFile::encodeName(preview)}));
        QCOMPARE(ReadAll(preview), original);
        QFile::remove(preview);
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // An entry with its usual name ("<hash>_0") and no address keeps that name's base.
    void namesFromAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("file name") << "http://h/a/movie.webm"
                                   << "WEBM"
                                   << "movie.webm";
        QTest::newRow("query and fragment") << "https://h/videoplayback?id=3&x=a/b#t=1"
                                            << "MP4"
                                            << "videoplayback.mp4";
        // The last path segment loses its query, fragment and extension, and the type in lower
        // case becomes the extension: "get.php" with MP3 gives "get.mp3".
        QTest::newRow("other extension") << "http://h/get.php?f=1"
                                         << "MP3"
                                         << "get.mp3";
        QTest::newRow("percent-decoded") << "http://h/Some%20Song%E2%84%96.ogg"
                                         << "OGG"
                                         << "Some Song№.ogg";
        // %2F decodes to a slash inside one segment, which becomes an underscore so the result
        // stays a single file name.
        QTest::newRow("a slash in a segment") << "http://h/a%2Fb.flac"
                                              << "FLAC"
                                              << "a_b.flac";
        // Without a segment, a host or an address, the entry's own name is kept and the type's
        // extension is added.
        QTest::newRow("no segment") << "http://h/"
                                    << "AAC"
                                    << "0123456789abcdef_0.aac";
        QTest::newRow("no host") << "about:home"
                                 << "WAV"
                                 << "0123456789abcdef_0.wav";
        QTest::newRow("no address") << ""
                                    << "M4A"
                                    << "0123456789abcdef_0.m4a";
    }
    void namesFromAddresses() {
        QFETCH(QString, address);
        QFETCH(QString, type);
        // QTEST compares the result with the "name" column of the current row.
        QTEST(TypedFileName("0123456789abcdef_0", address, type), "name");
    }

    // Damaged entries: every size is checked against the file, and what does not fit is no entry.
    void damagedEntriesAreNoEntries_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The real tagged-v2.mp3 entry of each browser is the base that every row below damages.
        const QByteArray chromium = ReadAll(EntryFor("chromium", "tagged-v2.mp3"));
        const QByteArray firefox = ReadAll(EntryFor("firefox", "tagged-v2.mp3"));
        QVERIFY(!chromium.isEmpty() && !firefox.isEmpty());
        QTest::newRow("empty") << QByteArray();
        for (const auto& [name, entry] : {std::pair{"chromium", chromium}, std::pair{"firefox", firefox}}) {
            const qint64 size = entry.size();
            // The cuts hit the start, the sizes around 24 bytes, the middle and points near the
            // end, where the fields patched below sit.
            for (const qint64 cut : {qint64(1), qint64(4), qint64(23), qint64(24), qint64(60), size / 2,
                                     size - 200, size - 25, size - 24, size - 5, size - 4, size - 1}) {
                QTest::addRow("%s cut to %lld", name, cut) << entry.left(cut);
            }
            // One byte too many is damage too, because sizes must match the file exactly.
            QTest::addRow("%s with a byte more", name) << entry + 'x';
        }
        const qint64 c = chromium.size();
        // Chromium's fields are little-endian: magic at 0, version at 8 and key length at 12; near
        // the end, a magic at c-24, flags at c-16 and a header size at c-8.
        QTest::newRow("chromium key past the end") << Patched32(chromium, 12, 0xFFFFFFF0u, false);
        QTest::newRow("chromium key into the end") << Patched32(chromium, 12, quint32(c - 24), false);
        QTest::newRow("chromium headers past the start") << Patched32(chromium, c - 8, 0xFFFFFFFFu, false);
        QTest::newRow("chromium headers as big as the file") << Patched32(chromium, c - 8, quint32(c), false);
        QTest::newRow("chromium headers shifted") << Patched32(chromium, c - 8, 100, false);
        QTest::newRow("chromium without the key hash flag") << Patched32(chromium, c - 16, 1, false);
        QTest::newRow("chromium unknown flag") << Patched32(chromium, c - 16, 7, false);
        QTest::newRow("chromium start magic") << Patched32(chromium, 0, 0, false);
        QTest::newRow("chromium end magic") << Patched32(chromium, c - 24, 0, false);
        QTest::newRow("chromium version") << Patched32(chromium, 8, 6, false);
        const qint64 f = firefox.size();
        const qint64 body = ReadAll(Data("originals/tagged-v2.mp3")).size();
        // In Firefox's layout the body comes first, followed by 4 and 2 more bytes, so the
        // metadata starts at body + 6. Its fields are big-endian, and the file's last 4 bytes hold
        // an offset that must equal the body size; body - 1 is refused.
        const qint64 header = body + 4 + 2;
        QTest::newRow("firefox offset past the end") << Patched32(firefox, f - 4, quint32(f), true);
        QTest::newRow("firefox offset far past the end") << Patched32(firefox, f - 4, 0xFFFFFFFFu, true);
        QTest::newRow("firefox offset at the end") << Patched32(firefox, f - 4, quint32(f - 4), true);
        QTest::newRow("firefox offset one short") << Patched32(firefox, f - 4, quint32(body - 1), true);
        QTest::newRow("firefox version") << Patched32(firefox, header, 99, true);
        QTest::newRow("firefox key past the end") << Patched32(firefox, header + 24, 0xFFFFFFF0u, true);
        // A key length that runs to the file's end leaves no room for the data after the key.
        QTest::newRow("firefox key to the end")
            << Patched32(firefox, header + 24, quint32(f - header - 36), true);
        QTest::newRow("firefox empty key") << Patched32(firefox, header + 24, 0, true);
        QTest::newRow("firefox key one short") << Patched32(firefox, header + 24, 10, true);
    }
    void damagedEntriesAreNoEntries() {
        QFETCH(QByteArray, bytes);
        // The bytes are parsed from memory first, then as a file found on disk.
        MemorySource memory(bytes);
        QVERIFY(!ParseCacheEntry(memory).isEntry());

        // Read as a found file: the whole file is the content, and it copies whole.
        TestTree tree;
        const QString path = tree.file("entry", bytes);
        const ContentReader content(path);
        QVERIFY(!content.entry().isEntry());
        QCOMPARE(content.size(), bytes.size());
        QCOMPARE(ReadContentHead(path, kModernHeadSize).head, bytes.left(kModernHeadSize));
        // A name from an ID3v2 tag can only come when the bytes happen to begin with an ID3 tag.
        QVERIFY(Id3v2DerivedName(path).isEmpty() || bytes.startsWith("ID3"));
    }

    // A search over damaged Chromium entries lists nothing (they are ordinary files that start with the
    // entry's header), and no row ever carries an address.
    void aSearchOverDamagedEntriesListsNoMedium() {
        const QByteArray chromium = ReadAll(EntryFor("chromium", "movie.webm"));
        TestTree tree;
        const qint64 c = chromium.size();
        // Names end in "_0" like real entry files; the cut at 0 gives an empty file.
        for (const qint64 cut : {qint64(0), qint64(10), qint64(24), c / 2, c - 24, c - 1})
            tree.file(QString("cut_%1_0").arg(cut), chromium.left(cut));
        tree.file("key_0", Patched32(chromium, 12, 0xFFFFFFF0u, false));
        tree.file("headers_0", Patched32(chromium, c - 8, 0xFFFFFFFFu, false));
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(tree.root());
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(false);
        h.search();
        // Unknown rows are shown, so all 8 files are listed, each without a type.
        QCOMPARE(h->lwFiles->topLevelItemCount(), 8);
        for (int row = 0; row < 8; ++row) {
            QCOMPARE(h->lwFiles->topLevelItem(row)->text(kType), QString());
            // An empty tooltip means that no file was taken as an entry with an address.
            QCOMPARE(h->lwFiles->topLevelItem(row)->toolTip(0), QString());
        }
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // Inputs the fuzz target reached (tests/data/cache/fuzz): the smallest entries of each layout
    // ("entry-chromium-...", "entry-firefox-...") and near misses ("no-entry-..."). Parsed from memory and
    // from a file alike, and a body, if any, inside the input.
    void fuzzFindings_data() {
        QTest::addColumn<QString>("path");
        // Rows come from the folder's files, so adding a fuzz file adds a row.
        QDirIterator it(Data("fuzz"), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
        }
    }
    void fuzzFindings() {
        QFETCH(QString, path);
        const QString name = QFileInfo(path).fileName();
        const QByteArray bytes = ReadAll(path);
        MemorySource memory(bytes);
        const CacheEntry fromMemory = ParseCacheEntry(memory);
        // The expected kind comes from the prefix of the file's name.
        const CacheEntry::Kind expected = name.startsWith("entry-chromium") ? CacheEntry::Kind::ChromiumSimple
                                          : name.startsWith("entry-firefox") ? CacheEntry::Kind::FirefoxCache2
                                                                             : CacheEntry::Kind::None;
        QCOMPARE(fromMemory.kind, expected);
        const ContentReader fromFile(path);
        QCOMPARE(fromFile.entry().kind, fromMemory.kind);
        QCOMPARE(fromFile.entry().bodyOffset, fromMemory.bodyOffset);
        QCOMPARE(fromFile.entry().bodySize, fromMemory.bodySize);
        QCOMPARE(fromFile.entry().address, fromMemory.address);
        // Offset and size stay inside the input even when the result is no entry.
        QVERIFY(fromMemory.bodyOffset >= 0 && fromMemory.bodySize >= 0);
        QVERIFY(fromMemory.bodyOffset + fromMemory.bodySize <= bytes.size());
        // The head starts at bodyOffset and holds at most kModernHeadSize bytes, limited by the
        // body size for an entry and by the file size otherwise.
        QCOMPARE(ReadContentHead(path, kModernHeadSize).head,
                 bytes.mid(fromMemory.bodyOffset,
                           std::min<qint64>(fromMemory.isEntry() ? fromMemory.bodySize : bytes.size(),
                                            kModernHeadSize)));
    }
};

QTEST_MAIN(CacheEntriesTest)
#include "tst_cache_entries.moc"
