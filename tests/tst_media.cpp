#include "CacheFixtures.h"
#include "EntryBuilder.h"
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "cache/ByteSource.h"
#include "media/FileContent.h"
#include "media/FileHead.h"
#include "media/IdenticalMedia.h"
#include "media/Medium.h"
#include "base/RowText.h"
#include "cache/SparseEntry.h"
#include "core/MessageBox.h"
#include "media/ContentCopy.h"

#include <QCheckBox>
#include <QPushButton>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTreeWidget>
#include <QScopeGuard>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <zlib.h>

// Media as the browsers played them: Chromium's sparse entries, Firefox's 206 answers, bodies the server
// encoded, media kept only in part; read, recognised, listed and copied through the one content reader.
namespace {
using namespace CacheFixtures;
using namespace EntryBuilder;
constexpr int kSize = 4, kType = 5;

// The "_0" (Chromium) or entry file (Firefox) in a folder whose address has exactly this path.
QString EntryWithPath(const QString& folder, const QString& path) {
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(u"_s")) continue;
        if (QUrl(ContentReader(file).entry().address).path() == path) return file;
    }
    return {};
}

// The bytes as a server sends them gzip-encoded.
QByteArray Gzip(const QByteArray& bytes) {
    QByteArray gzip(compressBound(uLong(bytes.size())) + 32, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(gzip.data());
    z.avail_out = uInt(gzip.size());
    deflate(&z, Z_FINISH);
    gzip.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return gzip;
}

QByteArray Readable(const ContentReader& content) {
    QByteArray bytes(content.size(), Qt::Uninitialized);
    if (!content.readAt(0, bytes.size(), bytes.data())) return "(unreadable)";
    return bytes;
}

// What the page of the fixture script fetched or played, and what the cache kept of it.
struct Played {
    const char* path;
    const char* original;
    const char* type;
    int percent;  // of the whole that is stored; 100 for a whole medium
    qint64 firstGap; // the bytes from 0 up to the first gap (for a whole medium its size)
    int pieces;
};
constexpr Played kChromiumPlayed[] = {
    // Played to their end in media elements: sparse entries.
    {"/tagged-v2.mp3", "tagged-v2.mp3", "MP3", 100, 4424, 2},
    {"/tone.m4a", "tone.m4a", "M4A", 100, 5019, 2},
    {"/tone.ogg", "tone.ogg", "OGG", 100, 5658, 2},
    {"/tone.flac", "tone.flac", "FLAC", 100, 14412, 2},
    {"/clip.mp4", "clip.mp4", "MP4", 100, 16129, 2},
    {"/movie.webm", "movie.webm", "WEBM", 100, 14231, 2},
    // Played from 4 KiB answers: one entry of several ranges.
    {"/pieces/tone.flac", "tone.flac", "FLAC", 100, 14412, 2},
    // fetch() with Range: one open range, and one file in two ranges.
    {"/tone.aac", "tone.aac", "AAC", 100, 4387, 2},
    {"/low-rate.mp3", "low-rate.mp3", "MP3", 100, 3213, 2},
    // Encoded answers: plain entries whose bodies are decoded.
    {"/gzip/tone.ogg", "tone.ogg", "OGG", 100, 5658, 1},
    {"/deflate/clip.flv", "clip.flv", "FLV", 100, 5557, 1},
    {"/br/movie.webm", "movie.webm", "WEBM", 100, 14231, 1},
    {"/zstd/tone.m4a", "tone.m4a", "M4A", 100, 5019, 1},
    // Kept in part: the first 1000 bytes; two ranges with a gap; a media element stopped early; a
    // fetch left during a slow answer (a plain entry shorter than its Content-Length).
    {"/tagged-v1.mp3", "tagged-v1.mp3", "MP3", 22, 1000, 2},
    {"/tone.wav", "tone.wav", "WAV", 75, 2000, 2},
    {"/slow/videoplayback.mp4", "videoplayback.mp4", "MP4", 32, 2048, 2},
    {"/slow/clip.mp4", "clip.mp4", "MP4", 76, 12288, 1},
};
// Firefox keeps one entry per address: a media element's 206 answer whole when its Content-Range covers
// the total, encoded answers as sent. It keeps no fetch() with a closed range, nor the element stopped early.
constexpr Played kFirefoxPlayed[] = {
    {"/tagged-v2.mp3", "tagged-v2.mp3", "MP3", 100, 4424, 1},
    {"/tone.m4a", "tone.m4a", "M4A", 100, 5019, 1},
    {"/tone.ogg", "tone.ogg", "OGG", 100, 5658, 1},
    {"/tone.flac", "tone.flac", "FLAC", 100, 14412, 1},
    {"/clip.mp4", "clip.mp4", "MP4", 100, 16129, 1},
    {"/movie.webm", "movie.webm", "WEBM", 100, 14231, 1},
    {"/tone.aac", "tone.aac", "AAC", 100, 4387, 1},
    {"/gzip/tone.ogg", "tone.ogg", "OGG", 100, 5658, 1},
    {"/deflate/clip.flv", "clip.flv", "FLV", 100, 5557, 1},
    {"/br/movie.webm", "movie.webm", "WEBM", 100, 14231, 1},
    {"/zstd/tone.m4a", "tone.m4a", "M4A", 100, 5019, 1},
    // Kept in part: of the 4 KiB answers only the first ("206", "bytes 0-4095/14412"); the fetch left
    // during a slow answer (a "200" body shorter than its Content-Length).
    {"/pieces/tone.flac", "tone.flac", "FLAC", 28, 4096, 1},
    {"/slow/clip.mp4", "clip.mp4", "MP4", 88, 14336, 1},
};

struct PlayedCache {
    const char* browser;
    const char* folder;
    const Played* rows;
    int count;
    const Played* begin() const { return rows; }
    const Played* end() const { return rows + count; }
};
const PlayedCache kPlayedCaches[] = {
    {"chromium", "chromium-played/Cache_Data/", kChromiumPlayed, int(std::size(kChromiumPlayed))},
    {"firefox", "firefox-played/cache2/entries/", kFirefoxPlayed, int(std::size(kFirefoxPlayed))},
};

void AddPlayedCacheRows() {
    QTest::addColumn<int>("cache");
    for (int c = 0; c < int(std::size(kPlayedCaches)); ++c) QTest::addRow("%s", kPlayedCaches[c].browser) << c;
}

} // namespace

