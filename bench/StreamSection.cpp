// The streams section: a Chromium cache holding what streaming pages fetched, segment by segment (HLS
// segments with their cached playlists, and range slices of one file each), searched with analysis
// through the real window against a walk that reads the same bytes. Whatever the search makes of the
// pieces (a row each, or a row per stream) is measured as the program does it.

#include "CacheSearchMeasure.h"
#include "CacheTreeWriter.h"
#include "Sections.h"

#include "analysis/EntryProbe.h"
#include "media/StreamAssembly.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr int kStreams = 200;
constexpr int kSegmentsPerStream = 100;
// One stream in four is a series of range slices, the rest HLS streams with a playlist.
constexpr int kSliceEvery = 4;

struct StreamTally {
    qint64 streams = 0;
    qint64 hls = 0;
    qint64 sliced = 0;
    qint64 segments = 0; // segment and slice entries
    qint64 playlists = 0;
    qint64 files = 0;
    qint64 bytes = 0;
};

// An MPEG-TS segment: packets of 188 bytes, each starting with the sync byte.
QByteArray TsSegment(int stream, int number) {
    BenchRandom random(quint64(stream) * 1000 + quint64(number));
    const int packets = 5 + int(random.next() % 8);
    QByteArray data = random.bytes(packets * 188);
    for (int p = 0; p < packets; ++p) {
        data[p * 188] = char(0x47);
        data[p * 188 + 1] = char(p == 0 ? 0x40 : 0x00); // payload unit start on the first packet
    }
    return data;
}

QByteArray Playlist(int segments) {
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
    for (int n = 0; n < segments; ++n)
        text += "#EXTINF:2.000000,\nseg" + QByteArray::number(n) + ".ts\n";
    return text + "#EXT-X-ENDLIST\n";
}

// A WebM file of the given size, cut into slices later.
QByteArray SlicedFile(int stream, int size) {
    QByteArray data = BenchRandom(quint64(stream) + 77).bytes(size);
    const QByteArray head("\x1A\x45\xDF\xA3\x87\x42\x82\x84webm", 12);
    data.replace(0, head.size(), head);
    return data;
}

HeaderLines Headers(const QByteArray& type, qint64 length) {
    return {"Server: BaseHTTP/0.6 Python/3.11.7", "Date: Thu, 17 Dec 2026 02:36:52 GMT",
            "Cache-Control: public, max-age=31536000", "Content-Type: " + type,
            "Content-Length: " + QByteArray::number(length)};
}

bool BuildStreamCache(const QString& folder, int streams, int segments, StreamTally& tally) {
    const QByteArray base = QFile::encodeName(folder);
    if (!QDir().mkpath(folder)) return false;
    quint64 entry = 0;
    const auto put = [&](const QByteArray& address, const QByteArray& body, const QByteArray& type) {
        const QByteArray data =
            ChromiumEntryFile(ChromiumKey(address), body, "HTTP/1.1 200 OK", Headers(type, body.size()));
        tally.bytes += data.size();
        ++tally.files;
        return WriteBenchFile(base + '/' + ChromiumHashName(++entry) + "_0", data);
    };
    for (int k = 0; k < streams; ++k) {
        const QByteArray id = QByteArray::number(k);
        ++tally.streams;
        if (k % kSliceEvery == kSliceEvery - 1) {
            constexpr int kSlice = 2048;
            const QByteArray file = SlicedFile(k, kSlice * segments - 100);
            for (int n = 0; n < segments; ++n) {
                const qint64 a = qint64(n) * kSlice;
                const qint64 b = std::min<qint64>(a + kSlice, file.size()) - 1;
                const QByteArray address = "http://127.0.0.1:8000/videoplayback?id=" + id +
                                           "&itag=43&range=" + QByteArray::number(a) + '-' +
                                           QByteArray::number(b) + "&rn=" + QByteArray::number(n + 1);
                if (!put(address, file.mid(a, b - a + 1), "video/webm")) return false;
                ++tally.segments;
            }
            ++tally.sliced;
            continue;
        }
        const QByteArray prefix = "http://127.0.0.1:8000/s" + id + '/';
        if (!put(prefix + "stream.m3u8", Playlist(segments), "application/vnd.apple.mpegurl")) return false;
        ++tally.playlists;
        for (int n = 0; n < segments; ++n) {
            if (!put(prefix + "seg" + QByteArray::number(n) + ".ts", TsSegment(k, n), "video/mp2t"))
                return false;
            ++tally.segments;
        }
        ++tally.hls;
    }
    return true;
}

