// The played section: what browsers keep of played media (sparse Chromium entries, gzip- and
// zstd-encoded bodies) among ordinary entries, searched with analysis through the real window and
// extracted (dry run), against a walk that reads the same bytes.

#include "CacheSearchMeasure.h"
#include "CacheTreeWriter.h"
#include "Sections.h"

#include "extract/CacheExtraction.h"
#include "extract/ExtractOptions.h"

#include "analysis/EntryProbe.h"
#include "cache/SparseEntry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Entry count at scale 1.
constexpr int kEntries = 50000;

// Counts kept while the tree is written; the search's rows, typed, partial and duplicate counts
// are checked against them.
struct PlayedTally {
    qint64 entries = 0;
    // Each sparse entry adds two files, "_0" and "_s"; every other entry adds one.
    qint64 files = 0;
    qint64 sparse = 0;
    qint64 partial = 0; // sparse entries with a gap
    qint64 encoded = 0;
    // Includes the media with a gap and leaves out duplicates, which are counted separately.
    qint64 media = 0;      // entries whose content is of a recognised type
    qint64 duplicates = 0; // media identical to one written before
    qint64 bytes = 0;
};

// The order matters: KindOf casts 0 to 3 to the four media kinds, and ExtensionOf indexes its
// names by the enum value.
enum class BodyKind { Mp3, Mp4, Webm, Ogg, Png, Html };

// Five consecutive indices share k, and k cycles through 0 to 9 every 50 indices. For played
// entries k % 4 always gives a medium. For the others, k 0–3 are media, 4–6 Png and 7–9 Html, so
// four in ten are media. Index 37 gives k = 7: Html for an ordinary entry, Ogg for a played one.
BodyKind KindOf(int index, bool played) {
    const int k = (index / 5) % 10;
    if (played) return BodyKind(k % 4); // only media are played
    if (k < 4) return BodyKind(k);
    return k < 7 ? BodyKind::Png : BodyKind::Html;
}

bool IsMedium(BodyKind kind) {
    return kind != BodyKind::Png && kind != BodyKind::Html;
}

// Builds the 128-byte ID3v1 layout: "TAG", fields of 30, 30, 30, 4 and 30 bytes, then one byte.
// leftJustified with truncation pads with zero bytes or cuts each text to its width.
QByteArray Id3v1Tag(int index) {
    auto field = [](const QByteArray& text, int width) { return text.leftJustified(width, '\0', true); };
    return "TAG" + field("Title " + QByteArray::number(index), 30) +
           field("Artist " + QByteArray::number(index % 97), 30) + field("Album", 30) + field("2009", 4) +
           field("played", 30) + char(12);
}

// The bytes of a medium (or of a picture or page) of the given size, starting as its type does.
QByteArray MediumBytes(int index, BodyKind kind, int size) {
    // Seeded from the index, so each index gives the same bytes on every build and runs are
    // comparable.
    BenchRandom random(quint64(index) * 31 + 5);
    QByteArray data = random.bytes(size);
    data[0] = '\0';
    // Overwrites the first bytes in place; the size stays as asked.
    auto head = [&data](const QByteArray& bytes) { data.replace(0, bytes.size(), bytes); };
    switch (kind) {
    case BodyKind::Mp3:
        head(QByteArray("\xFF\xFB\x90\x64", 4));
        // Even indices end with a tag and odd ones with 128 zero bytes. This needs size ≥ 128, and
        // every caller asks for at least 300.
        data.replace(size - 128, 128, index % 2 == 0 ? Id3v1Tag(index) : QByteArray(128, '\0'));
        break;
    case BodyKind::Mp4:
        head(QByteArray("\x00\x00\x00\x20"
                        "ftypisom",
                        12));
        break;
    case BodyKind::Webm: head(QByteArray("\x1A\x45\xDF\xA3\x87\x42\x82\x84webm", 12)); break;
    case BodyKind::Ogg: head("OggS"); break;
    case BodyKind::Png: head(QByteArray("\x89PNG\r\n\x1A\n", 8)); break;
    case BodyKind::Html: head("<!doctype html>"); break;
    }
    return data;
}

const char* ExtensionOf(BodyKind kind) {
    // In enum order.
    static const char* const names[] = {"mp3", "mp4", "webm", "ogg", "png", "html"};
    return names[int(kind)];
}

