/*
 * Checks the media facts read from container headers (duration, picture size, video codec) and the
 * site a cache entry was fetched for. Table loads the ffprobe reference rows once, Analyse runs
 * the full content analysis on a path, and CompareFacts holds the facts against a row. The hostile
 * and damaged cases skip recognition: CountedRead serves in-memory bytes to ReadMediaFactsOf and
 * counts every byte asked for, which must stay within MediaBytes::kMostBytes. Be, Le, Box, Ebml
 * and the other builders put together small headers byte by byte. The remaining slots test
 * FormatDuration, the key-site parsers, the JSON output and the on/off switch for facts reading.
 */
#include "CacheFixtures.h"
#include "EntryBuilder.h"
#include "HostileFixtures.h"
#include "media/AssembledMedia.h"
#include "cache/ByteSource.h"
#include "cache/CacheEntry.h"
#include "analysis/EntryProbe.h"
#include "media/FileContent.h"
#include "base/FileNameCodec.h"
#include "media/MediaBytes.h"
#include "media/MediaFacts.h"
#include "media/StreamAssembly.h"
#include "extract/ExtractOutput.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

// The media facts (duration, picture size and codec) read from the containers' headers, compared with what
// ffprobe says of the same files (tests/data/durations/table.tsv, scripts/make-duration-fixtures.sh), and
// the site a cache entry was fetched for.
namespace {

constexpr double kTolerance = 0.1; // seconds

// One row of the reference table, looked up by a path such as "durations/cbr.mp3".
struct Expected {
    double duration = 0;
    int width = 0, height = 0;
    QString codec; // ffprobe's name; "-" for none
};

// Keeps only rows with exactly five tab-separated fields: key, duration, width, height and codec.
// Other rows are dropped without a word. A field that does not parse becomes 0. If the file cannot
// be opened, the table comes back empty, and initTestCase catches that through its row count.
QHash<QString, Expected> Table() {
    QHash<QString, Expected> table;
    // TROVEGLEANER_TEST_DATA is a string-literal macro, joined to the rest at compile time.
    QFile file(QStringLiteral(TROVEGLEANER_TEST_DATA "/durations/table.tsv"));
    if (!file.open(QIODevice::ReadOnly)) return table;
    // A trailing newline gives a final empty line, which the isEmpty check skips.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != 5) continue;
        // When a key appears twice, the later row replaces the earlier one.
        table.insert(QString::fromUtf8(f[0]),
                     {f[1].toDouble(), f[2].toInt(), f[3].toInt(), QString::fromUtf8(f[4])});
    }
    return table;
}

// Our name of a codec ffprobe names so.
QString OurCodec(const QString& ffprobe) {
    // Built once on first call. "-" maps to an empty string, which is what the facts carry when
    // there is no video codec.
    static const QHash<QString, QString> names{
        {"h264", "H.264"},          {"hevc", "H.265"},   {"vp8", "VP8"},       {"vp9", "VP9"}, {"av1", "AV1"},
        {"flv1", "Sorenson H.263"}, {"mpeg4", "MPEG-4"}, {"theora", "Theora"}, {"-", ""},
    };
    // A name missing from the map becomes "(unknown: name)", so the codec comparison fails and the
    // message shows ffprobe's own name.
    return names.value(ffprobe, QStringLiteral("(unknown: ") + ffprobe + u')');
}

// The reader lives only for this call, and the analysis is returned by value.
ContentAnalysis Analyse(const QString& path) {
    const ContentReader reader(path);
    return AnalyseContent(reader, path);
}

// On failure, QVERIFY2 and QCOMPARE return from this helper only. Callers that loop must therefore
// check QTest::currentTestFailed afterwards.
void CompareFacts(const MediaFacts& facts, const Expected& expected, const QString& what) {
    QVERIFY2(facts.durationSeconds.has_value(), qPrintable(what + u": no duration"));
    QVERIFY2(std::abs(*facts.durationSeconds - expected.duration) <= kTolerance,
             qPrintable(QStringLiteral("%1: %2 s, ffprobe %3 s")
                            .arg(what)
                            .arg(*facts.durationSeconds)
                            .arg(expected.duration)));
    // If ffprobe gave "-", there is no video, so size and codec are not checked.
    QCOMPARE(facts.hasVideo, expected.codec != u"-");
    if (!facts.hasVideo) return;
    // A transport stream's program map names the codec, not the picture's size.
    if (facts.width != 0 || !what.contains(u".ts")) {
        QCOMPARE(facts.width, expected.width);
        QCOMPARE(facts.height, expected.height);
    }
    // The codec is compared after mapping ffprobe's name to ours, e.g. "hevc" becomes "H.265".
    QCOMPARE(facts.videoCodec, OurCodec(expected.codec));
}