class MediaTest : public QObject {
    Q_OBJECT
private slots:
    void init() { MessageBox::clearShown(); }

    // Each medium reads as the original, whole; one kept in part says how much is there, reads up to its
    // first gap, and is copied whole never, up to the gap when asked.
    void playedMedia_data() {
        QTest::addColumn<int>("cache");
        QTest::addColumn<int>("index");
        for (int c = 0; c < int(std::size(kPlayedCaches)); ++c) {
            for (int i = 0; i < kPlayedCaches[c].count; ++i)
                QTest::addRow("%s %s", kPlayedCaches[c].browser, kPlayedCaches[c].rows[i].path) << c << i;
        }
    }
    void playedMedia() {
        QFETCH(int, cache);
        QFETCH(int, index);
        const Played& p = kPlayedCaches[cache].rows[index];
        const QString path = EntryWithPath(Data(kPlayedCaches[cache].folder), p.path);
        QVERIFY2(!path.isEmpty(), p.path);
        const QByteArray original = ReadAll(Data("originals/") + p.original);
        const ContentReader content(path);
        QCOMPARE(content.isWhole(), p.percent == 100);
        QCOMPARE(content.medium().percentStored(), p.percent);
        QCOMPARE(content.medium().pieces.size(), p.pieces);
        QCOMPARE(content.medium().pieces.first(), path);
        QCOMPARE(content.size(), p.firstGap);
        QCOMPARE(Readable(content), original.left(p.firstGap));
        const RecognisedContent recognised = RecogniseContent(path);
        QCOMPARE(recognised.type, QString(p.type));
        QCOMPARE(recognised.whole, p.percent == 100);

        TestTree out;
        const ContentCopyResult whole = CopyContentFile(path, out.root() + "whole", ExistingTarget::Keep);
        const ContentCopyResult part =
            CopyContentFile(path, out.root() + "part", ExistingTarget::Keep, {}, {}, MediumPart::UpToFirstGap);
        QVERIFY(part.copied());
        QCOMPARE(ReadAll(out.root() + "part"), original.left(p.firstGap));
        if (p.percent == 100) {
            QVERIFY(whole.copied());
            QCOMPARE(ReadAll(out.root() + "whole"), original);
        } else {
            QCOMPARE(whole.problem, ContentCopyResult::Problem::NotWhole);
            QCOMPARE(Entries(out.root()), QStringList{"part"});
        }
    }