// Headers shared by every entry; the caller's content type comes last and the callers append more.
HeaderLines CommonHeaders(const QByteArray& contentType) {
    return {"Server: BaseHTTP/0.6 Python/3.11.7",
            "Date: Thu, 17 Dec 2026 02:36:52 GMT",
            "Cache-Control: public, max-age=31536000, immutable",
            "Last-Modified: Thu, 17 Dec 2026 02:36:41 GMT",
            "Accept-Ranges: bytes",
            "ETag: \"3dbc5459053931ad\"",
            "Content-Type: " + contentType};
}

// The answers of a media element's fetches: the medium cut into 3 to 6 ranges, each written as one or
// two records (one answer is often split), the last range first. A partial medium misses one range.
std::vector<SparseRecord> PlayedRanges(const QByteArray& medium, int index, bool withGap) {
    // A different seed from MediumBytes, so the cut points do not follow the body's random bytes.
    BenchRandom random(quint64(index) + 99);
    // 3 to 6 ranges.
    const int pieces = 3 + int(random.next() % 4);
    std::vector<SparseRecord> records;
    // Integer step, with the last range taking the remainder. Size 10,000 with 3 ranges gives
    // [0,3333), [3333,6666) and [6666,10000).
    const qint64 step = medium.size() / pieces;
    for (int p = 0; p < pieces; ++p) {
        const qint64 start = p * step;
        const qint64 end = p == pieces - 1 ? medium.size() : start + step;
        // A partial medium drops the second range, leaving a hole from step to 2 × step.
        if (withGap && p == 1) continue;
        // Every kept range is written as two records split at its middle, so a complete medium has
        // 6 to 12 records and a partial one 4 to 10.
        const qint64 half = start + (end - start) / 2;
        records.push_back({start, medium.mid(start, half - start)});
        records.push_back({half, medium.mid(half, end - half)});
    }
    // Moves the last range's two records to the front. With 3 ranges the order becomes r2a, r2b,
    // r0a, r0b, r1a, r1b.
    std::rotate(records.begin(), records.end() - 2, records.end());
    return records;
}

// Writes entries in index order into the two cache folders. lastSparseMedium carries one sparse
// entry's bytes over to later repeats.
struct TreeWriter {
    QByteArray chromium; // folders
    QByteArray firefox;
    PlayedTally tally;
    QByteArray lastSparseMedium; // a medium kept again under another address now and then

    // Counts the bytes and the file before writing, even if the write fails; the build then stops.
    bool write(const QByteArray& path, const QByteArray& data) {
        tally.bytes += data.size();
        ++tally.files;
        return WriteBenchFile(path, data);
    }

    bool sparseEntry(int i) {
        const BodyKind kind = KindOf(i, true);
        // Sparse entries fall at i % 20 of 0 and 5, so both entries of every fifth block of 20
        // have a gap: i = 80 and i = 85 (block 4).
        const bool withGap = (i / 20) % 5 == 4;
        // Both sparse entries of block 7 (i = 140 and 145), and every 50 blocks after, repeat the
        // last complete, non-repeated medium, here the one from i = 125. With nothing stored yet,
        // a new medium is made instead.
        const bool repeat = (i / 20) % 50 == 7 && !lastSparseMedium.isEmpty();
        const QByteArray medium =
            repeat ? lastSparseMedium
                   : MediumBytes(i, kind, 6000 + int(BenchRandom(quint64(i)).next() % 34000));
        const QByteArray address =
            "http://127.0.0.1:43613/played/" + QByteArray::number(i) + '.' + ExtensionOf(kind);
        const QByteArray key = ChromiumKey(address);
        const std::vector<SparseRecord> records = PlayedRanges(medium, i, withGap);
        // The inclusive last byte of the first record, which after the rotation is the start of
        // the last range.
        const qint64 firstEnd = records.front().offset + records.front().data.size() - 1;
        HeaderLines headers = CommonHeaders("video/webm");
        headers << "Content-Range: bytes " + QByteArray::number(records.front().offset) + '-' +
                       QByteArray::number(firstEnd) + '/' + QByteArray::number(medium.size())
                << "Content-Length: " + QByteArray::number(medium.size());
        // "_0" holds the key and headers with no body; "_s" holds the range records.
        const QByteArray base = chromium + '/' + ChromiumHashName(quint64(i));
        if (!write(base + "_0", ChromiumEntryFile(key, {}, "HTTP/1.1 206 Partial Content", headers)) ||
            !write(base + "_s", ChromiumRangesFile(key, records)))
            return false;
        ++tally.sparse;
        // A gap entry counts as a medium but is never remembered, so repeats always copy a
        // complete medium. A repeat counts only as a duplicate.
        if (withGap) {
            ++tally.partial;
            ++tally.media;
        } else if (repeat) {
            ++tally.duplicates;
        } else {
            ++tally.media;
            lastSparseMedium = medium;
        }
        return true;
    }