// Content in memory read as the facts reader reads a medium, counting the bytes asked for.
struct CountedRead {
    QByteArray bytes;
    qint64 virtualSize = -1; // larger content made by repeating bytes
    // This is mutable so the const call operator can count. It grows before the range check, so
    // refused requests also count against the budget.
    mutable qint64 asked = 0;
    // With virtualSize at -1, the size is just the stored bytes.
    qint64 size() const { return virtualSize >= 0 ? virtualSize : bytes.size(); }
    // Refuses negative or out-of-range requests. Otherwise it copies from offset, wrapping modulo
    // the stored length. For example, with 7 stored bytes and virtualSize 70, offset 9 reads
    // stored byte 2.
    bool operator()(qint64 offset, qint64 count, char* out) const {
        asked += count;
        if (offset < 0 || count < 0 || offset + count > size()) return false;
        for (qint64 i = 0; i < count; ++i)
            out[i] = bytes[qsizetype((offset + i) % bytes.size())];
        return true;
    }
};

// Big-endian, most significant byte first: Be(0x1234, 4) gives 00 00 12 34. Be(0, 16) gives
// sixteen zeros.
QByteArray Be(quint64 value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char(i < 8 ? (value >> (8 * i)) & 0xFF : 0); // wider fields: the value in the low bytes
    return out;
}
// Little-endian, least significant byte first: Le(8000, 4) gives 40 1F 00 00.
QByteArray Le(quint64 value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
    return out;
}
// The 4-byte size counts the 8-byte header as well as the payload, so Box("free", {}) is exactly 8
// bytes.
QByteArray Box(const QByteArray& type, const QByteArray& payload) {
    return Be(quint64(8 + payload.size()), 4) + type + payload;
}
// Version 0 writes 32-bit times and duration. The wide form writes version 1 with 64-bit times and
// duration. Either way, 80 zero bytes fill out the rest. The duration in seconds is duration /
// timescale.
QByteArray Mvhd(quint32 timescale, quint64 duration, bool wide = false) {
    return Box("mvhd",
               wide
                   ? Be(0x01000000, 4) + Be(0, 16) + Be(timescale, 4) + Be(duration, 8) + QByteArray(80, '\0')
                   : Be(0, 4) + Be(0, 8) + Be(timescale, 4) + Be(duration, 4) + QByteArray(80, '\0'));
}
// The explicit length of 12 keeps the embedded zero bytes, which a plain C string would cut off.
QByteArray Ftyp() {
    return Box("ftyp", QByteArray("isom\0\0\0\1isom", 12));
}
// An EBML element with a one-byte size (data under 127 bytes) or an eight-byte one.
QByteArray Ebml(const QByteArray& id, const QByteArray& data, bool unknownSize = false) {
    // With unknownSize, the data follows without any length bound, and the segment built from it
    // runs to the end of the bytes.
    if (unknownSize) return id + QByteArray("\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) + data;
    // The one-byte form sets the top bit over the length: 4 bytes of data give 0x84.
    if (data.size() < 127) return id + char(0x80 | data.size()) + data;
    // 200 bytes of data give 01, then 00 00 00 00 00 00 C8.
    return id + char(0x01) + Be(quint64(data.size()), 7) + data;
}
// A top element carrying "webm", then an unknown-size element holding the element built from info,
// followed by clusters.
QByteArray MatroskaWith(const QByteArray& info, const QByteArray& clusters = {}) {
    return Ebml("\x1A\x45\xDF\xA3", Ebml("\x42\x82", "webm")) +
           Ebml("\x18\x53\x80\x67", Ebml("\x15\x49\xA9\x66", info) + clusters, true);
}
// Header type 2 on the first page, 0 after it. The granule is 8 bytes little-endian; -1 is written
// as all ones. Sequence and checksum are zero. A single lacing byte holds the body size, so bodies
// stay under 256 bytes.
QByteArray OggPage(quint32 serial, qint64 granule, const QByteArray& body, bool first) {
    QByteArray page = QByteArray("OggS") + '\0' + char(first ? 2 : 0) + Le(quint64(granule), 8) +
                      Le(serial, 4) + Le(0, 4) + Le(0, 4) + char(1) + char(body.size());
    return page + body;
}
// A 16-byte fmt chunk: format 1, one channel, 8000 Hz, the given byte rate, block align 1, 8 bits.
// The data header claims dataSize while dataBytes bytes actually follow. The RIFF size is 36 +
// dataBytes.
QByteArray WavWith(quint32 byteRate, quint32 dataSize, int dataBytes) {
    return QByteArray("RIFF") + Le(36 + quint64(dataBytes), 4) + "WAVE" + "fmt " + Le(16, 4) + Le(1, 2) +
           Le(1, 2) + Le(8000, 4) + Le(byteRate, 4) + Le(1, 2) + Le(8, 2) + "data" + Le(dataSize, 4) +
           QByteArray(dataBytes, '\x80');
}

} // namespace