    // The window lists one row per medium: a sparse entry's "_0" with the medium's size, its pieces and
    // address in the tooltip, and how much there is of a medium kept in part. Identical media (played and
    // fetched encoded, played whole and in pieces) are one row naming the other file.
    void searchListsMedia_data() { AddPlayedCacheRows(); }
    void searchListsMedia() {
        QFETCH(int, cache);
        const PlayedCache& played = kPlayedCaches[cache];
        const QString folder = Data(played.folder);
        const QMap<QString, QByteArray> before = Fingerprint(folder);
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(folder);
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(true);
        h.search();
        // Whole media by their original, media kept in part each on its own.
        const auto medium = [](const Played& p) { return p.percent == 100 ? QString(p.original) : QString(p.path); };
        QMultiMap<QString, const Played*> groups;
        for (const Played& p : played) groups.insert(medium(p), &p);
        QCOMPARE(h->lwFiles->topLevelItemCount(), groups.uniqueKeys().size());
        QSet<QString> seen;
        for (int row = 0; row < h->lwFiles->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = h->lwFiles->topLevelItem(row);
            QVERIFY2(QFileInfo(folder + item->text(0)).isFile() && !item->text(0).endsWith("_s"),
                     qPrintable(item->text(0)));
            const QStringList tip = item->toolTip(0).split(u'\n');
            const QString address = QUrl(tip.first()).path();
            const auto p = std::find_if(played.begin(), played.end(), [&](const Played& x) { return address == x.path; });
            QVERIFY2(p != played.end(), qPrintable(address));
            QVERIFY(!seen.contains(medium(*p)));
            seen.insert(medium(*p));
            QCOMPARE(item->text(kType), QString(p->type));
            QCOMPARE(item->text(kSize), SizeText(p->firstGap));
            QStringList expectedTip{tip.first()};
            if (p->pieces > 1) expectedTip << folder + item->text(0) << folder + item->text(0).left(17) + u's';
            for (const Played* other : groups.values(medium(*p))) {
                if (other != p) expectedTip << QStringLiteral("тот же файл: ") + EntryWithPath(folder, other->path);
            }
            QCOMPARE(tip, expectedTip);
            const QString partTip = p->percent == 100 ? QString() : QStringLiteral("частично, %1%").arg(p->percent);
            QCOMPARE(item->toolTip(kType), partTip);
        }
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(Fingerprint(folder), before);
    }

    // Damaged ranges files never make a medium called whole unless all of it is there and right.
    void damagedRanges_data() {
        QTest::addColumn<QByteArray>("ranges");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QByteArray>("readable");
        const QByteArray a(3000, 'a'), b(2000, 'b');
        const QByteArray good = SparseRanges("http://x/m.mp3", {{0, a}, {3000, b}});
        QTest::newRow("both ranges") << good << true << (a + b);
        QTest::newRow("written last first") << SparseRanges("http://x/m.mp3", {{3000, b}, {0, a}}) << true << (a + b);
        QTest::newRow("duplicate range") << SparseRanges("http://x/m.mp3", {{0, a}, {0, a}, {3000, b}}) << true
                                         << (a + b);
        QTest::newRow("overlapping ranges")
            << SparseRanges("http://x/m.mp3", {{0, a}, {2000, a.left(1000) + b}}) << true << (a + b);
        QTest::newRow("gap") << SparseRanges("http://x/m.mp3", {{0, a}, {3500, b.left(1500)}}) << false << a;
        QTest::newRow("bad CRC") << SparseRanges("http://x/m.mp3", {{0, a}, {3000, b, false}}) << false << a;
        QTest::newRow("past the total") << SparseRanges("http://x/m.mp3", {{0, a}, {3000, b + "extra"}}) << false
                                        << (a + b + "extra");
        for (const int cut : {10, 30, 60, 100, 3100, int(good.size()) - 1000, int(good.size()) - 1})
            QTest::addRow("cut at %d", cut) << good.left(cut) << false << (cut > 3100 ? a : QByteArray());
        // A length that points past the end of the file, and a negative offset.
        QByteArray tooLong = good;
        const int secondRecord = 24 + int(QByteArray("1/0/_dk_http://127.0.0.1 http://127.0.0.1 http://x/m.mp3").size()) + 32 + 3000;
        tooLong[secondRecord + 16 + 3] = 0x7f;
        QTest::newRow("length past the end") << tooLong << false << a;
        QByteArray negative = good;
        negative[secondRecord + 8 + 7] = char(0x80);
        QTest::newRow("negative offset") << negative << false << a;
    }
    void damagedRanges() {
        QFETCH(QByteArray, ranges);
        QFETCH(bool, whole);
        QFETCH(QByteArray, readable);
        TestTree tree;
        const QByteArray headers = QByteArray("HTTP/1.1 206 Partial Content\0Content-Range: bytes 0-4999/5000\0", 61);
        const QString main = tree.file("0123456789abcdef_0", ChromiumEntry("http://x/m.mp3", {}, headers));
        tree.file("0123456789abcdef_s", ranges);
        const ContentReader content(main);
        QVERIFY(content.isOpen());
        QCOMPARE(content.isWhole(), whole);
        QCOMPARE(Readable(content), readable);
        const ContentCopyResult copy = CopyContentFile(main, tree.root() + "copy", ExistingTarget::Keep);
        QCOMPARE(copy.copied(), whole);
        if (whole) QCOMPARE(ReadAll(tree.root() + "copy"), readable);
    }