// What the grouping knows of `streams` fragmented-MP4 streams in one address folder, each an init segment
// and three media segments ("init-<k>.mp4", "chunk-<k>-<n>.m4s"), as the entries' reading hands it over.
std::vector<StreamAssembly::EntryFacts> InitAndSegments(int streams) {
    using Kind = StreamAssembly::EntryFacts::Kind;
    std::vector<StreamAssembly::EntryFacts> out;
    out.reserve(size_t(streams) * 4);
    const auto add = [&](const QString& name, Kind kind) {
        StreamAssembly::EntryFacts facts;
        facts.path = QStringLiteral("/bench/entries/%1_0").arg(out.size(), 16, 16, QChar(u'0'));
        facts.address = QStringLiteral("https://d.example/v/") + name;
        facts.partition = QStringLiteral("_dk_https://d.example https://d.example");
        // As a reader lays out an entry: its own file is its first piece.
        facts.layout.pieces << facts.path;
        LayOutPlainFile(facts.layout, 1000);
        facts.kind = kind;
        out.push_back(std::move(facts));
    };
    for (int k = 0; k < streams; ++k) {
        add(QStringLiteral("init-%1.mp4").arg(k), Kind::Init);
        for (int n = 1; n <= 3; ++n)
            add(QStringLiteral("chunk-%1-%2.m4s").arg(k).arg(n), Kind::Fragment);
    }
    return out;
}

double Best(const std::vector<double>& runs) {
    return Figure{{}, 0, {}, runs, {}}.bestMs();
}

} // namespace

