#include "CacheFixtures.h"
#include "EntryBuilder.h"
#include "FormHarness.h"
#include "PlantedDatabase.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "base/KeepGoing.h"
#include "base/RowText.h"
#include "cache/FirefoxCacheStorage.h"
#include "cache/SnappyFrames.h"
#include "core/MessageBox.h"
#include "extract/CacheExtraction.h"
#include "extract/ExtractOptions.h"
#include "media/ContentCopy.h"
#include "media/FileContent.h"
#include "media/FileHead.h"
#include "names/ProposedName.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <snappy-c.h>

#include <cstdio>

// The stores a page's service worker keeps media in: Chromium's Cache Storage (simple-cache entries with
// a serialized record in stream 0) and Firefox's (snappy-framed bodies named by an SQLite database), as
// the browsers wrote them (scripts/make-cache-fixtures.sh serviceworker) and damaged on purpose.
namespace {
using namespace CacheFixtures;
constexpr int kType = 5;

// What the service worker kept, and where the server's original is.
struct Stored {
    const char* path; // of the address
    const char* original;
    const char* type;
    const char* name; // proposed from the address
};
constexpr Stored kStored[] = {
    {"/tagged-v2.mp3", "originals/tagged-v2.mp3", "MP3", "tagged-v2.mp3"},
    {"/tone.ogg", "originals/tone.ogg", "OGG", "tone.ogg"},
    {"/clip.mp4", "originals/clip.mp4", "MP4", "clip.mp4"},
    // Sent gzip-encoded: both stores keep it decoded, their headers still say gzip.
    {"/gzip/tone.m4a", "originals/tone.m4a", "M4A", "tone.m4a"},
    // Larger than one 64 KiB snappy chunk.
    {"/long-tone.wav", "originals-serviceworker/long-tone.wav", "WAV", "long-tone.wav"},
    {"/style.css", "originals/style.css", "", ""},
};

QString ProfileFolder(const QString& browser) {
    return Data(browser + QStringLiteral("-serviceworker/"));
}

// The files of a browser's service-worker store, with the path of the address each is kept under.
QMap<QString, QString> StoreFiles(const QString& browser, const QString& root = {}) {
    const bool chromium = browser == QStringLiteral("chromium");
    const QString folder =
        (root.isEmpty() ? ProfileFolder(browser) : root) +
        (chromium ? QStringLiteral("Service Worker/CacheStorage") : QStringLiteral("storage"));
    QMap<QString, QString> out;
    QDirIterator it(folder, {chromium ? QStringLiteral("*_0") : QStringLiteral("*.final")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        out.insert(QUrl(RecogniseContent(file).address).path(), file);
    }
    return out;
}

QByteArray Readable(const ContentReader& content) {
    QByteArray bytes(content.size(), Qt::Uninitialized);
    if (!content.readAt(0, bytes.size(), bytes.data())) return "(unreadable)";
    return bytes;
}

// A snappy-framed stream written chunk by chunk.
QByteArray Chunk(quint8 type, const QByteArray& payload) {
    QByteArray out(1, char(type));
    for (int i = 0; i < 3; ++i)
        out += char((payload.size() >> (8 * i)) & 0xff);
    return out + payload;
}
QByteArray Crc(const QByteArray& data, bool right = true) {
    QByteArray out;
    EntryBuilder::Append32(out, MaskedCrc32c(data.constData(), size_t(data.size())) ^ (right ? 0 : 1));
    return out;
}
QByteArray Compressed(const QByteArray& data, bool rightCrc = true) {
    QByteArray packed(qsizetype(snappy_max_compressed_length(size_t(data.size()))), '\0');
    size_t size = size_t(packed.size());
    snappy_compress(data.constData(), size_t(data.size()), packed.data(), &size);
    packed.truncate(qsizetype(size));
    return Chunk(0x00, Crc(data, rightCrc) + packed);
}
QByteArray Identifier() {
    return Chunk(0xff, "sNaPpY");
}
// The data in chunks of 64 KiB, as Firefox writes it.
QByteArray Framed(const QByteArray& data) {
    QByteArray out = Identifier();
    for (qsizetype at = 0; at < data.size(); at += 65536)
        out += Compressed(data.mid(at, 65536));
    return out;
}

// Copies the Firefox fixture's store into a test tree; the path of the long medium's body there.
QString CopyFirefoxStore(TestTree& tree, QString* cacheFolder) {
    const QString source = ProfileFolder(QStringLiteral("firefox"));
    QDirIterator it(source + QStringLiteral("storage"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        tree.file(file.mid(source.size()), ReadAll(file));
    }
    const QString body =
        StoreFiles(QStringLiteral("firefox"), tree.root()).value(QStringLiteral("/long-tone.wav"));
    *cacheFolder = body.left(body.indexOf(QStringLiteral("/morgue/")) + 1);
    return body;
}

struct ExtractionResult {
    int status = -1;
    QString out;
};
ExtractionResult Extract(const QString& source, const QString& destination) {
    ExtractRequest request;
    request.program = QStringLiteral("trovegleaner");
    request.source = QDir::cleanPath(source);
    request.destination = QDir::cleanPath(destination);
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    std::FILE* err = std::tmpfile();
    ExtractionResult result;
    result.status = RunExtraction(request, out, err);
    std::fclose(out);
    std::fclose(err);
    result.out = QString::fromUtf8(text, qsizetype(size));
    std::free(text);
    return result;
}

} // namespace

class ServiceWorkerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { MessageBox::clearShown(); }

    // Every medium the service worker kept is found under its address, reads and copies as the original
    // (a body the server gzip-encoded as the page received it, decoded), whole, with its type and name.
    void storedMedia_data() {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<int>("index");
        for (const char* browser : {"chromium", "firefox"}) {
            for (int i = 0; i < int(std::size(kStored)); ++i)
                QTest::addRow("%s %s", browser, kStored[i].path) << QString(browser) << i;
        }
    }
    void storedMedia() {
        QFETCH(QString, browser);
        QFETCH(int, index);
        const Stored& s = kStored[index];
        const QMap<QString, QString> files = StoreFiles(browser);
        const QString path = files.value(s.path);
        QVERIFY2(!path.isEmpty(), qPrintable(files.keys().join(u' ')));
        const QByteArray original = ReadAll(Data(s.original));
        const ContentReader content(path);
        QVERIFY(content.isWhole());
        QCOMPARE(content.size(), original.size());
        QCOMPARE(Readable(content), original);
        const RecognisedContent recognised = RecogniseContent(path);
        QCOMPARE(recognised.type, QString(s.type));
        QVERIFY(recognised.whole);
        QVERIFY(recognised.address.startsWith(QStringLiteral("http://127.0.0.1:")));
        if (*s.type)
            QCOMPARE(TypedFileName(QFileInfo(path).fileName(), recognised.address, recognised.type), s.name);
        TestTree out;
        QVERIFY(CopyContentFile(path, out.root() + "copy", ExistingTarget::Keep).copied());
        QCOMPARE(ReadAll(out.root() + "copy"), original);
    }

    // The window lists each medium once: the one also fetched by the page (in the HTTP cache too) is one
    // row naming the other file. The search writes nothing into the profile, no database file either.
    void searchListsEachMediumOnce_data() {
        QTest::addColumn<QString>("browser");
        QTest::newRow("chromium") << "chromium";
        QTest::newRow("firefox") << "firefox";
    }
    void searchListsEachMediumOnce() {
        QFETCH(QString, browser);
        const QString folder = ProfileFolder(browser);
        const QMap<QString, QByteArray> before = Fingerprint(folder);
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(folder);
        h->cbSubDirs->setChecked(true);
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(true);
        h.search();
        QStringList types;
        int twice = 0;
        for (int row = 0; row < h->lwFiles->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = h->lwFiles->topLevelItem(row);
            types << item->text(kType);
            const QString tip = item->toolTip(0);
            if (tip.contains(QStringLiteral("тот же файл: "))) {
                ++twice;
                QVERIFY2(tip.startsWith(QStringLiteral("http://127.0.0.1:")) &&
                             tip.contains(QStringLiteral("/tone.ogg")),
                         qPrintable(tip));
            }
        }
        types.sort();
        QCOMPARE(types, QStringList({"M4A", "MP3", "MP4", "OGG", "WAV"}));
        QCOMPARE(twice, 1);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(Fingerprint(folder), before);
    }

    // --extract saves every medium once under its proposed name, byte for byte; a second run saves nothing.
    void extractSavesEachOnce_data() { searchListsEachMediumOnce_data(); }
    void extractSavesEachOnce() {
        QFETCH(QString, browser);
        const QString folder = ProfileFolder(browser);
        const QMap<QString, QByteArray> before = Fingerprint(folder);
        TestTree destination;
        const ExtractionResult first = Extract(folder, destination.root());
        QCOMPARE(first.status, 0);
        const QMap<QString, QString> expected{{"Test Tones - Sine 440.mp3", "originals/tagged-v2.mp3"},
                                              {"clip.mp4", "originals/clip.mp4"},
                                              {"long-tone.wav", "originals-serviceworker/long-tone.wav"},
                                              {"tone.m4a", "originals/tone.m4a"},
                                              {"tone.ogg", "originals/tone.ogg"}};
        QCOMPARE(Entries(destination.root()), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(ReadAll(destination.root() + it.key()) == ReadAll(Data(it.value())),
                     qPrintable(it.key()));
        QVERIFY2(first.out.contains(QStringLiteral("1 the same as a medium saved above")),
                 qPrintable(first.out));
        const QMap<QString, QByteArray> saved = Fingerprint(destination.root());
        const ExtractionResult second = Extract(folder, destination.root());
        QCOMPARE(second.status, 0);
        QCOMPARE(Fingerprint(destination.root()), saved);
        QCOMPARE(Fingerprint(folder), before);
    }

    // A database that cannot be read gives no address, and the medium is still found whole; one that
    // another program holds locked is never waited for. Nothing is created beside it.
    void unreadableDatabase_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("addressKept");
        QTest::newRow("intact") << "intact" << true;
        QTest::newRow("garbage") << "garbage" << false;
        QTest::newRow("a folder in its place") << "folder" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("cut short") << "cut" << false;
        // The lock is no obstacle: the database is read from a private copy.
        QTest::newRow("locked by a writer") << "locked" << true;
    }
    void unreadableDatabase() {
        QFETCH(QString, damage);
        QFETCH(bool, addressKept);
        TestTree tree;
        QString cache;
        const QString body = CopyFirefoxStore(tree, &cache);
        QVERIFY(!body.isEmpty());
        const QString database = cache + QStringLiteral("caches.sqlite");
        const QString lockName = QStringLiteral("test-lock");
        if (damage == QStringLiteral("garbage")) {
            tree.file(database.mid(tree.root().size()), QByteArray(4096, 'x'));
            QFile::remove(database + QStringLiteral("-wal"));
        } else if (damage == QStringLiteral("folder")) {
            QFile::remove(database);
            QDir().mkpath(database);
        } else if (damage == QStringLiteral("missing")) {
            QFile::remove(database);
            QFile::remove(database + QStringLiteral("-wal"));
        } else if (damage == QStringLiteral("cut")) {
            QFile::resize(database, 100);
            QFile::remove(database + QStringLiteral("-wal"));
        }
        QSqlDatabase writer;
        if (damage == QStringLiteral("locked")) {
            writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
            writer.setDatabaseName(database);
            QVERIFY(writer.open());
            QSqlQuery query(writer);
            QVERIFY(query.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(query.exec(QStringLiteral("DELETE FROM response_headers")));
        }
        const QMap<QString, QByteArray> before = Fingerprint(tree.root());
        const RecognisedContent content = RecogniseContent(body);
        QCOMPARE(content.type, QString("WAV"));
        QVERIFY(content.whole);
        QCOMPARE(QUrl(content.address).path(), addressKept ? QString("/long-tone.wav") : QString());
        const ContentReader reader(body);
        QCOMPARE(Readable(reader), ReadAll(Data("originals-serviceworker/long-tone.wav")));
        QCOMPARE(Fingerprint(tree.root()), before);
        if (writer.isOpen()) {
            writer.rollback();
            writer.close();
        }
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(lockName);
    }

    // A database planted beside the bodies (whoever can write the cache folder can) is read only from a
    // plain table, read-only, each address bounded, under a deadline and until the reader's stop: what it
    // would run never runs long, and at worst it leaves its bodies without an address. The body itself is
    // found whole all the same, and nothing beside the store changes.
    void plantedDatabase_data() {
        using Result = CacheStorageAddresses::Result;
        QTest::addColumn<QStringList>("schema"); // "%1" stands for the body's name
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("address");
        const QString columns = PlantedDatabase::kColumns;
        const QStringList plain = PlantedDatabase::PlainTable(QStringLiteral("%1"));
        QTest::newRow("plain table") << plain << false << int(Result::Read) << "http://x/planted.wav";
        QTest::newRow("view over an endless recursive query")
            << QStringList{QStringLiteral(
                   "CREATE VIEW entries AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                   "FROM c) SELECT '%1' AS response_body_id, 'http://x/' || i AS "
                   "request_url_no_query, '' AS request_url_query, NULL AS "
                   "response_body_disk_size FROM c")}
            << false << int(Result::NoTable) << "";
        QTest::newRow("virtual table")
            << QStringList{QStringLiteral("CREATE VIRTUAL TABLE entries USING fts4(%1)")
                               .arg(QString(columns).remove(
                                   QRegularExpression(QStringLiteral(" (TEXT|INTEGER)")))),
                           QStringLiteral(
                               "INSERT INTO entries VALUES ('%1', 'http://x/planted.wav', '', NULL)")}
            << false << int(Result::NoTable) << "";
        QTest::newRow("triggers that would grow it")
            << plain +
                   QStringList{
                       QStringLiteral("CREATE TRIGGER grow AFTER INSERT ON entries BEGIN INSERT INTO "
                                      "entries SELECT * FROM entries; END"),
                       QStringLiteral("CREATE TRIGGER again AFTER UPDATE ON entries BEGIN DELETE FROM "
                                      "entries; END")}
            << false << int(Result::Read) << "http://x/planted.wav";
        // An address past 16 KiB drops its query part; a value past 1 MiB ends the read there.
        QTest::newRow("long query part")
            << QStringList{QStringLiteral("CREATE TABLE entries (%1)").arg(columns),
                           QStringLiteral("INSERT INTO entries VALUES ('%1', 'http://x/planted.wav', '?' || "
                                          "printf('%.*c', 100000, 'q'), NULL)")}
            << false << int(Result::Read) << "http://x/planted.wav";
        QTest::newRow("20 MB address")
            << QStringList{QStringLiteral("CREATE TABLE entries (%1)").arg(columns),
                           QStringLiteral(
                               "INSERT INTO entries VALUES ('%1', 'http://x/' || printf('%.*c', 20000000, "
                               "'a'), '', NULL)")}
            << false << int(Result::Read) << "";
        const QStringList slow = PlantedDatabase::SlowTable(QStringLiteral("%1"));
        QTest::newRow("rows that take minutes") << slow << false << int(Result::TimedOut) << "";
        QTest::newRow("rows that take minutes, stopped") << slow << true << int(Result::Stopped) << "";
    }
    void plantedDatabase() {
        QFETCH(QStringList, schema);
        QFETCH(bool, stop);
        QFETCH(int, result);
        QFETCH(QString, address);
        FirefoxCacheStorageForget();
        TestTree tree;
        QString cache;
        const QString body = CopyFirefoxStore(tree, &cache);
        const QString name = QFileInfo(body).completeBaseName();
        QStringList statements;
        for (const QString& statement : schema)
            statements << QString(statement).replace(QStringLiteral("%1"), name);
        QString error;
        QVERIFY2(PlantedDatabase::Plant(cache + QStringLiteral("caches.sqlite"), statements, &error),
                 qPrintable(error));
        const QMap<QString, QByteArray> before = Fingerprint(tree.root());
        int asked = 0;
        const KeepGoingScope scope([&] { return !stop || ++asked < 3; });
        const FirefoxStoredBody stored = FirefoxCacheStorageLookup(body);
        QCOMPARE(int(stored.databaseRead), result);
        QCOMPARE(stored.address, address);
        const RecognisedContent content = RecogniseContent(body);
        QCOMPARE(content.type, QString("WAV"));
        QVERIFY(content.whole);
        QCOMPARE(Fingerprint(tree.root()), before);
    }

    // A body cut at a chunk boundary, or still being written, decodes without a fault: the size the
    // database gives, or the name Firefox writes it under, tells it is not whole, and only its first part
    // may be saved, under a name that says so.
    void unfinishedBodies_data() {
        QTest::addColumn<bool>("stillWritten");
        QTest::newRow("cut at a chunk boundary") << false;
        QTest::newRow("still being written") << true;
    }
    void unfinishedBodies() {
        QFETCH(bool, stillWritten);
        TestTree tree;
        QString cache;
        QString body = CopyFirefoxStore(tree, &cache);
        const QByteArray stream = ReadAll(body);
        // The stream identifier (10 bytes), then the first chunk: its type, 24-bit length and data.
        const qsizetype firstChunk =
            10 + 4 + (uchar(stream.at(11)) | uchar(stream.at(12)) << 8 | uchar(stream.at(13)) << 16);
        if (stillWritten) {
            const QString written = body.chopped(6) + QStringLiteral(".tmp");
            QVERIFY(QFile::rename(body, written));
            body = written;
        } else {
            QVERIFY(QFile::resize(body, firstChunk));
        }
        const QByteArray original = ReadAll(Data("originals-serviceworker/long-tone.wav"));
        const qsizetype readable = stillWritten ? original.size() : 65536;
        const ContentReader content(body);
        QVERIFY(content.problem().isEmpty());
        QVERIFY(!content.isWhole());
        QCOMPARE(Readable(content), original.left(readable));
        QCOMPARE(content.medium().percentStored(), stillWritten ? -1 : int(firstChunk * 100 / stream.size()));
        const RecognisedContent recognised = RecogniseContent(body);
        QVERIFY(!recognised.whole);
        QVERIFY(PartOfMediumCanBeSaved(recognised));
        const ContentCopyResult whole = CopyContentFile(body, tree.root() + "whole", ExistingTarget::Keep);
        QCOMPARE(whole.problem, ContentCopyResult::Problem::NotWhole);
        QVERIFY(!QFileInfo::exists(tree.root() + "whole"));
    }

    // Damaged snappy streams neither crash nor give a medium called whole: the body counts as one that
    // does not decode, and no copy is made.
    void damagedSnappyStreams_data() {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("decodes");
        const QByteArray data = ReadAll(Data("originals-serviceworker/long-tone.wav"));
        const QByteArray good = Framed(data);
        QTest::newRow("whole") << good << true;
        QTest::newRow("uncompressed chunks and padding")
            << Identifier() + Chunk(0x01, Crc(data.left(65536)) + data.left(65536)) +
                   Chunk(0xfe, QByteArray(300, 0)) + Chunk(0x80, "skippable") + Identifier() +
                   Compressed(data.mid(65536))
            << true;
        for (const int cut : {12, 13, 20, 1000, 65000, int(good.size()) - 5000, int(good.size()) - 1})
            QTest::addRow("cut at %d", cut) << good.left(cut) << false;
        QTest::newRow("bad CRC, first chunk")
            << Identifier() + Compressed(data.left(65536), false) + Compressed(data.mid(65536)) << false;
        QTest::newRow("bad CRC, uncompressed")
            << Identifier() + Chunk(0x01, Crc(data.left(65536), false) + data.left(65536)) << false;
        QByteArray longer = good;
        longer[11] = char(0xff);
        longer[12] = char(0xff);
        longer[13] = char(0x00);
        QTest::newRow("length past the end") << longer << false;
        QByteArray huge = good;
        huge[13] = char(0x7f);
        QTest::newRow("length past any chunk") << huge << false;
        QTest::newRow("chunk shorter than its CRC") << Identifier() + Chunk(0x00, "ab") << false;
        QTest::newRow("reserved chunk type")
            << Identifier() + Chunk(0x02, "data") + Compressed(data) << false;
        QTest::newRow("identifier with other text")
            << Identifier() + Chunk(0xff, "sNaPpX") + Compressed(data.left(10)) << false;
        QTest::newRow("chunk inflating past 64 KiB") << Identifier() + Compressed(data.left(70000)) << false;
        QTest::newRow("uncompressed chunk past 64 KiB")
            << Identifier() + Chunk(0x01, Crc(data.left(65537)) + data.left(65537)) << false;
        QByteArray badData = Compressed(data.left(30000));
        badData[20] = char(badData[20] ^ 0x55);
        QTest::newRow("compressed bytes changed") << Identifier() + badData << false;
    }
    void damagedSnappyStreams() {
        QFETCH(QByteArray, stream);
        QFETCH(bool, decodes);
        TestTree tree;
        const QString path = tree.file("cache/morgue/1/{0000}.final", stream);
        const ContentReader content(path);
        QCOMPARE(content.isWhole(), decodes);
        QCOMPARE(content.problem().isEmpty(), decodes);
        const ContentCopyResult copy = CopyContentFile(path, tree.root() + "tone.wav", ExistingTarget::Keep);
        QCOMPARE(copy.copied(), decodes);
        if (decodes) {
            QCOMPARE(ReadAll(tree.root() + "tone.wav"),
                     ReadAll(Data("originals-serviceworker/long-tone.wav")));
            QCOMPARE(RecogniseContent(path).type, QString("WAV"));
        } else {
            QCOMPARE(copy.problem, ContentCopyResult::Problem::Undecodable);
            QVERIFY(!QFileInfo::exists(tree.root() + "tone.wav"));
            QVERIFY_THROWS_EXCEPTION(FileReadError, RecogniseContent(path));
        }
    }

    // Chromium's record of a kept response: its Content-Encoding and Content-Length describe what the
    // server sent, never the kept body; a Content-Range that covers less than the total makes the medium
    // partial; a record that does not parse is read as headers text, as the HTTP cache's are.
    void cacheStorageRecord_data() {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("whole");
        QTest::newRow("encoded, as Chromium keeps it")
            << QByteArray("Content-Encoding\0gzip\0Content-Length\0"
                          "99\0",
                          38)
            << false << true;
        QTest::newRow("range of a larger whole")
            << QByteArray("Content-Range\0bytes 0-5657/90000\0", 33) << false << false;
        QTest::newRow("record cut short") << QByteArray("Content-Encoding\0gzip\0", 22) << true << true;
    }
    void cacheStorageRecord() {
        QFETCH(QByteArray, headers);
        QFETCH(bool, cut);
        QFETCH(bool, whole);
        const auto field = [](int number, const QByteArray& bytes) -> QByteArray {
            return QByteArray(1, char(number << 3 | 2)) + char(bytes.size()) + bytes;
        };
        QByteArray response = QByteArray("\x08\xc8\x01", 3) + field(2, "OK");
        const QList<QByteArray> parts = headers.split('\0');
        for (int i = 0; i + 1 < parts.size(); i += 2)
            response += field(4, field(1, parts[i]) + field(2, parts[i + 1]));
        QByteArray record = field(1, field(1, "GET")) + field(2, response);
        if (cut) record.chop(3);
        const QByteArray ogg = ReadAll(Data("originals/tone.ogg"));
        QByteArray entry = EntryBuilder::Header("http://x/tone.ogg", 5) + ogg;
        EntryBuilder::EndRecord(entry, 0, 0);
        entry += record;
        EntryBuilder::EndRecord(entry, 0, quint32(record.size()));
        TestTree tree;
        const QString path = tree.file("0123456789abcdef_0", entry);
        const ContentReader content(path);
        QVERIFY(content.problem().isEmpty());
        QCOMPARE(content.isWhole(), whole);
        QCOMPARE(Readable(content), ogg);
        QCOMPARE(RecogniseContent(path).address, QString("http://x/tone.ogg"));
    }
};

QTEST_MAIN(ServiceWorkerTest)
#include "tst_service_worker.moc"