    // Identical media are told by their whole content: the same size and the same first and last 4 KiB are
    // not enough; a medium read through an open reader, by path, or as a plain file saved earlier compare alike.
    void identicalMediaByContent_data() {
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<bool>("viaReader");
        QTest::addColumn<bool>("plainFile");
        QTest::addColumn<bool>("same");
        const QByteArray ends(4096, 'e'), middle(3000, 'm');
        const QByteArray medium = ends + middle + ends;
        QByteArray changedMiddle = medium;
        changedMiddle[5000] = 'x';
        QByteArray changedHead = medium;
        changedHead[10] = 'x';
        for (const bool viaReader : {false, true}) {
            const char* how = viaReader ? "open" : "by path";
            QTest::addRow("same content, %s", how) << medium << viaReader << false << true;
            QTest::addRow("middle differs, %s", how) << changedMiddle << viaReader << false << false;
            QTest::addRow("head differs, %s", how) << changedHead << viaReader << false << false;
        }
        QTest::newRow("saved earlier, same content") << medium << false << true << true;
        QTest::newRow("saved earlier, middle differs") << changedMiddle << false << true << false;
    }
    void identicalMediaByContent() {
        QFETCH(QByteArray, other);
        QFETCH(bool, viaReader);
        QFETCH(bool, plainFile);
        QFETCH(bool, same);
        const QByteArray ends(4096, 'e'), middle(3000, 'm');
        const QByteArray medium = ends + middle + ends;
        TestTree tree;
        // The medium is an encoded Chromium entry's body; the other a plain file of the same size.
        const QByteArray headers = QByteArray("HTTP/1.1 200 OK\0Content-Encoding: gzip\0", 39);
        const QString entry = tree.file("00000000000000ab_0", ChromiumEntry("http://x/m.ogg", Gzip(medium), headers));
        const QString file = tree.file("other.ogg", other);
        IdenticalMedia known;
        const IdenticalMedia::Kind kind = plainFile ? IdenticalMedia::Kind::PlainFile : IdenticalMedia::Kind::Medium;
        QCOMPARE(known.add(file, other.size(), kind), 0);
        const ContentReader reader(entry);
        QCOMPARE(reader.size(), medium.size());
        const int found = known.find(entry, medium.size(), IdenticalMedia::Kind::Medium, viaReader ? &reader : nullptr);
        QCOMPARE(found, same ? 0 : -1);
    }

