/*
 * Tests that cache entries fetched in pieces are assembled into single streams. The pieces are
 * byte-range slices, HLS segments, and DASH init and media segments. Some tests build synthetic
 * Chromium entries in a temporary tree; others use fixture caches the browsers wrote. Both run the
 * probe-and-take path a search uses (AssembleIn), then check the AssembledMedia registry, the
 * joined bytes, the recognised type and name, copies, and GStreamer playback length. Parser tests
 * call ParseSliceAddress, ParseHlsPlaylist and ParseDashManifest directly. The window tests drive
 * a FormHarness, and the last test runs the built program with --extract.
 */
#include "CacheFixtures.h"
#include "EntryBuilder.h"
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "analysis/EntryProbe.h"
#include "base/FileNameCodec.h"
#include "base/RowText.h"
#include "core/MessageBox.h"
#include "media/AssembledMedia.h"
#include "media/ContentCopy.h"
#include "media/DashManifest.h"
#include "media/FileContent.h"
#include "media/HlsPlaylist.h"
#include "media/StreamAddress.h"
#include "media/StreamAssembly.h"
#include "names/Id3v1Tag.h"
#include "names/ProposedName.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <fcntl.h>
#include <gst/gst.h>
#include <unistd.h>

// Streams fetched in pieces (range slices, HLS segments, DASH segments) come back as one medium: grouped
// by their addresses and playlists, joined in order, listed, named, copied and saved once.
namespace {
using namespace CacheFixtures;
using namespace EntryBuilder;
// Column indices in the file list, read with item->text in windowListsStreams; column 0 holds the
// entry's file name and column 1 the proposed name.
constexpr int kSize = 4, kType = 5;

// Builds an ISO BMFF box: a 32-bit big-endian size, the four-character type, then the payload. A
// 100-byte payload gives size 108, written as the bytes 00 00 00 6C.
QByteArray Box(const char* type, const QByteArray& payload) {
    // The size counts the 8 header bytes (4 for the size, 4 for the type) as well as the payload.
    const quint32 size = quint32(8 + payload.size());
    QByteArray out;
    // Shifts 24, 16, 8, 0 write the most significant byte first, as the box format needs.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((size >> shift) & 0xFF);
    // The type is appended as a C string, so only its four characters go in and the header stays 8
    // bytes.
    return out + type + payload;
}
// An ftyp box, then a moov box around a 100-byte mvhd filled with the tag. Each tag gives a
// distinct body, so the grouping test can tell which init segment was joined. The ftyp payload
// length is passed explicitly because the literal holds zero bytes.
QByteArray InitSegment(char tag) {
    return Box("ftyp", QByteArray("iso5\0\0\0\1iso5dash", 16)) +
           Box("moov", Box("mvhd", QByteArray(100, tag)));
}
// A moof box of 40 tag bytes and an mdat of 300, 356 bytes in all. segmentsAlone shows such a body
// alone is no medium, but is one after an init segment.
QByteArray MediaSegment(char tag) {
    return Box("moof", QByteArray(40, tag)) + Box("mdat", QByteArray(300, tag));
}

// What the assembly makes of the cache entries in the folder, read as a search reads them: the streams,
// and the registry filled.
std::vector<std::shared_ptr<const AssembledStream>> AssembleIn(const QString& folder) {
    // The registry is cleared first, so it holds only what this folder yields.
    AssembledMedia::clear();
    std::vector<QByteArray> names;
    // Only files, sorted by name. Names that cannot be cache entries are left out before probing.
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (StreamAssembly::MayBeCacheEntry(name)) names.push_back(FileNameCodec::encode(name));
    }
    // The folder is opened as a directory descriptor and passed to the probe with the encoded
    // names. O_CLOEXEC keeps it out of child processes.
    const int fd = ::open(FileNameCodec::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<ProbedEntry> probes =
        ProbeFolderEntries(fd, folder, names, std::vector<char>(names.size(), 0));
    ::close(fd);
    FolderEntries entries;
    return entries.take(std::move(probes), names);
}

// Reads all the content ContentReader presents for the file, which for an assembled stream's main
// file is the joined pieces. A failed read returns a marker text, so a comparison with the
// expected bytes fails visibly.
QByteArray Readable(const QString& main) {
    const ContentReader content(main);
    QByteArray bytes(content.size(), Qt::Uninitialized);
    if (!content.readAt(0, bytes.size(), bytes.data())) return "(unreadable)";
    return bytes;
}

// The fixture originals joined in the given order: the bytes a correctly joined stream must equal.
QByteArray Originals(const QStringList& names) {
    QByteArray out;
    for (const QString& name : names)
        out += ReadAll(Data("originals/streams/") + name);
    return out;
}

// The entry in the folder whose address ends so.
QString EntryEndingWith(const QString& folder, const QString& end) {
    // Returns the first match in directory order, or an empty string when no entry's address ends
    // so; callers check for empty.
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        if (ContentReader(folder + name).entry().address.endsWith(end)) return folder + name;
    }
    return {};
}