    bool encodedEntry(int i, bool inChromium) {
        const BodyKind kind = KindOf(i, true);
        // 4,000 to 19,999 bytes before encoding.
        const QByteArray medium = MediumBytes(i, kind, 4000 + int(BenchRandom(quint64(i)).next() % 16000));
        // gzip and zstd alternate in blocks of 20 indices.
        const bool gzip = (i / 20) % 2 == 0;
        const QByteArray body = gzip ? GzipEncoded(medium) : ZstdEncoded(medium);
        const QByteArray address = "http://127.0.0.1:43613/" + QByteArray(gzip ? "gzip/" : "zstd/") +
                                   QByteArray::number(i) + '.' + ExtensionOf(kind);
        HeaderLines headers = CommonHeaders("audio/ogg");
        // Content-Length gives the encoded size, not the medium's.
        headers << QByteArray("Content-Encoding: ") + (gzip ? "gzip" : "zstd")
                << "Content-Length: " + QByteArray::number(body.size());
        // Played kinds are always media, so every encoded entry counts as one.
        ++tally.encoded;
        ++tally.media;
        if (inChromium) {
            return write(chromium + '/' + ChromiumHashName(quint64(i)) + "_0",
                         ChromiumEntryFile(ChromiumKey(address), body, "HTTP/1.1 200 OK", headers));
        }
        return write(firefox + '/' + FirefoxHashName(quint64(i)),
                     FirefoxEntryFile(address, body, "HTTP/1.1 200 OK", headers));
    }

    bool plainEntry(int i, bool inChromium) {
        const BodyKind kind = KindOf(i, false);
        // 300 to 2,999 bytes.
        const QByteArray body = MediumBytes(i, kind, 300 + int(BenchRandom(quint64(i)).next() % 2700));
        const QByteArray address =
            "http://127.0.0.1:43613/m/" + QByteArray::number(i) + '.' + ExtensionOf(kind);
        HeaderLines headers = CommonHeaders("application/octet-stream");
        headers << "Content-Length: " + QByteArray::number(body.size());
        // Adds 1 only for the four media kinds.
        tally.media += IsMedium(kind);
        if (inChromium) {
            return write(chromium + '/' + ChromiumHashName(quint64(i)) + "_0",
                         ChromiumEntryFile(ChromiumKey(address), body, "HTTP/1.1 200 OK", headers));
        }
        return write(firefox + '/' + FirefoxHashName(quint64(i)),
                     FirefoxEntryFile(address, body, "HTTP/1.1 200 OK", headers));
    }
};

// A Chromium cache folder and a Firefox one, flat as the browsers keep them. A fifth of the entries are
// what was played: half of those sparse Chromium entries (one in five with a gap, one in fifty the same
// medium as the one before), a quarter encoded Chromium bodies, a quarter encoded Firefox bodies
// (gzip and zstd in turn). The rest are ordinary entries, 40 % of them media.
bool BuildPlayedTree(const QString& root, int entries, PlayedTally& tally) {
    TreeWriter w;
    // encodeName gives the file name bytes that WriteBenchFile receives.
    w.chromium = QFile::encodeName(root + QStringLiteral("/chromium/Default/Cache/Cache_Data"));
    w.firefox = QFile::encodeName(root + QStringLiteral("/mozilla/x.default/cache2/entries"));
    if (!QDir().mkpath(QFile::decodeName(w.chromium)) || !QDir().mkpath(QFile::decodeName(w.firefox)))
        return false;
    for (int i = 0; i < entries; ++i) {
        bool ok = false;
        // The fifth of entries where i % 5 is 0 split by (i / 5) % 4: i = 0 and 5 are sparse, 10
        // is encoded in Chromium, 15 is encoded in Firefox, and 20 starts over.
        if (i % 5 == 0) {
            switch ((i / 5) % 4) {
            case 0:
            case 1: ok = w.sparseEntry(i); break;
            case 2: ok = w.encodedEntry(i, true); break;
            default: ok = w.encodedEntry(i, false); break;
            }
        } else {
            // Ordinary entries with i % 5 of 1 or 2 go to Chromium, 3 or 4 to Firefox.
            ok = w.plainEntry(i, i % 5 <= 2);
        }
        // Stops at the first failed write, and `tally` is left untouched.
        if (!ok) return false;
        ++w.tally.entries;
    }
    tally = w.tally;
    return true;
}

double Best(const std::vector<double>& runs) {
    return Figure{{}, 0, {}, runs, {}}.bestMs();
}

} // namespace