    // The ranges of a file are checked against their CRCs once and remembered; a "_s" written again
    // (the same size, a byte of a range changed) is checked anew and its medium is no longer whole, and
    // one mended is whole again.
    void rangesCheckedAgainWhenRewritten() {
        TestTree tree;
        const QByteArray a(3000, 'a'), b(2000, 'b');
        const QByteArray headers = QByteArray("HTTP/1.1 206 Partial Content\0Content-Range: bytes 0-4999/5000\0", 61);
        const QString main = tree.file("0123456789abcdef_0", ChromiumEntry("http://x/m.mp3", {}, headers));
        const QByteArray good = SparseRanges("http://x/m.mp3", {{0, a}, {3000, b}});
        const QString ranges = tree.file("0123456789abcdef_s", good);
        for (const bool damage : {false, true, false, true}) {
            QByteArray bytes = good;
            if (damage) bytes[bytes.size() - 1] = 'c';
            if (QFileInfo(ranges).size() != bytes.size() || ReadAll(ranges) != bytes) {
                QFile file(ranges);
                QVERIFY(file.open(QIODevice::ReadWrite));
                QCOMPARE(file.write(bytes), bytes.size());
            }
            for (int open = 0; open < 2; ++open) {
                const ContentReader content(main);
                QCOMPARE(content.isWhole(), !damage);
                QCOMPARE(RecogniseContent(main).whole, !damage);
            }
            QCOMPARE(CopyContentFile(main, tree.root() + "copy", ExistingTarget::Replace).copied(), !damage);
        }
    }