// table_ is filled once in initTestCase and read by every data-driven slot that compares facts.
class TestMediaFacts : public QObject {
    Q_OBJECT

    QHash<QString, Expected> table_;

private slots:
    // Runs before any other slot. Fewer than 30 rows, including the empty table from an unopenable
    // file, stops the run early with a clear message.
    void initTestCase() {
        table_ = Table();
        QVERIFY2(table_.size() >= 30, "tests/data/durations/table.tsv is missing or short");
    }

    // One small file per container, made by ffmpeg: the duration within 0.1 s of ffprobe's, the picture's
    // size and codec as ffprobe says them.
    void synthesisedFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        const struct {
            const char* file;
            const char* type;
        } cases[] = {
            {"vbr-xing.mp3", "MP3"},
            {"vbr-no-xing.mp3", "MP3"},
            {"cbr.mp3", "MP3"},
            {"tone.m4a", "M4A"},
            {"plain.mp4", "MP4"},
            {"fragmented.mp4", "MP4"},
            {"with-duration.webm", "WEBM"},
            {"no-duration.webm", "WEBM"},
            {"no-duration.mkv", "MKV"},
            {"opus.ogg", "OGG"},
            {"vorbis.ogg", "OGG"},
            {"tone.flac", "FLAC"},
            {"tone.wav", "WAV"},
            {"tone.aac", "AAC"},
            {"clip.ts", "TS"},
            {"clip.flv", "FLV"},
        };
        // Each row is named after its file, so a failure names the fixture.
        for (const auto& c : cases)
            QTest::newRow(c.file) << QString::fromLatin1(c.file) << QString::fromLatin1(c.type);
    }
    void synthesisedFiles() {
        QFETCH(QString, file);
        QFETCH(QString, type);
        // Table keys carry the folder: "durations/" here, "cache/originals/" for the browser
        // fixtures.
        const QString path = QStringLiteral(TROVEGLEANER_TEST_DATA "/durations/") + file;
        const ContentAnalysis analysis = Analyse(path);
        QCOMPARE(analysis.content.type, type); // the recognition chooses the reader
        QVERIFY(table_.contains(u"durations/" + file));
        CompareFacts(analysis.facts, table_.value(u"durations/" + file), file);
        QVERIFY(analysis.site.isEmpty()); // no cache entry
    }

    // The entries real browsers wrote (whole bodies, encoded ones, sparse entries, service workers'
    // stores): the facts of each body are those of the file the server sent.
    void browserCaches_data() {
        // least is the smallest number of bodies that must actually be compared in the folder.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("least");
        QTest::newRow("chromium") << "chromium" << CacheFixtures::kMediaCount;
        QTest::newRow("firefox") << "firefox" << CacheFixtures::kMediaCount;
        // The played and service-worker folders must yield at least 5 and 3 comparisons.
        QTest::newRow("chromium-played") << "chromium-played" << 5;
        QTest::newRow("firefox-played") << "firefox-played" << 5;
        QTest::newRow("chromium-serviceworker") << "chromium-serviceworker" << 3;
        QTest::newRow("firefox-serviceworker") << "firefox-serviceworker" << 3;
    }
    // Walks every file, including hidden ones and those in subfolders. Only whole, recognised
    // bodies whose URL file name has a table row are compared; others are skipped rather than
    // failed. The count at the end makes sure enough were checked.
    void browserCaches() {
        QFETCH(QString, folder);
        QFETCH(int, least);
        int compared = 0;
        QDirIterator it(CacheFixtures::Data(folder), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const ContentAnalysis analysis = Analyse(path);
            if (analysis.content.type.isEmpty() || !analysis.content.whole) continue;
            QString name = QUrl(analysis.content.address).fileName();
            // That address has no extension, and the table lists it as videoplayback.mp4.
            if (name == u"videoplayback") name = QStringLiteral("videoplayback.mp4");
            const QString fetched = u"cache/originals/" + name;
            // The ordinary originals are tried first, then the service-worker originals.
            const QString key = table_.contains(fetched) ? fetched : u"cache/originals-serviceworker/" + name;
            if (!table_.contains(key)) continue;
            CompareFacts(analysis.facts, table_.value(key), path + u" (" + name + u')');
            // Stops at the first failure, since CompareFacts only left itself.
            if (QTest::currentTestFailed()) return;
            ++compared;
        }
        // On failure, the message is the number actually compared.
        QVERIFY2(compared >= least, qPrintable(QString::number(compared)));
    }

    // The streams the browsers' players fetched in pieces, read joined as a search joins them.
    void joinedStreams_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("chromium") << "chromium-streams/Cache_Data/";
        QTest::newRow("firefox") << "firefox-streams/cache2/entries/";
    }
    // AssembledMedia is shared state, so it is cleared before and after to keep other tests'
    // assemblies out. The folder's likely entry names, sorted, are encoded to bytes. They are
    // probed through a descriptor of the folder, then grouped by FolderEntries::take into streams.
    void joinedStreams() {
        QFETCH(QString, folder);
        const QString path = CacheFixtures::Data(folder);
        AssembledMedia::clear();
        std::vector<QByteArray> names;
        for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name))
            if (StreamAssembly::MayBeCacheEntry(name)) names.push_back(FileNameCodec::encode(name));
        // The descriptor is closed once probing ends, before take runs.
        const int fd = ::open(FileNameCodec::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The zero vector holds one flag per name, in the same order as names.
        std::vector<ProbedEntry> probes =
            ProbeFolderEntries(fd, path, names, std::vector<char>(names.size(), 0));
        ::close(fd);
        FolderEntries entries;
        const auto streams = entries.take(std::move(probes), names);
        QStringList seen;
        for (const auto& stream : streams) {
            // Each stream is analysed from its first piece's path, and the facts are compared with
            // those of the whole original file.
            const ContentAnalysis analysis = Analyse(stream->layout.pieces.at(0));
            const QString address = analysis.content.address;
            QString key;
            if (analysis.content.type == u"TS") key = QStringLiteral("cache/originals/streams/segment0.ts+");
            if (analysis.content.type == u"MP4") key = QStringLiteral("cache/originals/streams/init-0.mp4+");
            // The two webm slices share a type, so the itag in the address tells video from audio.
            if (address.contains(u"itag=43"))
                key = QStringLiteral("cache/originals/streams/slices-video.webm");
            if (address.contains(u"itag=251"))
                key = QStringLiteral("cache/originals/streams/slices-audio.webm");
            // A stream matching no key fails, showing its address.
            QVERIFY2(!key.isEmpty(), qPrintable(address));
            CompareFacts(analysis.facts, table_.value(key), key);
            if (QTest::currentTestFailed()) return;
            // The fixtures were served from the loopback address, so that is the expected site.
            QCOMPARE(analysis.site, QStringLiteral("127.0.0.1"));
            seen << key;
        }
        // Four streams in all must be found and compared.
        QCOMPARE(seen.size(), 4);
        AssembledMedia::clear();
    }

    // Headers that lie: sizes, counts and rates out of range, zero or negative, walks that would never
    // end. The facts stay unknown or bounded, and the reading stays within its bound of bytes.
    void hostileContainers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("virtualSize"); // the bytes repeated up to this size; -1: as they are
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("known"); // a duration is still told (an estimate from what was read)

        const QByteArray mp3Frame = QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(413, '\0'); // 128k 44.1k
        // A Xing header goes into the frame's body: a flags word of 1 and a frame count of
        // 0xFFFFFFFF.
        QByteArray xing = mp3Frame;
        xing.replace(4 + 32, 12, QByteArray(QByteArray("Xing") + Be(1, 4) + Be(0xFFFFFFFF, 4)));
        QTest::newRow("mp3 Xing of 4 billion frames") << xing + mp3Frame << qint64(-1) << "MP3" << false;
        // Frames of two bit rates in turn, as far as the reader looks: no constant rate to take.
        const QByteArray otherFrame = QByteArray("\xFF\xFB\xA0\x00", 4) + QByteArray(518, '\0'); // 160k
        // One pair of frames is 417 + 522 = 939 bytes, so 939,000,000 bytes make exactly one
        // million pairs.
        QTest::newRow("mp3 frames without end")
            << mp3Frame + otherFrame << qint64(939) * 1000000 << "MP3" << true;
        // The tag's size bytes claim far more than the 427 bytes present.
        QTest::newRow("mp3 tag size beyond the file")
            << QByteArray("ID3\x04\0\0\x7F\x7F\x7F\x7F", 10) + mp3Frame << qint64(-1) << "MP3" << false;
        const QByteArray adts("\xFF\xF1\x50\x80\x00\xFF\xFC", 7); // a frame of 7 bytes: header alone
        // 70,000,000 bytes of header-only frames, ten million of them.
        QTest::newRow("adts frames without end") << adts << qint64(7) * 10000000 << "AAC" << true;
        // Same header, with the length field changed as the row name says.
        QTest::newRow("adts frame of zero length")
            << QByteArray("\xFF\xF1\x50\x80\x00\x1F\xFC", 7) << qint64(7) * 10000000 << "AAC" << false;
        // Timescale 0, duration 1000: there is nothing to divide by.
        QTest::newRow("mp4 zero timescale")
            << Ftyp() + Box("moov", Mvhd(0, 1000)) << qint64(-1) << "MP4" << false;
        QTest::newRow("mp4 duration all ones")
            << Ftyp() + Box("moov", Mvhd(1000, 0xFFFFFFFF)) << qint64(-1) << "MP4" << false;
        // 2^62 units at a timescale of 1, in the 64-bit form.
        QTest::newRow("mp4 huge 64-bit duration")
            << Ftyp() + Box("moov", Mvhd(1, quint64(1) << 62, true)) << qint64(-1) << "MP4" << false;
        // Size 1 says a 64-bit size follows, but the bytes end right after the type.
        QTest::newRow("mp4 box of size 1 without its size")
            << Ftyp() + Be(1, 4) + "moov" << qint64(-1) << "MP4" << false;
        // A flags word of 0x100, a sample count of 0xFFFFFFFF, then one value of 1000.
        QByteArray trun = Box("trun", Be(0x100, 4) + Be(0xFFFFFFFF, 4) + Be(1000, 4));
        // The movie header's duration is 0, so any length must come from the fragments. The
        // track's media header has timescale 1000 and duration 0.
        QByteArray fragmented =
            Ftyp() +
            Box("moov", Mvhd(1000, 0) +
                            Box("trak", Box("tkhd", Be(0, 12) + Be(1, 4)) +
                                            Box("mdia", Box("mdhd", Be(0, 12) + Be(1000, 4) + Be(0, 4)))));
        QByteArray fragments;
        // Fifty fragments, each with the same run that claims 4 billion samples. A duration is
        // still expected, within kLongestDuration.
        for (int i = 0; i < 50; ++i)
            fragments += Box("moof", Box("traf", Box("tfhd", Be(0, 4) + Be(1, 4)) + trun));
        QTest::newRow("mp4 trun claiming 4 billion samples")
            << fragmented + fragments << qint64(-1) << "MP4" << true;
        // An empty 8-byte box repeated up to 32,000,000 bytes, four million boxes. The walk must
        // stop within the byte budget.
        QTest::newRow("mp4 boxes without end") << Box("free", {}) << qint64(8) * 4000000 << "MP4" << false;

        // A scale of 1,000,000, written in 3 bytes and shared by the next three rows. Each row's
        // eight duration bytes hold what its name says.
        const QByteArray scale = Ebml("\x2A\xD7\xB1", Be(1000000, 3));
        QTest::newRow("matroska negative duration")
            << MatroskaWith(scale + Ebml("\x44\x89", Be(0xC08F400000000000ull, 8))) << qint64(-1) << "WEBM"
            << false;
        QTest::newRow("matroska not a number")
            << MatroskaWith(scale + Ebml("\x44\x89", Be(0x7FF8000000000000ull, 8))) << qint64(-1) << "WEBM"
            << false;
        QTest::newRow("matroska huge duration")
            << MatroskaWith(scale + Ebml("\x44\x89", Be(0x7FEFFFFFFFFFFFFFull, 8))) << qint64(-1) << "WEBM"
            << false;
        QTest::newRow("matroska zero scale")
            << MatroskaWith(Ebml("\x2A\xD7\xB1", Be(0, 1)) + Ebml("\x44\x89", Be(0x408F400000000000ull, 8)))
            << qint64(-1) << "WEBM" << false;
        // The type comes from the row, not the bytes: it picks the reader even though the header
        // says "webm". The size byte claims more data than the single byte after it.
        QTest::newRow("matroska sizes past the end")
            << MatroskaWith(QByteArray("\x2A\xD7\xB1\x88", 4) + "\x01") << qint64(-1) << "MKV" << false;

        // One channel and a rate of 0. The second page's granule of 48000 has no rate to divide
        // by.
        const QByteArray vorbisHead =
            QByteArray("\x01vorbis", 7) + Le(0, 4) + char(1) + Le(0, 4) + QByteArray(16, '\0');
        QTest::newRow("ogg zero rate") << OggPage(7, 0, vorbisHead, true) + OggPage(7, 48000, "x", false)
                                       << qint64(-1) << "OGG" << false;
        const QByteArray opusHead =
            QByteArray("OpusHead\x01\x01", 10) + Le(312, 2) + Le(48000, 4) + QByteArray(3, '\0');
        // A granule of -1, written as all ones.
        QTest::newRow("ogg no granule")
            << OggPage(7, 0, opusHead, true) + OggPage(7, -1, "x", false) << qint64(-1) << "OGG" << false;
        QTest::newRow("ogg huge granule")
            << OggPage(7, 0, opusHead, true) + OggPage(7, qint64(1) << 62, "x", false) << qint64(-1) << "OGG"
            << false;
        // The last page carries serial 8, while the head page belongs to 7.
        QTest::newRow("ogg last page of another stream")
            << OggPage(7, 0, opusHead, true) + OggPage(8, 48000, "x", false) << qint64(-1) << "OGG" << false;

        QTest::newRow("flac zero rate") << QByteArray("fLaC\x80\0\0\x22", 8) + QByteArray(10, '\0') +
                                               Be(0x00000F0000000100ull, 8) + QByteArray(16, '\0')
                                        << qint64(-1) << "FLAC" << false;
        QTest::newRow("wav zero byte rate") << WavWith(0, 100, 100) << qint64(-1) << "WAV" << false;
        // A 20-byte pattern repeated 100,000 times, up to 2,000,000 bytes. The zero chunk sizes do
        // not move the walk forward.
        QTest::newRow("wav chunk sizes without end") << QByteArray("RIFF\0\0\0\0WAVE", 12) + "junk" + Le(0, 4)
                                                     << qint64(20) * 100000 << "WAV" << false;
        // One 188-byte packet, read twice over.
        QTest::newRow("ts a lone clock")
            << QByteArray("\x47\x01\x00\x20\xB7\x10", 6) + QByteArray(182, '\xFF') << qint64(188) * 2 << "TS"
            << false;
        // onMetaData followed by 2001 nested array markers, each claiming 0xFFFFFFFF values.
        QByteArray amf = QByteArray("\x02\x00\x0AonMetaData", 13) + "\x0A" + Be(0xFFFFFFFF, 4);
        for (int i = 0; i < 2000; ++i)
            amf += "\x0A" + Be(0xFFFFFFFF, 4); // arrays in arrays, each claiming 4 billion values
        // The FLV header and a zero previous-tag size make 13 bytes. Then tag type 18, a 3-byte
        // data size, and 7 zero bytes before the data.
        QTest::newRow("flv nested arrays") << QByteArray("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13) + char(18) +
                                                  Be(quint64(amf.size()), 3) + QByteArray(7, '\0') + amf
                                           << qint64(-1) << "FLV" << false;
        // One array entry, "duration", whose eight bytes hold the negative value the row name
        // gives, then the end marker.
        QByteArray negative = QByteArray("\x02\x00\x0AonMetaData", 13) + "\x08" + Be(1, 4) + Be(8, 2) +
                              "duration" + '\0' + Be(0xC08F400000000000ull, 8) + Be(0, 2) + "\x09";
        QTest::newRow("flv negative duration")
            << QByteArray("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13) + char(18) + Be(quint64(negative.size()), 3) +
                   QByteArray(7, '\0') + negative
            << qint64(-1) << "FLV" << false;
    }
    // std::cref passes a reference, so each call lands on this read and its asked counter. A copy
    // would count somewhere else. When a duration is told, it must be positive and within
    // kLongestDuration.
    void hostileContainers() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, virtualSize);
        QFETCH(QString, type);
        QFETCH(bool, known);
        CountedRead read{bytes, virtualSize};
        const MediaFacts facts = ReadMediaFactsOf(read.size(), std::cref(read), type);
        QVERIFY2(read.asked <= MediaBytes::kMostBytes, qPrintable(QString::number(read.asked)));
        QCOMPARE(facts.durationSeconds.has_value(), known);
        if (known) QVERIFY(*facts.durationSeconds > 0 && *facts.durationSeconds <= kLongestDuration);
    }

    // Every fixture cut short at many places and with bytes changed here and there: no crash, and any
    // duration told is one a medium can have.
    void damagedFixtures() {
        // The fixed seed cuts and changes the same bytes on every run, so a failure can be
        // reproduced.
        QRandomGenerator random(27);
        int told = 0;
        for (const QString& name :
             QDir(QStringLiteral(TROVEGLEANER_TEST_DATA "/durations")).entryList(QDir::Files)) {
            if (name.endsWith(u".tsv")) continue;
            QFile file(QStringLiteral(TROVEGLEANER_TEST_DATA "/durations/") + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray whole = file.readAll();
            // The type is recognised once, from the whole file's path. The damaged bytes are still
            // read as that container.
            const QString type = RecogniseContent(file.fileName()).type;
            for (int round = 0; round < 60; ++round) {
                // Keeps a prefix of 1 to whole.size() bytes.
                QByteArray bytes = whole.left(qsizetype(random.bounded(whole.size())) + 1);
                // round % 4 changes 0 to 3 bytes. Rounds 0, 4, 8 and so on are cut only.
                for (int n = round % 4; n > 0; --n)
                    bytes[qsizetype(random.bounded(bytes.size()))] = char(random.bounded(256));
                CountedRead read{bytes};
                const MediaFacts facts = ReadMediaFactsOf(read.size(), std::cref(read), type);
                QVERIFY(read.asked <= MediaBytes::kMostBytes);
                // Being unable to tell a duration is allowed. Only durations that are told are
                // checked.
                if (!facts.durationSeconds) continue;
                QVERIFY2(*facts.durationSeconds > 0 && *facts.durationSeconds <= kLongestDuration,
                         qPrintable(name));
                ++told;
            }
        }
        QVERIFY(told > 0); // cut files still tell what is there
    }

    // Rounds to the nearest second: 0.4 gives 0:00, 59.6 gives 1:00. Under an hour the form is
    // m:ss, from an hour on it is h:mm:ss, and hours never wrap: 360000 s gives 100:00:00. 3735.2
    // s is 1 h, 2 min and 15.2 s, so 1:02:15. Negative and NaN give an empty string.
    void formatDuration_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("under a second") << 0.4 << "0:00";
        QTest::newRow("rounded up") << 59.6 << "1:00";
        QTest::newRow("minutes") << 187.0 << "3:07";
        QTest::newRow("an hour") << 3600.0 << "1:00:00";
        QTest::newRow("hours") << 3735.2 << "1:02:15";
        QTest::newRow("long") << 36000.0 * 10 << "100:00:00";
        QTest::newRow("negative") << -5.0 << "";
        QTest::newRow("not a number") << std::nan("") << "";
    }
    void formatDuration() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatDuration(seconds), text);
        // An absent duration gives an empty string. This is checked again on every row.
        QCOMPARE(FormatDuration(std::nullopt), QString());
    }

    // The site is the partition's top-frame site in the key forms the browsers write, else the address's
    // host.
    void keySites_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("firefox");
        QTest::addColumn<QString>("site");
        // Chromium keys give the first site after "_dk_", with any "s_" or "cn_" prefix, not the
        // frame's site or the address's host.
        QTest::newRow("chromium")
            << QByteArray("1/0/_dk_https://example.com https://example.com https://cdn.example.net/v.mp4")
            << false << "example.com";
        QTest::newRow("chromium subframe")
            << QByteArray("1/0/_dk_s_https://news.test https://player.test https://cdn.test/a.webm") << false
            << "news.test";
        QTest::newRow("chromium cross-site navigation")
            << QByteArray("1/0/_dk_cn_https://a.test https://a.test https://a.test/") << false << "a.test";
        // The parsers give an empty string without a partition. Falling back to the address's host
        // happens in the entry analysis, as entrySites shows.
        QTest::newRow("chromium without partition") << QByteArray("https://cdn.test/a.mp3") << false << "";
        QTest::newRow("chromium opaque partition")
            << QByteArray("1/0/_dk_ 12345 https://cdn.test/a.mp3") << false << "";
        // Firefox's partitionKey is a percent-encoded (scheme,host[,port]) tuple; the port is
        // dropped. firstPartyDomain is taken as it stands.
        QTest::newRow("firefox")
            << QByteArray("O^partitionKey=%28https%2Cexample.com%29,:https://cdn.example.net/v.mp4") << true
            << "example.com";
        QTest::newRow("firefox with port")
            << QByteArray("a,O^partitionKey=%28http%2Clocalhost%2C8080%29,:http://localhost:8080/v") << true
            << "localhost";
        QTest::newRow("firefox with other attributes")
            << QByteArray("O^privateBrowsingId=1&partitionKey=%28https%2Cvideo.test%29,a,:https://x.test/y")
            << true << "video.test";
        QTest::newRow("firefox first party")
            << QByteArray("O^firstPartyDomain=music.test,:https://x.test/y") << true << "music.test";
        QTest::newRow("firefox without partition") << QByteArray("a,:https://x.test/y") << true << "";
        // Only attributes before the ":" count. A partitionKey inside the address is ignored.
        QTest::newRow("firefox partition in the address")
            << QByteArray("a,:https://x.test/?partitionKey=%28https%2Cevil.test%29") << true << "";
    }
    void keySites() {
        QFETCH(QByteArray, key);
        QFETCH(bool, firefox);
        QFETCH(QString, site);
        QCOMPARE(firefox ? FirefoxKeySite(key) : ChromiumKeySite(key), site);
    }

    // Entries as both browsers write them for a page on one host that played media from another: the
    // site is the page's. Without a partition, the host of the address; a plain file has none.
    void entrySites_data() {
        // A real MP3 body, wrapped by the fixture builders as each browser writes it, with a page
        // on music.example and media from media.cdn.test.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("site");
        QFile mp3(QStringLiteral(TROVEGLEANER_TEST_DATA "/durations/cbr.mp3"));
        QVERIFY(mp3.open(QIODevice::ReadOnly));
        const QByteArray body = mp3.readAll();
        const QByteArray address = "https://media.cdn.test/t.mp3";
        const QByteArray headers("HTTP/1.1 200 OK");
        QTest::newRow("chromium") << EntryBuilder::ChromiumKeyedEntry(
                                         "1/0/_dk_https://music.example https://music.example " + address,
                                         body, headers)
                                  << "music.example";
        QTest::newRow("chromium, from a frame of another site")
            << EntryBuilder::ChromiumKeyedEntry(
                   "1/0/_dk_s_https://music.example https://player.test " + address, body, headers)
            << "music.example";
        QTest::newRow("chromium, no partition")
            << EntryBuilder::ChromiumKeyedEntry(address, body, headers) << "media.cdn.test";
        QTest::newRow("firefox") << HostileFixtures::FirefoxKeyedEntry(
                                        "O^partitionKey=%28https%2Cmusic.example%29,a,:" + address, body, 3)
                                 << "music.example";
        QTest::newRow("firefox, no partition")
            << HostileFixtures::FirefoxEntry(address, body, 3) << "media.cdn.test";
        QTest::newRow("plain file") << body << "";
    }
    // Every file is written under the same entry-like name in a fresh tree. The plain body must
    // still be recognised as MP3, but it gets no site.
    void entrySites() {
        QFETCH(QByteArray, file);
        QFETCH(QString, site);
        TestTree tree;
        tree.file("0123456789abcdef_0", file);
        const ContentAnalysis analysis = Analyse(tree.root() + "0123456789abcdef_0");
        QCOMPARE(analysis.content.type, QStringLiteral("MP3"));
        QCOMPARE(analysis.site, site);
        QVERIFY(analysis.facts.durationSeconds.has_value()); // the body's, not the entry's bytes
    }

    // The real caches' keys: Chromium "_dk_http://127.0.0.1 …", Firefox "partitionKey=(http,127.0.0.1)".
    void fixtureSites() {
        for (const char* folder : {"chromium/Cache_Data/", "firefox/cache2/entries/"}) {
            int media = 0;
            for (const QString& name : QDir(CacheFixtures::Data(folder)).entryList(QDir::Files)) {
                const ContentAnalysis analysis = Analyse(CacheFixtures::Data(folder) + name);
                if (analysis.content.type.isEmpty()) continue;
                QCOMPARE(analysis.content.entry.site, QStringLiteral("127.0.0.1"));
                QCOMPARE(analysis.site, QStringLiteral("127.0.0.1"));
                ++media;
            }
            QCOMPARE(media, CacheFixtures::kMediaCount);
        }
    }

    // --extract --json: the duration in seconds to the millisecond and the site, or null for each.
    void jsonMembers() {
        // 187.12345 s comes out as 187.123, three decimals, which is the millisecond.
        SavedMedium known{
            "WEBM",    10,           "a.webm", "/c/a", "https://cdn.test/a.webm", SavedMedium::Extent::Whole,
            187.12345, "example.com"};
        const QJsonObject o = QJsonDocument::fromJson(ExtractOutput::JsonLine(known)).object();
        QCOMPARE(o.value("duration").toDouble(), 187.123);
        QCOMPARE(o.value("site").toString(), QStringLiteral("example.com"));
        // No duration and no site: both members must still be present, as JSON null, not left out.
        SavedMedium unknown{"MP3", 10, "a.mp3", "/c/a.mp3", {}, SavedMedium::Extent::Whole, std::nullopt, {}};
        const QJsonObject u = QJsonDocument::fromJson(ExtractOutput::JsonLine(unknown)).object();
        QVERIFY(u.contains("duration") && u.value("duration").isNull());
        QVERIFY(u.contains("site") && u.value("site").isNull());
    }

    // The benchmark's switch: no facts read, the rest of the analysis the same.
    void factsReadingSwitch() {
        const QString path = QStringLiteral(TROVEGLEANER_TEST_DATA "/durations/opus.ogg");
        SetMediaFactsReading(false);
        const ContentAnalysis without = Analyse(path);
        SetMediaFactsReading(true);
        const ContentAnalysis with = Analyse(path);
        QVERIFY(!without.facts.durationSeconds);
        QVERIFY(with.facts.durationSeconds);
        QCOMPARE(without.content.type, with.content.type);
        QCOMPARE(without.print, with.print);
    }
};

// A main without a GUI application object. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestMediaFacts)
#include "tst_media_facts.moc"