bool RunPlayedSection(const BenchOptions& options) {
    // Comparing the failure count at the end makes any failed Check in this section fail it,
    // including one whose result is not kept in `ok`.
    const int failedBefore = FailedChecks();
    // Rounded and kept at least 20.
    const int entries = std::max(20, int(std::lround(kEntries * options.scale)));
    QTemporaryDir dir;
    if (!Check(dir.isValid(), QStringLiteral("played: no temporary folder"))) return false;
    const QString root = dir.path() + QStringLiteral("/cache");
    PlayedTally made;
    QElapsedTimer building;
    building.start();
    if (!Check(BuildPlayedTree(root, entries, made),
               QStringLiteral("played: could not write the tree under ") + root))
        return false;
    // The media total adds the duplicates back, since `media` leaves them out.
    PrintLine(
        QStringLiteral("played.tree  %1 entries in %2 files (%3 MiB), written in %4 ms: %5 sparse Chromium "
                       "entries (\"_0\" + \"_s\", 6 to 12 range records each, %6 of them with a gap), %7 "
                       "encoded bodies (gzip, zstd; Chromium and Firefox), %8 media in all, %9 of them the "
                       "same as one before")
            .arg(made.entries)
            .arg(made.files)
            .arg(double(made.bytes) / (1 << 20), 0, 'f', 1)
            .arg(building.elapsed())
            .arg(made.sparse)
            .arg(made.partial)
            .arg(made.encoded)
            .arg(made.media + made.duplicates)
            .arg(made.duplicates));

    FigureTable table(QStringLiteral("played"));
    // The walk always runs, since every ratio below is taken against it.
    const Figure walk =
        MeasureReadingWalk(QStringLiteral("played.read_walk"), root, made.files, options.repeats);
    const double walkMs = walk.bestMs();
    table.add(walk);

    bool ok = true;
    // What the window costs without analysis: the floor under the analysing search.
    if (options.wants(QStringLiteral("played.search_list"))) {
        const std::vector<double> runs =
            MeasureRuns(options.repeats, [&] { return SearchCacheInWindow(root, false).ms; });
        table.add({QStringLiteral("played.search_list"), made.entries, QStringLiteral("rows"), runs,
                   QStringLiteral("ratio ") + RatioText(Best(runs), walkMs) +
                       QStringLiteral(" read walk; no analysis")});
    }
    if (options.wants(QStringLiteral("played.search_analyse"))) {
        SearchOutcome last;
        const std::vector<double> runs = MeasureRuns(options.repeats, [&] {
            ForgetCheckedSparseFiles(); // every run checks every sparse entry, as the first search does
            last = SearchCacheInWindow(root, true);
            return last.ms;
        });
        const QString label = QStringLiteral("played.search_analyse: ");
        // The last run's counts must match the tally exactly: rows, typed, partial and duplicate.
        ok = Check(last.rows == made.entries,
                   label + QStringLiteral("%1 rows, expected %2").arg(last.rows).arg(made.entries)) &&
             ok;
        ok = Check(last.typed == made.media,
                   label + QStringLiteral("%1 typed rows, expected %2").arg(last.typed).arg(made.media)) &&
             ok;
        ok = Check(last.partial == made.partial,
                   label +
                       QStringLiteral("%1 partial rows, expected %2").arg(last.partial).arg(made.partial)) &&
             ok;
        ok = Check(last.duplicates == made.duplicates, label + QStringLiteral("%1 repeated rows, expected %2")
                                                                   .arg(last.duplicates)
                                                                   .arg(made.duplicates)) &&
             ok;
        table.add({QStringLiteral("played.search_analyse"), made.entries, QStringLiteral("rows"), runs,
                   QStringLiteral("ratio ") + RatioText(Best(runs), walkMs) +
                       QStringLiteral(" read walk (aim: at most 2.5)")});
    }
    // The same without the media facts (durations, picture sizes): what reading them costs.
    if (options.wants(QStringLiteral("played.search_no_facts"))) {
        // Takes turns between the two settings within each repeat; the best of each side is
        // compared.
        std::vector<double> with, without;
        // In turns, so that the disk cache and the machine's load treat both alike.
        for (int r = 0; r < options.repeats; ++r) {
            for (const bool facts : {false, true}) {
                SetMediaFactsReading(facts);
                ForgetCheckedSparseFiles();
                (facts ? with : without).push_back(SearchCacheInWindow(root, true).ms);
            }
        }
        // Turns fact reading back on so later figures analyse as usual.
        SetMediaFactsReading(true);
        // The 1e-9 floor keeps the division finite. A search taking 110 ms with facts and 100 ms
        // without gives 1.1, which still passes.
        const double ratio = Best(with) / std::max(Best(without), 1e-9);
        ok = Check(ratio <= 1.1, QStringLiteral("played.search_facts: %1 times the search without them")
                                     .arg(ratio, 0, 'f', 3)) &&
             ok;
        table.add({QStringLiteral("played.search_no_facts"), made.entries, QStringLiteral("rows"), without,
                   QStringLiteral("ratio ") + RatioText(Best(without), walkMs) +
                       QStringLiteral(" read walk; analysis without media facts")});
        table.add({QStringLiteral("played.search_facts"), made.entries, QStringLiteral("rows"), with,
                   QStringLiteral("ratio ") + RatioText(Best(with), Best(without)) +
                       QStringLiteral(" search without media facts (aim: at most 1.1)")});
    }
    // The same with the entries read on the window's thread alone, as on a machine of one core.
    if (options.wants(QStringLiteral("played.search_one_thread"))) {
        // Reset to 0 after the runs, as in the other sections.
        SetEntryProbeThreads(1);
        const std::vector<double> runs = MeasureRuns(options.repeats, [&] {
            ForgetCheckedSparseFiles();
            return SearchCacheInWindow(root, true).ms;
        });
        SetEntryProbeThreads(0);
        table.add({QStringLiteral("played.search_one_thread"), made.entries, QStringLiteral("rows"), runs,
                   QStringLiteral("ratio ") + RatioText(Best(runs), walkMs) +
                       QStringLiteral(" read walk; entries read on one thread")});
    }
    if (options.wants(QStringLiteral("played.extract_dry_run"))) {
        const std::vector<double> runs = MeasureRuns(options.repeats, [&] {
            ExtractRequest request;
            request.program = QStringLiteral("trovegleaner");
            request.source = root;
            request.destination = dir.path() + QStringLiteral("/saved");
            request.dryRun = true;
            // As in the searches, every run checks every sparse entry anew.
            ForgetCheckedSparseFiles();
            std::FILE* sink = std::fopen("/dev/null", "w");
            QElapsedTimer timer;
            timer.start();
            // Both the output and the error stream go to /dev/null; only the extraction itself is
            // timed.
            const int status = RunExtraction(request, sink, sink);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            std::fclose(sink);
            Check(status == 0, QStringLiteral("played.extract_dry_run: status %1").arg(status));
            return ms;
        });
        table.add({QStringLiteral("played.extract_dry_run"), made.entries, QStringLiteral("entries"), runs,
                   QStringLiteral("ratio ") + RatioText(Best(runs), walkMs) + QStringLiteral(" read walk")});
    }
    table.print();
    if (options.wants(QStringLiteral("played.memory"))) {
        // The third argument asks for the heap figures after a listing search and after an
        // analysing one.
        const SearchOutcome heap = SearchCacheInWindow(root, true, true);
        // At least one row avoids dividing by zero. 20,480,000 extra bytes over 50,000 rows is
        // about 410 bytes per row, which passes.
        const double perRow = double(heap.heapAnalysed - heap.heapListed) / std::max(1, heap.rows);
        ok = Check(perRow < 1024, QStringLiteral("played.memory: %1 bytes per row").arg(perRow, 0, 'f', 0)) &&
             ok;
        PrintLine(
            QStringLiteral("played.memory  heap in use after a search without analysis %1 KiB, after the "
                           "same search with analysis %2 KiB (%3 rows): %4 bytes per row beyond the listed "
                           "row's (aim: under 1024)")
                .arg(heap.heapListed / 1024)
                .arg(heap.heapAnalysed / 1024)
                .arg(heap.rows)
                .arg(perRow, 0, 'f', 0));
    }
    // Describes the cases for whoever reads the printed table.
    PrintLine(QStringLiteral(
        "played.cases  read_walk: opendir/readdir + fstatat of every entry, open each file and read its "
        "first "
        "(and last) 4 KiB, every \"_s\" file whole; search_analyse: \"*\" with type analysis through the "
        "window "
        "(offscreen, unknown rows kept), a fresh window each run, the entries read on as many threads as the "
        "machine has cores (up to 4); search_one_thread: the same on one thread; search_list: the same "
        "without analysis; search_no_facts and "
        "search_facts: the analysing search without and with the media facts (durations, picture sizes), run "
        "in "
        "turns; extract_dry_run: --extract --dry-run of the same tree in this process"));
    return ok && FailedChecks() == failedBefore;
}