// How long GStreamer plays the file, decoded as fast as it goes: from the start of the first buffer any
// sink got to the end of the last one, in seconds; -1 when it does not play to its end without an error.
struct Played {
    // Buffer times in GStreamer nanoseconds; -1 until a timestamped buffer arrives.
    gint64 first = -1, last = -1;
};
// Handoff callback shared by both fake sinks. It keeps the earliest start and the latest end over
// audio and video. Buffers at 0 s and 3.96 s, each 40 ms long, give first 0 and last 4 s.
void NoteBuffer(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
    // Buffers without a presentation time carry no position, so they cannot widen the span.
    if (!GST_BUFFER_PTS_IS_VALID(buffer)) return;
    auto* played = static_cast<Played*>(data);
    const gint64 start = gint64(GST_BUFFER_PTS(buffer));
    const gint64 end =
        start + (GST_BUFFER_DURATION_IS_VALID(buffer) ? gint64(GST_BUFFER_DURATION(buffer)) : 0);
    if (played->first < 0 || start < played->first) played->first = start;
    if (end > played->last) played->last = end;
}
double PlayedSeconds(const QString& file) {
    gst_init(nullptr, nullptr);
    GstElement* player = gst_element_factory_make("playbin", nullptr);
    // Without playbin the function returns -1, which fails the caller's range check.
    if (!player) return -1;
    Played played;
    for (const char* property : {"video-sink", "audio-sink"}) {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        // sync FALSE lets the sinks take buffers as fast as they are decoded instead of in real
        // time. signal-handoffs makes them emit handoff for each buffer.
        g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
        g_signal_connect(sink, "handoff", G_CALLBACK(NoteBuffer), &played);
        // Both sinks point at the same Played, so audio and video buffers widen one span.
        g_object_set(player, property, sink, nullptr);
    }
    // The local path becomes a file URI, percent-encoded as playbin needs.
    g_object_set(player, "uri", QUrl::fromLocalFile(file).toEncoded().constData(), nullptr);
    gst_element_set_state(player, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(player);
    // Waits at most 60 seconds for end of stream or an error. On a timeout the message is null,
    // which counts as not ended.
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    // The pipeline is taken to the NULL state before the last unref, so its resources are
    // released.
    gst_element_set_state(player, GST_STATE_NULL);
    gst_object_unref(player);
    // Nanoseconds become seconds: first 0 and last 4000000000 give 4.0. An error, a timeout or no
    // timestamped buffer give -1.
    return ended && played.last >= 0 ? double(played.last - played.first) / GST_SECOND : -1;
}

// The streams the browsers played (scripts/make-cache-fixtures.sh, mode streams): the end of the main
// file's address, type, name, the originals in order, the pieces, the seconds it plays.
struct RealStream {
    // Matched with endsWith against the entry's address, so a suffix is enough.
    const char* mainAddress;
    const char* type;
    const char* name;
    const char* originals; // comma-separated
    // Compared with layout.joinedPieces. seconds is the expected playback length; realStreams
    // allows 0.3 s less or 0.5 s more.
    int pieces;
    double seconds;
};
// Both fixture caches hold these four streams, so the test compares the number of streams found
// with this table's size. The DASH stream has five pieces: the init segment and four chunks. The
// two WEBM rows share a name, which is why --extract saves one as "videoplayback (2).webm".
constexpr RealStream kRealStreams[] = {
    {"/hls/stream.m3u8", "TS", "stream.ts", "segment0.ts,segment1.ts,segment2.ts,segment3.ts", 4, 4},
    {"/dash/init-0.mp4", "MP4", "manifest.mp4",
     "init-0.mp4,chunk-0-00001.m4s,chunk-0-00002.m4s,chunk-0-00003.m4s,chunk-0-00004.m4s", 5, 4},
    {"itag=43&mime=video%2Fwebm&clen=23007&range=0-8191&rn=1", "WEBM", "videoplayback.webm",
     "slices-video.webm", 3, 3},
    {"itag=251&mime=audio%2Fwebm&clen=13314&range=0-4095&rn=2", "WEBM", "videoplayback.webm",
     "slices-audio.webm", 4, 3},
};

// Any browser other than "chromium" selects the Firefox fixture.
QString CacheFolder(const QString& browser) {
    return browser == QStringLiteral("chromium") ? Data("chromium-streams/Cache_Data/")
                                                 : Data("firefox-streams/cache2/entries/");
}

// A copy of a fixture cache in a temporary folder, for tests that change it.
QString CopyFolder(const QString& from, TestTree& tree) {
    // Copies only the top-level files. Tests that delete entries then change the temporary copy,
    // never the fixtures.
    for (const QString& name : QDir(from).entryList(QDir::Files))
        tree.file(name, ReadAll(from + name));
    return tree.root();
}

} // namespace