    // "Удалить" on a sparse entry's row deletes its ranges file with its "_0" (the medium's bytes are
    // there); nothing else in the folder changes.
    void deleteSparseRow() {
        TestTree tree;
        const QString source = Data("chromium-played/Cache_Data/");
        for (const QString& name : QDir(source).entryList(QDir::Files))
            tree.file(name, ReadAll(source + name));
        const QString folder = tree.root();
        const QString main = EntryWithPath(folder, "/tone.wav"); // kept in part, listed on its own
        const QString ranges = main.left(main.size() - 1) + u's';
        QVERIFY(QFileInfo::exists(ranges));
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(folder);
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(true);
        h->optEnableEraseOption->setChecked(true);
        h->optCopyMsg->setChecked(true);
        h.search();
        const int rows = h->lwFiles->topLevelItemCount();
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < rows; ++i) {
            if (folder + h->lwFiles->topLevelItem(i)->text(0) == main) row = h->lwFiles->topLevelItem(i);
        }
        QVERIFY(row);
        QVERIFY(row->toolTip(0).contains(ranges));
        QMap<QString, QByteArray> others = Fingerprint(folder);
        others.remove(main);
        others.remove(ranges);
        h->lwFiles->setCurrentItem(row);
        row->setSelected(true);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h->bErase->click();
        QCOMPARE(MessageBox::shown().size(), 2);
        QCOMPARE(MessageBox::shown().at(1).text, QString("Было удалено 2 файла"));
        QVERIFY(!QFileInfo::exists(main));
        QVERIFY(!QFileInfo::exists(ranges));
        QCOMPARE(Fingerprint(folder), others);
        QCOMPARE(h->lwFiles->topLevelItemCount(), rows - 1);
    }

    // A "_0" cut short by a killed browser (header and key only) still names the medium its "_s" holds.
    void cutShortMainFile() {
        TestTree tree;
        const QByteArray entry = ChromiumEntry("http://x/m.ogg", {}, QByteArray("HTTP/1.1 206 Partial\0", 21));
        const QString main = tree.file("00000000000000aa_0", entry.left(24 + 57));
        const QByteArray body = "OggS" + QByteArray(400, 'o');
        tree.file("00000000000000aa_s", SparseRanges("http://x/m.ogg", {{0, body}}));
        const ContentReader content(main);
        QCOMPARE(content.entry().address, QString("http://x/m.ogg"));
        QCOMPARE(Readable(content), body);
        // Without headers the whole size is unknown: the medium is not called whole.
        QVERIFY(!content.isWhole());
        QCOMPARE(RecogniseContent(main).type, QString("OGG"));
    }

    // A file where Firefox keeps its entries that does not parse as one may hold the browser's records
    // after the body: no part of it is copied, and it is never called whole. Elsewhere the same bytes
    // are a plain file.
    // --extract opens the files it walks through their folder's descriptor ("/proc/self/fd/<n>/<name>"): the
    // folder a file lies in counts all the same.
    void firefoxFileThatDoesNotParse_data() {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("throughFolder");
        QTest::addColumn<bool>("browsersFile");
        for (const bool throughFolder : {false, true}) {
            const char* how = throughFolder ? ", through its folder" : "";
            QTest::addRow("entries%s", how) << "cache2/entries/0123456789ABCDEF0123456789ABCDEF01234567" << throughFolder
                                            << true;
            QTest::addRow("doomed%s", how) << "cache2/doomed/2022518483" << throughFolder << true;
            QTest::addRow("elsewhere%s", how) << "music/tone.ogg" << throughFolder << false;
            QTest::addRow("a folder named doomed elsewhere%s", how) << "music/doomed/2022518483" << throughFolder
                                                                     << false;
        }
    }
    void firefoxFileThatDoesNotParse() {
        QFETCH(QString, relativePath);
        QFETCH(bool, throughFolder);
        QFETCH(bool, browsersFile);
        TestTree tree;
        const QByteArray bytes = ReadAll(Data("originals/tone.ogg")) + QByteArray(":http://x/tone.ogg\0response-head\0", 34);
        QString path = tree.file(relativePath, bytes);
        const int folder = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(folder >= 0);
        const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
        if (throughFolder) path = QStringLiteral("/proc/self/fd/%1/%2").arg(folder).arg(QFileInfo(path).fileName());
        const RecognisedContent content = RecogniseContent(path);
        QCOMPARE(content.type, QString("OGG"));
        QCOMPARE(content.whole, !browsersFile);
        QCOMPARE(PartOfMediumCanBeSaved(content), !browsersFile);
        for (const MediumPart part : {MediumPart::Whole, MediumPart::UpToFirstGap}) {
            const QString target = tree.root() + QString::number(int(part));
            const ContentCopyResult copy = CopyContentFile(path, target, ExistingTarget::Keep, {}, {}, part);
            QCOMPARE(copy.copied(), !browsersFile);
            QCOMPARE(QFileInfo::exists(target), !browsersFile);
        }
    }

    // A body that does not decode is unreadable: recognition reports it, the copy refuses it, and no
    // encoded bytes are saved under a media name; a body that decodes to far more than the limit is
    // stopped.
    void undecodableBodies_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        const QByteArray ogg = ReadAll(Data("originals/tone.ogg"));
        const QByteArray gzip = Gzip(ogg);
        QTest::newRow("gzip cut short") << QByteArray("gzip") << gzip.left(gzip.size() / 2) << "cannot be decoded";
        QTest::newRow("gzip with a bad byte") << QByteArray("gzip") << QByteArray(gzip).replace(20, 8, "garbage!")
                                              << "cannot be decoded";
        QTest::newRow("not gzip at all") << QByteArray("gzip") << ogg << "cannot be decoded";
        QTest::newRow("br garbage") << QByteArray("br") << QByteArray(500, '\xff') << "cannot be decoded";
        QTest::newRow("zstd garbage") << QByteArray("zstd") << ogg << "cannot be decoded";
        QTest::newRow("unknown encoding") << QByteArray("compress") << ogg << "unknown content encoding";
        // 40 MiB of zeros in a few tens of KiB: more than 64 times its size plus 16 MiB.
        const QByteArray zeros(40 << 20, '\0');
        QByteArray bomb(compressBound(uLong(zeros.size())), '\0');
        uLongf bombSize = uLongf(bomb.size());
        compress2(reinterpret_cast<Bytef*>(bomb.data()), &bombSize, reinterpret_cast<const Bytef*>(zeros.constData()),
                  uLong(zeros.size()), 9);
        bomb.truncate(qsizetype(bombSize));
        QTest::newRow("deflate bomb") << QByteArray("deflate") << bomb << "decodes to more than";
    }
    void undecodableBodies() {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        TestTree tree;
        const QByteArray headers = "HTTP/1.1 200 OK" + QByteArray(1, '\0') + "Content-Encoding: " + encoding;
        const QString path = tree.file("00000000000000bb_0", ChromiumEntry("http://x/tone.ogg", body, headers));
        const ContentReader content(path);
        QVERIFY2(content.problem().contains(reason), qPrintable(content.problem()));
        QVERIFY(!content.isWhole());
        QVERIFY_THROWS_EXCEPTION(FileReadError, RecogniseContent(path));
        const ContentCopyResult copy = CopyContentFile(path, tree.root() + "tone.ogg", ExistingTarget::Keep);
        QCOMPARE(copy.problem, ContentCopyResult::Problem::Undecodable);
        QCOMPARE(Entries(tree.root()), QStringList{"00000000000000bb_0"});
    }
};

QTEST_MAIN(MediaTest)
#include "tst_media.moc"