bool RunStreamSection(const BenchOptions& options) {
    const int failedBefore = FailedChecks();
    const int streams = std::max(kSliceEvery, int(std::lround(kStreams * options.scale)));
    QTemporaryDir dir;
    if (!Check(dir.isValid(), QStringLiteral("streams: no temporary folder"))) return false;
    const QString root = dir.path() + QStringLiteral("/chromium/Default/Cache/Cache_Data");
    StreamTally made;
    QElapsedTimer building;
    building.start();
    if (!Check(BuildStreamCache(root, streams, kSegmentsPerStream, made),
               QStringLiteral("streams: could not write the cache under ") + root))
        return false;
    PrintLine(
        QStringLiteral("streams.cache  %1 streams (%2 HLS with a cached stream.m3u8, %3 series of range "
                       "slices \"videoplayback?id=<k>&itag=43&range=a-b&rn=<r>\"), %4 segment entries and %5 "
                       "playlists in %6 Chromium entry files (%7 MiB), written in %8 ms")
            .arg(made.streams)
            .arg(made.hls)
            .arg(made.sliced)
            .arg(made.segments)
            .arg(made.playlists)
            .arg(made.files)
            .arg(double(made.bytes) / (1 << 20), 0, 'f', 1)
            .arg(building.elapsed()));

    FigureTable table(QStringLiteral("streams"));
    const Figure walk =
        MeasureReadingWalk(QStringLiteral("streams.read_walk"), root, made.files, options.repeats);
    const double walkMs = walk.bestMs();
    table.add(walk);

    bool ok = true;
    SearchOutcome last;
    if (options.wants(QStringLiteral("streams.search_analyse"))) {
        const std::vector<double> runs = MeasureRuns(options.repeats, [&] {
            last = SearchCacheInWindow(root, true);
            return last.ms;
        });
        // One row per file, or fewer once pieces are joined into streams; never fewer than the streams.
        ok = Check(last.rows >= made.streams && last.rows <= made.files,
                   QStringLiteral("streams.search_analyse: %1 rows for %2 streams in %3 files")
                       .arg(last.rows)
                       .arg(made.streams)
                       .arg(made.files)) &&
             ok;
        table.add({QStringLiteral("streams.search_analyse"), made.files, QStringLiteral("files"), runs,
                   QStringLiteral("ratio ") + RatioText(Best(runs), walkMs) +
                       QStringLiteral(" read walk (aim: at most 3)")});
    }
    // The same with the entries read on the window's thread alone, as on a machine of one core.
    if (options.wants(QStringLiteral("streams.search_one_thread"))) {
        SetEntryProbeThreads(1);
        const std::vector<double> runs =
            MeasureRuns(options.repeats, [&] { return SearchCacheInWindow(root, true).ms; });
        SetEntryProbeThreads(0);
        table.add({QStringLiteral("streams.search_one_thread"), made.files, QStringLiteral("files"), runs,
                   QStringLiteral("ratio ") + RatioText(Best(runs), walkMs) +
                       QStringLiteral(" read walk; entries read on one thread")});
    }
    // Grouping alone (no files read): init segments matched to their segment groups in one folder, at
    // two sizes; linear work makes the larger about four times the smaller.
    if (options.wants(QStringLiteral("streams.init_grouping"))) {
        const int small = std::max(4, int(std::lround(1500 * options.scale)));
        double smallMs = 0;
        for (const int streams : {small, 4 * small}) {
            qint64 found = 0;
            const std::vector<double> runs = MeasureRuns(options.repeats, [&] {
                std::vector<StreamAssembly::EntryFacts> facts = InitAndSegments(streams);
                QElapsedTimer timer;
                timer.start();
                found = qint64(StreamAssembly::Assemble(std::move(facts)).size());
                return double(timer.nsecsElapsed()) / 1e6;
            });
            ok = Check(found == streams,
                       QStringLiteral("streams.init_grouping: %1 streams of %2").arg(found).arg(streams)) &&
                 ok;
            const QString name = QStringLiteral("streams.init_grouping_%1").arg(streams * 4);
            if (streams == small) {
                smallMs = Best(runs);
                table.add({name, qint64(streams) * 4, QStringLiteral("entries"), runs,
                           QStringLiteral("init segments and segments in one address folder")});
            } else {
                table.add({name, qint64(streams) * 4, QStringLiteral("entries"), runs,
                           QStringLiteral("ratio ") + RatioText(Best(runs), 4 * smallMs) +
                               QStringLiteral(" four times the %1 (aim: about 1)").arg(small * 4)});
            }
        }
    }
    table.print();
    if (last.rows > 0) {
        PrintLine(QStringLiteral("streams.rows  %1 rows (%2 with a type, %3 with pieces or an address in the "
                                 "tooltip) for %4 streams in %5 files")
                      .arg(last.rows)
                      .arg(last.typed)
                      .arg(last.withPieces)
                      .arg(made.streams)
                      .arg(made.files));
    }
    PrintLine(QStringLiteral(
        "streams.cases  read_walk: opendir/readdir + fstatat of every entry, open each file and read its "
        "first "
        "(and last) 4 KiB; search_analyse: \"*\" with type analysis through the window (offscreen, unknown "
        "rows "
        "kept), a fresh window each run, the entries read on as many threads as the machine has cores (up to "
        "4); "
        "search_one_thread: the same on one thread; init_grouping_N: the stream grouping alone of N entries "
        "(a quarter init segments) in one address folder, from the facts the entries' reading hands over"));
    return ok && FailedChecks() == failedBefore;
}