// Each private slot is a test function, and each slot ending in _data supplies the rows for the
// slot of the same name.
class StreamsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function. Clearing the shown-box log and the registry
    // keeps one test's message boxes and streams out of the next.
    void init() {
        MessageBox::clearShown();
        AssembledMedia::clear();
    }

    // Slices of one resource share a key; the range, and parameters that change per request, are not in
    // it; those that name the rendition are.
    void sliceAddresses_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("sameStream");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<qint64>("total");
        // rn, rbuf and cpn differ between requests, yet both slices must get the same key. total
        // is -1 because no clen is given.
        QTest::newRow("per-request parameters")
            << "https://v.example/videoplayback?id=1&itag=43&range=0-99&rn=1&cpn=x"
            << "https://v.example/videoplayback?id=1&itag=43&range=100-199&rn=7&rbuf=3&cpn=y" << true
            << qint64(0) << qint64(99) << qint64(-1);
        // itag names the rendition, so the keys differ. clen=500 gives a total of 500.
        QTest::newRow("renditions") << "https://v.example/videoplayback?id=1&itag=43&clen=500&range=0-99"
                                    << "https://v.example/videoplayback?id=1&itag=251&clen=500&range=100-199"
                                    << false << qint64(0) << qint64(99) << qint64(500);
        // A different mime also separates the streams; the first address's range 5-9 gives start
        // 5, end 9.
        QTest::newRow("mime") << "https://v.example/vp?mime=audio%2Fwebm&range=5-9"
                              << "https://v.example/vp?mime=video%2Fwebm&range=0-4" << false << qint64(5)
                              << qint64(9) << qint64(-1);
        // A bytes= range inside the path is found as well: 200-299 gives start 200, end 299.
        QTest::newRow("bytes= in the path") << "https://cdn.example/v/bytes=200-299/file.mp4"
                                            << "https://cdn.example/v/bytes=0-199/file.mp4" << true
                                            << qint64(200) << qint64(299) << qint64(-1);
        // "range/0-" has no end, so end is -1.
        QTest::newRow("range/ in the path")
            << "https://cdn.example/v/range/0-/file.mp4"
            << "https://cdn.example/v/range/10-20/file.mp4" << true << qint64(0) << qint64(-1) << qint64(-1);
        // bytes= is found in the query wherever it stands among the parameters.
        QTest::newRow("bytes= in the query")
            << "https://cdn.example/f.webm?bytes=7-8&x=1"
            << "https://cdn.example/f.webm?x=1&bytes=0-6" << true << qint64(7) << qint64(8) << qint64(-1);
    }
    void sliceAddresses() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, sameStream);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(qint64, total);
        // Each row's start, end and total are checked on the first address only.
        const SliceAddress first = ParseSliceAddress(a), second = ParseSliceAddress(b);
        QVERIFY(first.ranged && second.ranged);
        QCOMPARE(first.key == second.key, sameStream);
        // Neither the range nor a bytes= part may stay in the key, or no two slices would share
        // it.
        QVERIFY(!first.key.contains(QStringLiteral("range")) &&
                !first.key.contains(QStringLiteral("bytes=")));
        QCOMPARE(first.start, start);
        QCOMPARE(first.end, end);
        QCOMPARE(first.total, total);
        // An address without a range is not ranged at all.
        QVERIFY(!ParseSliceAddress(QStringLiteral("https://v.example/videoplayback?id=1&itag=43")).ranged);
    }

    // Which files the assembly joins, in which order, and whether the stream is whole. Each row: the
    // entries (address and body), and the streams expected, as "i+j+k" (the bodies joined in that order,
    // the main file first) with ":partial" when pieces are missing.
    void grouping_data() {
        // In expected, "m>i+j" means: the main file is entry m, and its readable bytes are bodies
        // i then j. ":partial" means the stream is not whole.
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QByteArrayList>("bodies");
        QTest::addColumn<QStringList>("expected");
        const QByteArray a(100, 'a'), b(100, 'b'), c(50, 'c');
        const QString v = QStringLiteral("https://v.example/videoplayback?id=9&itag=43&mime=video%2Fwebm");
        // Sorted by range start: entry 1 (0-99) is the main file, then entry 0 (100-199) and entry
        // 2 (200-249).
        QTest::newRow("slices, shuffled, per-request parameters")
            << QStringList{v + "&range=100-199&rn=2", v + "&range=0-99&rn=1&cpn=q", v + "&range=200-249&rn=3"}
            << QByteArrayList{b, a, c} << QStringList{"1>1+0+2"};
        // clen=250 shows 100-199 is missing, so only slice 0 is readable and the stream is
        // partial.
        QTest::newRow("slices with clen, one missing")
            << QStringList{v + "&clen=250&range=0-99", v + "&clen=250&range=200-249"} << QByteArrayList{a, c}
            << QStringList{"0>0:partial"};
        // No slice starts at 0, so nothing is readable ("0>" with no bodies); entry 0, the lower
        // range, is still the main file.
        QTest::newRow("slices not from 0") << QStringList{v + "&range=100-199", v + "&range=200-249"}
                                           << QByteArrayList{b, c} << QStringList{"0>:partial"};
        // The itag=251 entry forms its own stream; the itag=43 slices 0 and 2 join.
        QTest::newRow("two renditions")
            << QStringList{v + "&range=0-99", "https://v.example/videoplayback?id=9&itag=251&range=0-49",
                           v + "&range=100-199"}
            << QByteArrayList{a, c, b} << QStringList{"0>0+2", "1>1"};
        QTest::newRow("bytes= in the path")
            << QStringList{"https://c.example/x/bytes=100-199/v.mp4", "https://c.example/x/bytes=0-99/v.mp4"}
            << QByteArrayList{b, a} << QStringList{"1>1+0"};
        // TsBytes(n, c) gives n transport packets. segmentsAlone states 564 bytes for three, so
        // these bodies are 564, 752 and 376 bytes.
        const QByteArray t0 = TsBytes(3, 'x'), t1 = TsBytes(4, 'y'), t2 = TsBytes(2, 'z');
        // Without a playlist, the number in the name orders the segments: seg-1 (entry 1), seg-2
        // (entry 0), seg-3 (entry 2).
        QTest::newRow("numbered TS, no playlist")
            << QStringList{"https://h.example/s/seg-2.ts", "https://h.example/s/seg-1.ts",
                           "https://h.example/s/seg-3.ts"}
            << QByteArrayList{t1, t0, t2} << QStringList{"1>1+0+2"};
        // seg-3 is missing, so the join stops after seg-2 and seg-4 is left out; the stream is
        // partial.
        QTest::newRow("numbered TS with a gap")
            << QStringList{"https://h.example/s/seg-1.ts", "https://h.example/s/seg-2.ts",
                           "https://h.example/s/seg-4.ts"}
            << QByteArrayList{t0, t1, t2} << QStringList{"0>0+1:partial"};
        // Numbered names alone do not make a stream: PNG bodies yield no stream at all.
        QTest::newRow("numbered pictures are no stream")
            << QStringList{"https://h.example/p/1.png", "https://h.example/p/2.png"}
            << QByteArrayList{"\x89PNG" + a, "\x89PNG" + b} << QStringList{};
        // init-1 leads, followed by chunk-1-1 and chunk-1-2 by number. init-2 has no fragments and
        // forms no stream.
        QTest::newRow("fragments beside their init segment")
            << QStringList{"https://d.example/v/chunk-1-2.m4s", "https://d.example/v/init-1.mp4",
                           "https://d.example/v/chunk-1-1.m4s", "https://d.example/v/init-2.mp4"}
            << QByteArrayList{MediaSegment('2'), InitSegment('1'), MediaSegment('1'), InitSegment('2')}
            << QStringList{"1>1+2+0"};
        // The playlist names b.ts, then ../s/a.ts?k=1 (which resolves to the same folder, with its
        // query), then b.ts again.
        const QByteArray playlist =
            "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nb.ts\n#EXTINF:1,\n../s/a.ts?k=1\n"
            "#EXTINF:1,\nb.ts\n#EXT-X-ENDLIST\n";
        // A segment named again is not joined again: the stream ends there.
        QTest::newRow("playlist order, relative, repeated")
            << QStringList{"https://h.example/s/a.ts?k=1", "https://h.example/s/list.m3u8",
                           "https://h.example/s/b.ts"}
            << QByteArrayList{t0, playlist, t1} << QStringList{"1>2+0:partial"};
        // a.ts is absent, so only b.ts is read and the stream is partial.
        QTest::newRow("playlist with a missing segment")
            << QStringList{"https://h.example/s/list.m3u8", "https://h.example/s/b.ts"}
            << QByteArrayList{playlist, t1} << QStringList{"0>1:partial"};
        // PT2S with 1000-unit segments at timescale 1000 gives two segments, numbered from 5: 005
        // and 006. Representation v has its init, 005 and 006, so it reads 2>2+3+0. Representation
        // a lacks 006 and is partial: 5>5+4.
        const QByteArray mpd =
            "<?xml version=\"1.0\"?><MPD mediaPresentationDuration=\"PT2S\"><Period><AdaptationSet>"
            "<SegmentTemplate timescale=\"1000\" duration=\"1000\" startNumber=\"5\" "
            "initialization=\"$RepresentationID$/init.mp4\" media=\"$RepresentationID$/$Number%03d$.m4s\"/>"
            "<Representation id=\"v\" bandwidth=\"1\"/><Representation id=\"a\"/>"
            "</AdaptationSet></Period></MPD>";
        QTest::newRow("manifest, two representations")
            << QStringList{"https://d.example/m/v/006.m4s",  "https://d.example/m/x.mpd",
                           "https://d.example/m/v/init.mp4", "https://d.example/m/v/005.m4s",
                           "https://d.example/m/a/005.m4s",  "https://d.example/m/a/init.mp4"}
            << QByteArrayList{MediaSegment('6'), mpd, InitSegment('v'), MediaSegment('5'), MediaSegment('a'),
                              InitSegment('a')}
            << QStringList{"2>2+3+0", "5>5+4:partial"};
    }
    void grouping() {
        QFETCH(QStringList, addresses);
        QFETCH(QByteArrayList, bodies);
        QFETCH(QStringList, expected);
        TestTree tree;
        // Each entry is written in Chromium's format under EntryName(i), with headers that state
        // the body's size.
        for (int i = 0; i < addresses.size(); ++i)
            tree.file(EntryName(i),
                      ChromiumEntry(addresses[i].toUtf8(), bodies[i], OkHeaders(bodies[i].size())));
        const auto streams = AssembleIn(tree.root());
        QStringList got;
        for (const auto& stream : streams) {
            // The first piece is the main file that ContentReader reads as the joined stream.
            const QString main = stream->layout.pieces.first();
            const ContentReader content(main);
            // Which bodies the readable content is made of.
            QByteArray readable = Readable(main);
            QStringList parts;
            // Splits the readable bytes into bodies greedily. At each step the longest body that
            // is a prefix wins, so a shorter body sharing a prefix cannot. The guard caps the loop
            // at 20 steps.
            for (int guard = 0; !readable.isEmpty() && guard < 20; ++guard) {
                int found = -1;
                for (int i = 0; i < bodies.size() && found < 0; ++i) {
                    if (!bodies[i].isEmpty() && readable.startsWith(bodies[i]) &&
                        (found < 0 || bodies[i].size() > bodies[found].size()))
                        found = i;
                }
                // Bytes that match no body stop the split, and the check below then fails on the
                // leftover.
                if (found < 0) break;
                parts << QString::number(found);
                readable = readable.mid(bodies[found].size());
            }
            QVERIFY2(readable.isEmpty(), "joined bytes that are no body");
            // The main file (the first piece) by its entry's address, then the bodies read.
            QString text =
                QString::number(addresses.indexOf(content.entry().address)) + u'>' + parts.join(u'+');
            if (!content.isWhole()) text += QStringLiteral(":partial");
            got << text;
        }
        QCOMPARE(got, expected);
    }

    // A playlist from a website: master playlists, byte ranges of one file and keys; thousands of segments
    // are read within the limit, in linear time.
    void hlsPlaylists_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("media");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<int>("segments");
        QTest::addColumn<QString>("first");
        const QByteArray head = "#EXTM3U\n#EXT-X-VERSION:3\n";
        // CRLF line ends are accepted. seg0.ts resolves against the playlist's folder without its
        // ?t=1 query, and /abs/seg1.ts against the host.
        QTest::newRow("media") << head + "#EXTINF:1,\r\nseg0.ts\r\n#EXTINF:1,\r\n/abs/seg1.ts\r\n"
                               << true << false << 2 << "https://h.example/live/seg0.ts";
        // A UTF-8 byte-order mark before the header is accepted. An absolute address is kept with
        // its escapes as written.
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + head + "#EXTINF:1,\nhttp://o.example/a%20b.ts\n"
                                         << true << false << 1 << "http://o.example/a%20b.ts";
        // A master playlist lists variants, not segments: not media, no segment lines.
        QTest::newRow("master") << head + "#EXT-X-STREAM-INF:BANDWIDTH=1\nlow.m3u8\n"
                                << false << false << 0 << "";
        // Segments given as byte ranges of one file are not taken as media.
        QTest::newRow("byte ranges") << head + "#EXTINF:1,\n#EXT-X-BYTERANGE:100@0\nall.ts\n"
                                     << false << false << 0 << "";
        // METHOD=NONE does not count as encryption.
        QTest::newRow("key NONE") << head + "#EXT-X-KEY:METHOD=NONE\n#EXTINF:1,\ns.ts\n"
                                  << true << false << 1 << "https://h.example/live/s.ts";
        // An AES-128 key marks the list encrypted, yet it is still media and its segments are
        // still listed.
        QTest::newRow("AES-128") << head + "#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXTINF:1,\ns.ts\n"
                                 << true << true << 1 << "https://h.example/live/s.ts";
        // Without #EXTM3U the text is not a playlist.
        QTest::newRow("no header") << QByteArray("#EXTINF:1,\ns.ts\n") << false << false << 0 << "";
        QByteArray many = head;
        // 150000 segments is more than the limit, so parsing stops at kMaxSegments and reports
        // truncated.
        for (int i = 0; i < 150000; ++i)
            many += "#EXTINF:1,\ns" + QByteArray::number(i) + ".ts\n";
        QTest::newRow("150000 segments")
            << many << true << false << HlsPlaylist::kMaxSegments << "https://h.example/live/s0.ts";
        // An 8192-character segment line is resolved whole, not cut.
        QTest::newRow("8 KB address")
            << head + "#EXTINF:1,\n" + QByteArray(8192, 'q') + "\n"
            << true << false << 1 << "https://h.example/live/" + QString(8192, u'q');
    }
    void hlsPlaylists() {
        QFETCH(QByteArray, text);
        QFETCH(bool, media);
        QFETCH(bool, encrypted);
        QFETCH(int, segments);
        QFETCH(QString, first);
        QStringList visited;
        // The callback receives each resolved segment address and answers true every time.
        const HlsPlaylist list = ParseHlsPlaylist(
            text, QStringLiteral("https://h.example/live/list.m3u8?t=1"), [&](const QString& a) {
                visited << a;
                return true;
            });
        QCOMPARE(list.media, media);
        QCOMPARE(list.encrypted, encrypted);
        // Visited addresses are counted only for media playlists.
        if (media) QCOMPARE(int(visited.size()), segments);
        QCOMPARE(list.segmentLines, segments);
        // truncated must be set exactly when the limit is reached.
        QCOMPARE(list.truncated, segments == HlsPlaylist::kMaxSegments);
        if (segments > 0) QCOMPARE(visited.first(), first);
    }

    void dashManifests_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("representations");
        QTest::addColumn<bool>("countKnown");
        QTest::addColumn<int>("segments");
        QTest::addColumn<QString>("init");
        QTest::addColumn<QString>("last");
        const QByteArray open =
            "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" mediaPresentationDuration=\"PT0H0M4.5S\">"
            "<BaseURL>media/</BaseURL><Period><AdaptationSet>";
        const QByteArray close = "</AdaptationSet></Period></MPD>";
        // S t=10 d=5 r=2 gives segments at 10, 15 and 20, and the next S (d=7) continues at 25:
        // four segments, the last c-25.m4s.
        QTest::newRow("timeline")
            << open +
                   "<Representation id=\"v1\"><SegmentTemplate initialization=\"i-$RepresentationID$.mp4\" "
                   "media=\"c-$Time$.m4s\"><SegmentTimeline><S t=\"10\" d=\"5\" r=\"2\"/><S d=\"7\"/>"
                   "</SegmentTimeline></SegmentTemplate></Representation>" +
                   close
            << 1 << true << 4 << "https://d.example/a/media/i-v1.mp4"
            << "https://d.example/a/media/c-25.m4s";
        // The template sits on the AdaptationSet and applies to the Representation. duration 2
        // over 4.5 s gives 3 segments, numbered from 1, so the last is 3.m4s. With no
        // initialization, the init address is empty.
        QTest::newRow("duration")
            << open + "<SegmentTemplate duration=\"2\" media=\"$Number$.m4s\"/><Representation id=\"x\"/>" +
                   close
            << 1 << true << 3 << ""
            << "https://d.example/a/media/3.m4s";
        // The Representation's absolute BaseURL replaces media/, giving init, s1 and s2 under it.
        QTest::newRow("segment list")
            << open +
                   "<Representation id=\"r\"><BaseURL>http://o.example/r/</BaseURL><SegmentList>"
                   "<Initialization sourceURL=\"init\"/><SegmentURL media=\"s1\"/>"
                   "<SegmentURL media=\"s2\"/></SegmentList></Representation>" +
                   close
            << 1 << true << 2 << "http://o.example/r/init"
            << "http://o.example/r/s2";
        // Neither a duration nor a timeline is given, so the count is unknown. Addresses still
        // resolve against the manifest's folder: index 2 is number 3.
        QTest::newRow("count unknown") << QByteArray("<MPD><Period><AdaptationSet><Representation "
                                                     "id=\"q\"><SegmentTemplate media=\"$Number$\"/>"
                                                     "</Representation></AdaptationSet></Period></MPD>")
                                       << 1 << false << 0 << ""
                                       << "";
        // A repeat count of 999999999999 is capped at kMaxSegments. With t=0 and d=1, the last
        // segment's time is kMaxSegments - 1.
        QTest::newRow("huge repeat")
            << open +
                   "<Representation id=\"v\"><SegmentTemplate media=\"$Time$\"><SegmentTimeline>"
                   "<S t=\"0\" d=\"1\" r=\"999999999999\"/></SegmentTimeline></SegmentTemplate>"
                   "</Representation>" +
                   close
            << 1 << true << DashManifest::kMaxSegments << ""
            << "https://d.example/a/media/" + QString::number(DashManifest::kMaxSegments - 1);
        // Text that is not well-formed XML yields no representation.
        QTest::newRow("not XML") << QByteArray("<MPD><Period><<<&&&") << 0 << true << 0 << ""
                                 << "";
        // Nested entity definitions: each level repeats the one below eight times, so f would
        // expand to 10 * 8^5 = 327680 characters. The manifest must yield no representation.
        QTest::newRow("entity bomb")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE MPD [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                          "\"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">"
                          "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                          "<MPD><Period><AdaptationSet><Representation id=\"&f;\"><SegmentList><SegmentURL "
                          "media=\"s\"/>"
                          "</SegmentList></Representation></AdaptationSet></Period></MPD>")
            << 0 << true << 0 << ""
            << "";
    }
    void dashManifests() {
        QFETCH(QByteArray, text);
        QFETCH(int, representations);
        QFETCH(bool, countKnown);
        QFETCH(int, segments);
        QFETCH(QString, init);
        QFETCH(QString, last);
        const DashManifest manifest = ParseDashManifest(text, QStringLiteral("https://d.example/a/m.mpd"));
        QCOMPARE(int(manifest.representations.size()), representations);
        // With no representation there is nothing more to check.
        if (representations == 0) return;
        const DashRepresentation& r = manifest.representations.front();
        QCOMPARE(r.countKnown(), countKnown);
        // The segment count is compared only when it is known.
        QCOMPARE(countKnown ? int(r.count) : 0, segments);
        QCOMPARE(r.initAddress, init);
        if (segments > 0) QCOMPARE(DashSegmentAddress(r, segments - 1), last);
        // One past the last segment has no address when the count is known.
        QVERIFY(!countKnown || DashSegmentAddress(r, segments).isEmpty());
        // Unknown counts still number from 1: index 2 becomes "3" in the template, resolved
        // against the manifest's folder.
        if (!countKnown) QCOMPARE(DashSegmentAddress(r, 2), QString("https://d.example/a/3"));
    }

    // Each stream the browsers wrote is found once, reads as its originals joined in order, has its type
    // and name, is copied whole and plays for its full length.
    void realStreams_data() {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<int>("index");
        for (const char* browser : {"chromium", "firefox"}) {
            // One row per stream and browser, named after both.
            for (int i = 0; i < int(std::size(kRealStreams)); ++i)
                QTest::addRow("%s %s", browser, kRealStreams[i].name) << QString(browser) << i;
        }
    }
    void realStreams() {
        QFETCH(QString, browser);
        QFETCH(int, index);
        const RealStream& s = kRealStreams[index];
        const QString folder = CacheFolder(browser);
        const auto streams = AssembleIn(folder);
        // Every stream in the table must be found in this browser's folder.
        QCOMPARE(int(streams.size()), int(std::size(kRealStreams)));
        const QString main = EntryEndingWith(folder, s.mainAddress);
        QVERIFY2(!main.isEmpty(), s.mainAddress);
        const auto stream = AssembledMedia::find(main);
        QVERIFY(stream);
        // joinedPieces must equal the table's piece count, such as 5 for the DASH stream.
        QCOMPARE(stream->layout.joinedPieces, s.pieces);
        const QByteArray original = Originals(QString(s.originals).split(u','));
        QCOMPARE(Readable(main), original);
        const RecognisedContent content = RecogniseContent(main);
        QCOMPARE(content.type, QString(s.type));
        QVERIFY(content.whole);
        QCOMPARE(content.size, qint64(original.size()));
        Id3v1Tag tag;
        // With an empty ID3v1 tag, the name comes from the content and the file.
        QCOMPARE(ProposedMediaName(tag, main, QFileInfo(main).fileName(), content), QString(s.name));
        // No other stream holds these bytes: each is found once.
        int same = 0;
        // Counts the streams whose bytes equal this original; a stream assembled twice, or joined
        // into another, would make it differ from 1.
        for (const auto& other : streams)
            same += Readable(other->layout.pieces.first()) == original;
        QCOMPARE(same, 1);

        TestTree out;
        const QString copy = out.root() + s.name;
        // ExistingTarget::Keep, into an empty temporary folder.
        QVERIFY(CopyContentFile(main, copy, ExistingTarget::Keep).copied());
        QCOMPARE(ReadAll(copy), original);
        const double seconds = PlayedSeconds(copy);
        // The length must lie within 0.3 s below and 0.5 s above the expected seconds; -1 always
        // fails.
        QVERIFY2(seconds >= s.seconds - 0.3 && seconds <= s.seconds + 0.5,
                 qPrintable(QString::number(seconds)));
    }

    // A piece the cache lost makes the stream partial: it reads up to the missing piece, and is never
    // copied as whole.
    void missingPiece_data() {
        QTest::addColumn<QString>("lost");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("readable");
        QTest::addColumn<int>("percent");
        // Losing segment1 leaves only segment0 readable; 75 is the percent expected stored.
        QTest::newRow("HLS segment") << "/hls/segment1.ts"
                                     << "/hls/stream.m3u8"
                                     << "segment0.ts" << 75;
        // Losing chunk 2 leaves the init segment and chunk 1 readable; 80 percent stored.
        QTest::newRow("DASH segment") << "/dash/chunk-0-00002.m4s"
                                      << "/dash/init-0.mp4"
                                      << "init-0.mp4,chunk-0-00001.m4s" << 80;
        // An empty readable selects the slice case: the first 8192 bytes of the video original.
        // With clen 23007, 14815 bytes remain, about 64.4 percent, expected as 64.
        QTest::newRow("middle slice") << "range=8192-16383&rn=3" << kRealStreams[2].mainAddress << "" << 64;
    }
    void missingPiece() {
        QFETCH(QString, lost);
        QFETCH(QString, main);
        QFETCH(QString, readable);
        QFETCH(int, percent);
        TestTree tree;
        // The fixture cache is copied, so removing an entry does not change it.
        const QString folder = CopyFolder(CacheFolder(QStringLiteral("chromium")), tree);
        QVERIFY(QFile::remove(EntryEndingWith(folder, lost)));
        // Only the registry AssembleIn fills is needed here; the returned streams are not used.
        AssembleIn(folder);
        const QString mainPath = EntryEndingWith(folder, main);
        const RecognisedContent content = RecogniseContent(mainPath);
        QVERIFY(!content.whole);
        QCOMPARE(content.medium.percentStored(), percent);
        const QByteArray expected = readable.isEmpty()
                                        ? ReadAll(Data("originals/streams/slices-video.webm")).left(8192)
                                        : Originals(readable.split(u','));
        QCOMPARE(Readable(mainPath), expected);
        // A plain copy of a partial stream is refused with NotWhole.
        QCOMPARE(CopyContentFile(mainPath, tree.root() + "whole", ExistingTarget::Keep).problem,
                 ContentCopyResult::Problem::NotWhole);
        // MediumPart::UpToFirstGap copies the readable prefix, which must equal the expected
        // bytes.
        QVERIFY(CopyContentFile(mainPath, tree.root() + "part", ExistingTarget::Keep, {}, {},
                                MediumPart::UpToFirstGap)
                    .copied());
        QCOMPARE(ReadAll(tree.root() + "part"), expected);
    }

    // A piece removed after the search leaves a gap where it was; a stream of thousands of pieces is read
    // and copied with few files open at a time.
    void manyPiecesAndLateLoss() {
        TestTree tree;
        QByteArray playlist = "#EXTM3U\n";
        QByteArray joined;
        constexpr int kSegments = 1500;
        for (int i = 0; i < kSegments; ++i) {
            // The trailing number makes every body distinct, so joining in a wrong order shows in
            // the comparison.
            const QByteArray body = TsBytes(2, char('A' + i % 26)) + QByteArray::number(i);
            const QByteArray address = "https://h.example/s/part" + QByteArray::number(i) + ".ts";
            // Segments go in entries 1 to 1500, and the playlist in entry 0.
            tree.file(EntryName(i + 1), ChromiumEntry(address, body, OkHeaders(body.size())));
            playlist += "#EXTINF:1,\npart" + QByteArray::number(i) + ".ts\n";
            joined += body;
        }
        const QString main = tree.file(
            EntryName(0), ChromiumEntry("https://h.example/s/p.m3u8", playlist, OkHeaders(playlist.size())));
        QCOMPARE(int(AssembleIn(tree.root()).size()), 1);
        QCOMPARE(Readable(main), joined);
        QVERIFY(CopyContentFile(main, tree.root() + "copy.ts", ExistingTarget::Keep).copied());
        QCOMPARE(ReadAll(tree.root() + "copy.ts"), joined);
        // Fewer than 200 descriptors open in this process after 1501 files were read and copied.
        QCOMPARE(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size() < 200,
                 true);
        // EntryName(kSegments) holds the last segment, part1499.ts.
        QVERIFY(QFile::remove(tree.root() + EntryName(kSegments)));
        const ContentReader after(main);
        QVERIFY(!after.isWhole());
        // The size shrinks by the last body: two TS packets plus the four digits of 1499. The
        // letter differs but not the length.
        QCOMPARE(after.size(),
                 qint64(joined.size() - (TsBytes(2, 'A').size() + QByteArray::number(kSegments - 1).size())));
    }

    // An encrypted playlist is listed as such and joins nothing; a lone init segment and a media segment
    // are no media; TS is recognised.
    void segmentsAlone() {
        TestTree tree;
        // The AES-128 key makes this playlist encrypted.
        const QByteArray playlist = "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"key\"\n#EXTINF:1,\na.ts\n";
        const QString list = tree.file(
            EntryName(0), ChromiumEntry("https://h.example/e/l.m3u8", playlist, OkHeaders(playlist.size())));
        // A 400-byte body for the playlist's one segment; it must not become a piece.
        const QString a = tree.file(
            EntryName(1), ChromiumEntry("https://h.example/e/a.ts", QByteArray(400, '\x9c'), OkHeaders(400)));
        const QString init =
            tree.file(EntryName(2), ChromiumEntry("https://d.example/init.mp4", InitSegment('i'),
                                                  OkHeaders(InitSegment('i').size())));
        const QString fragment =
            tree.file(EntryName(3), ChromiumEntry("https://d.example/other/x.m4s", MediaSegment('m'),
                                                  OkHeaders(MediaSegment('m').size())));
        const QString ts = tree.file(
            EntryName(4), ChromiumEntry("https://h.example/t/one.ts", TsBytes(3, 't'), OkHeaders(564)));
        // Only the encrypted playlist forms a stream; the lone init segment, fragment and TS file
        // do not.
        const auto streams = AssembleIn(tree.root());
        QCOMPARE(int(streams.size()), 1);
        QVERIFY(streams.front()->layout.encrypted);
        // The encrypted stream joins nothing, so a.ts is not a piece.
        QVERIFY(!AssembledMedia::isPiece(a));
        const RecognisedContent listed = RecogniseContent(list);
        QVERIFY(listed.medium.encrypted);
        // The encrypted playlist gets no type.
        QCOMPARE(listed.type, QString());
        QCOMPARE(RecogniseContent(init).type, QString());
        QCOMPARE(RecogniseContent(fragment).type, QString());
        // A lone TS file of three packets is recognised as TS.
        QCOMPARE(RecogniseContent(ts).type, QString("TS"));
        // The same init segment with its samples is a medium.
        const QByteArray whole = InitSegment('i') + MediaSegment('s');
        // InitSegment followed by MediaSegment is recognised as MP4.
        QCOMPARE(RecogniseContent(tree.file("plain.mp4", whole)).type, QString("MP4"));
    }

    // The window lists one row per stream with its size, type, name and pieces; the pieces have no rows.
    void windowListsStreams() {
        const QString folder = CacheFolder(QStringLiteral("chromium"));
        // A fingerprint of the folder before the search, compared at the end, shows the search
        // changed nothing.
        const QMap<QString, QByteArray> before = Fingerprint(folder);
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(folder);
        // Auto-analysis recognises content, and hiding unknown rows leaves only the streams.
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(true);
        h.search();
        // Pieces get no rows of their own, so there is one row per stream.
        QCOMPARE(h->lwFiles->topLevelItemCount(), int(std::size(kRealStreams)));
        QStringList names;
        for (int row = 0; row < h->lwFiles->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = h->lwFiles->topLevelItem(row);
            const QString main = folder + item->text(0);
            // Each row is matched to its table entry by the suffix of its entry's address.
            const auto s =
                std::find_if(std::begin(kRealStreams), std::end(kRealStreams), [&](const RealStream& r) {
                    return ContentReader(main).entry().address.endsWith(r.mainAddress);
                });
            QVERIFY2(s != std::end(kRealStreams), qPrintable(main));
            names << item->text(1);
            QCOMPARE(item->text(1), QString(s->name));
            QCOMPARE(item->text(kType), QString(s->type));
            // The size shown is that of the originals joined.
            QCOMPARE(item->text(kSize), SizeText(Originals(QString(s->originals).split(u',')).size()));
            const QStringList tip = item->toolTip(0).split(u'\n');
            // The tooltip's second line starts with the Russian text for "joined from N", with the
            // piece count. The third line is the main file's path.
            QVERIFY2(tip.at(1).startsWith(QStringLiteral("Соединён из %1 ").arg(s->pieces)),
                     qPrintable(tip.at(1)));
            QCOMPARE(tip.at(2), main);
            // The type column has no tooltip of its own.
            QVERIFY(item->toolTip(kType).isEmpty());
        }
        names.sort();
        QCOMPARE(names,
                 QStringList({"manifest.mp4", "stream.ts", "videoplayback.webm", "videoplayback.webm"}));
        QVERIFY(MessageBox::shown().isEmpty());
        // Listing must not create, change or delete any file in the folder.
        QCOMPARE(Fingerprint(folder), before);
    }

    // "Удалить" on a stream row names its pieces and deletes none of them unless the user agrees; then
    // all of them.
    void deleteStreamRow() {
        TestTree tree;
        const QString folder = CopyFolder(CacheFolder(QStringLiteral("chromium")), tree);
        const QString playlist = EntryEndingWith(folder, QStringLiteral("/hls/stream.m3u8"));
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(folder);
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(true);
        // Erasing must be enabled before bErase deletes anything.
        h->optEnableEraseOption->setChecked(true);
        h.search();
        // Selects only the playlist's row and makes it current.
        const auto select = [&] {
            h->lwFiles->clearSelection();
            for (int row = 0; row < h->lwFiles->topLevelItemCount(); ++row) {
                QTreeWidgetItem* item = h->lwFiles->topLevelItem(row);
                if (folder + item->text(0) == playlist) {
                    h->lwFiles->setCurrentItem(item);
                    item->setSelected(true);
                }
            }
        };
        const QStringList pieces = AssembledMedia::find(playlist)->layout.pieces;
        // The playlist and its four segments.
        QCOMPARE(pieces.size(), 5);
        const int files = int(QDir(folder).entryList(QDir::Files).size());

        select();
        // Answers are queued in order: the first box is accepted, the second, which names the
        // pieces, is cancelled.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        MessageBox::setNextAnswer(MessageBox::Answer::Cancel);
        h->bErase->click();
        QCOMPARE(MessageBox::shown().size(), 2);
        const QString asked = MessageBox::shown().at(1).text;
        for (const QString& piece : pieces)
            QVERIFY2(asked.contains(piece), qPrintable(asked));
        // Cancelling the second box deletes no file, and the row count stays at 4.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), files);
        QCOMPARE(h->lwFiles->topLevelItemCount(), 4);

        MessageBox::clearShown();
        select();
        // Both boxes accepted this time.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h->bErase->click();
        QCOMPARE(MessageBox::shown().size(), 2);
        for (const QString& piece : pieces)
            QVERIFY2(!QFileInfo::exists(piece), qPrintable(piece));
        // All five pieces are gone and their one row with them, leaving 3.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), files - 5);
        QCOMPARE(h->lwFiles->topLevelItemCount(), 3);
    }

    // --extract saves each stream once, as one file.
    void extractSavesStreams() {
        TestTree out;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // DISPLAY is removed, so the program runs --extract without a display.
        env.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TROVEGLEANER_BINARY),
                      {QStringLiteral("--extract"), Data("firefox-streams"), out.root()});
        // Allows up to 60 seconds for the run.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        // The program's output must report four files saved.
        QVERIFY2(output.contains(QStringLiteral("4 saved")), qPrintable(output));
        // The two WEBM streams share a name, so one is saved with " (2)" added.
        QCOMPARE(Entries(out.root()),
                 QStringList({"manifest.mp4", "stream.ts", "videoplayback (2).webm", "videoplayback.webm"}));
        QCOMPARE(ReadAll(out.root() + "stream.ts"),
                 Originals({"segment0.ts", "segment1.ts", "segment2.ts", "segment3.ts"}));
        QCOMPARE(ReadAll(out.root() + "manifest.mp4"),
                 Originals({"init-0.mp4", "chunk-0-00001.m4s", "chunk-0-00002.m4s", "chunk-0-00003.m4s",
                            "chunk-0-00004.m4s"}));
        // Compared as a set, because the test does not fix which slice stream gets which of the
        // two names.
        const QSet<QByteArray> slices{ReadAll(out.root() + "videoplayback.webm"),
                                      ReadAll(out.root() + "videoplayback (2).webm")};
        QCOMPARE(slices,
                 QSet<QByteArray>({Originals({"slices-video.webm"}), Originals({"slices-audio.webm"})}));
    }
};

// QTEST_MAIN builds the application and runs every test slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(StreamsTest)
#include "tst_streams.moc"
