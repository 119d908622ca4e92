// The scan section: a synthetic browser-cache tree, walked bare and searched through the real window.

#include "Sections.h"

#include "window/CacheFind.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 50000;
constexpr int kTopFolders = 20;
constexpr int kSubFoldersEach = 24; // 20 + 20 * 24 = 500 folders

// What the generator wrote, so that every search knows the rows it must find.
struct TreeTally {
    qint64 files = 0;
    qint64 folders = 0;
    qint64 mp3 = 0;
    qint64 flv = 0;
    qint64 tmp = 0;
    qint64 noExtension = 0;
    qint64 taggedMp3 = 0;         // with an ID3v1 tag carrying artist and title
    qint64 signedNoExtension = 0; // files without extension that start with a known signature
    qint64 bytes = 0;
};

// A small deterministic generator, so every run of the benchmark walks the same tree.
class Lcg {
public:
    explicit Lcg(quint64 seed) : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    quint32 next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(state_ >> 33);
    }

private:
    quint64 state_;
};

QByteArray Field(const QByteArray& text, int width) {
    return text.leftJustified(width, '\0', true);
}

// 128 bytes: "TAG", title 30, artist 30, album 30, year 4, comment 30, genre 1.
QByteArray Id3v1(int index) {
    QByteArray tag("TAG");
    tag += Field("Title " + QByteArray::number(index), 30);
    tag += Field("Artist " + QByteArray::number(index % 97), 30);
    tag += Field("Album " + QByteArray::number(index % 13), 30);
    tag += Field("2009", 4);
    tag += Field("cached", 30);
    tag += char(12);
    return tag;
}

enum class Kind { Mp3, Flv, Tmp, None };

Kind KindOf(int index) {
    switch (index % 20) {
    case 0:
    case 1: return Kind::Mp3; // 10 %
    case 2:
    case 3: return Kind::Flv;   // 10 %
    case 4: return Kind::Tmp;   // 5 %
    default: return Kind::None; // 75 %
    }
}

// A few hundred bytes; some start with a real signature, some mp3 files end with an ID3v1 tag.
QByteArray Content(int index, Kind kind, bool& tagged, bool& signedHead) {
    Lcg random(quint64(index) + 1);
    const int size = 200 + int(random.next() % 600);
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(random.next() & 0xFF);
    data[0] = '\0'; // no signature starts with a zero byte, so plain data is never taken for a type
    auto head = [&data](const char* bytes, int length) { std::memcpy(data.data(), bytes, size_t(length)); };
    tagged = false;
    signedHead = false;
    switch (kind) {
    case Kind::Mp3:
        head("\xFF\xFB\x90\x64", 4);
        data[size - 128] = 0; // never a stray "TAG"
        if ((index / 20) % 2 == 0) {
            data.replace(size - 128, 128, Id3v1(index));
            tagged = true;
        }
        break;
    case Kind::Flv: head("FLV\x01\x05\x00\x00\x00\x09", 9); break;
    case Kind::Tmp: break;
    case Kind::None:
        signedHead = true;
        switch ((index / 20) % 8) {
        case 0: head("FLV\x01\x05\x00\x00\x00\x09", 9); break;
        case 1: head("ID3\x03\x00\x00\x00\x00\x00\x00", 10); break;
        case 2: head("\xFF\xFB\x90\x64", 4); break;
        case 3: head("MZ\x90\x00", 4); break;
        case 4: head("CWS\x09", 4); break;
        default: signedHead = false; break; // plain data
        }
        break;
    }
    return data;
}

bool WriteFile(const QByteArray& path, const QByteArray& data) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return ::close(fd) == 0 && ok;
}

// Files are spread round-robin over all 500 folders, named like cache entries ("f_0001a3[.ext]").
bool BuildTree(const QString& root, int files, TreeTally& tally) {
    std::vector<QByteArray> folders;
    const QByteArray base = QFile::encodeName(root);
    for (int top = 0; top < kTopFolders; ++top) {
        const QByteArray topPath = base + '/' + QByteArray::number(top, 16).rightJustified(2, '0');
        if (::mkdir(topPath.constData(), 0755) != 0) return false;
        folders.push_back(topPath);
        for (int sub = 0; sub < kSubFoldersEach; ++sub) {
            const QByteArray subPath = topPath + "/" + QByteArray::number(sub, 16).rightJustified(2, '0');
            if (::mkdir(subPath.constData(), 0755) != 0) return false;
            folders.push_back(subPath);
        }
    }
    tally.folders = qint64(folders.size());
    for (int i = 0; i < files; ++i) {
        const Kind kind = KindOf(i);
        QByteArray name = "f_" + QByteArray::number(i, 16).rightJustified(6, '0');
        switch (kind) {
        case Kind::Mp3:
            name += ".mp3";
            ++tally.mp3;
            break;
        case Kind::Flv:
            name += ".flv";
            ++tally.flv;
            break;
        case Kind::Tmp:
            name += ".tmp";
            ++tally.tmp;
            break;
        case Kind::None: ++tally.noExtension; break;
        }
        bool tagged = false;
        bool signedHead = false;
        const QByteArray data = Content(i, kind, tagged, signedHead);
        if (!WriteFile(folders[size_t(i) % folders.size()] + '/' + name, data)) return false;
        if (tagged) ++tally.taggedMp3;
        if (signedHead) ++tally.signedNoExtension;
        tally.bytes += data.size();
        ++tally.files;
    }
    return true;
}

// The least any search must do: list every folder and examine every entry. With readHeads, also open
// every file and read its first 3 bytes, the least a search that recognises types must do.
void BareWalk(const std::string& path, TreeTally& tally, bool readHeads = false) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), n, &st, 0) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            ++tally.folders;
            BareWalk(path + '/' + n, tally, readHeads);
        } else {
            ++tally.files;
            if (!readHeads) {
                tally.bytes += st.st_size;
                continue;
            }
            const int fd = ::openat(::dirfd(dir), n, O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            char head[3];
            const ssize_t got = ::read(fd, head, sizeof head);
            if (got > 0) tally.bytes += got;
            ::close(fd);
        }
    }
    ::closedir(dir);
}

// A tree of browser cache entries: every other file a Chromium simple-cache entry ("<16 hex>_0"), the
// rest Firefox cache2 entries ("<40 hex>"), each holding a body of a few hundred bytes and its address.
struct EntryTally {
    qint64 files = 0;
    qint64 folders = 0;
    qint64 media = 0;  // bodies of a recognised type
    qint64 tagged = 0; // MP3 bodies with an ID3v1 tag
    qint64 bytes = 0;
};

void Append32(QByteArray& out, quint32 value, bool bigEndian) {
    for (int i = 0; i < 4; ++i)
        out += char((value >> (bigEndian ? 24 - 8 * i : 8 * i)) & 0xFF);
}
void Append64(QByteArray& out, quint64 value) {
    Append32(out, quint32(value), false);
    Append32(out, quint32(value >> 32), false);
}

QByteArray ChromiumEntry(const QByteArray& address, const QByteArray& body) {
    const QByteArray key = "1/0/_dk_http://127.0.0.1 http://127.0.0.1 " + address;
    const QByteArray headers(300, 'h');
    QByteArray out;
    Append64(out, 0xfcfb6d1ba7725c30ULL);
    Append32(out, 5, false);
    Append32(out, quint32(key.size()), false);
    Append32(out, 0, false);
    Append32(out, 0, false);
    out += key + body;
    Append64(out, 0xf4fa6f45970d41d8ULL);
    Append32(out, 1, false);
    Append32(out, 0, false);
    Append32(out, 0, false);
    Append32(out, 0, false);
    out += headers + QByteArray(32, '\0');
    Append64(out, 0xf4fa6f45970d41d8ULL);
    Append32(out, 3, false);
    Append32(out, 0, false);
    Append32(out, quint32(headers.size()), false);
    Append32(out, 0, false);
    return out;
}

QByteArray FirefoxEntry(const QByteArray& address, const QByteArray& body) {
    const QByteArray key = "O^partitionKey=%28http%2C127.0.0.1%29,:" + address;
    QByteArray out = body;
    Append32(out, 0, true);     // hash of the metadata
    out += QByteArray(2, '\0'); // one chunk hash
    for (const quint32 field : {4u, 1u, 0u, 0u, 0u, 0u, quint32(key.size()), 0u})
        Append32(out, field, true);
    out += key + '\0' + QByteArray("response-head\0HTTP/1.1 200 OK\r\n\0", 32);
    Append32(out, quint32(body.size()), true);
    return out;
}

// Bodies: 40 % media of the newer kinds and MP3 (half of those with an ID3v1 tag), the rest pictures and
// pages, which stay unrecognised.
QByteArray EntryBody(int index, QByteArray& extension, bool& medium, bool& tagged) {
    Lcg random(quint64(index) + 7);
    const int size = 200 + int(random.next() % 600);
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(random.next() & 0xFF);
    auto head = [&data](const QByteArray& bytes) { data.replace(0, bytes.size(), bytes); };
    medium = true;
    tagged = false;
    switch (index % 10) {
    case 0:
        head(QByteArray("\xFF\xFB\x90\x64", 4));
        data[size - 128] = 0;
        if ((index / 10) % 2 == 0) {
            data.replace(size - 128, 128, Id3v1(index));
            tagged = true;
        }
        extension = "mp3";
        break;
    case 1:
        head(QByteArray("\x00\x00\x00\x20"
                        "ftypisom",
                        12));
        extension = "mp4";
        break;
    case 2:
        head(QByteArray("\x1A\x45\xDF\xA3\x87\x42\x82\x84webm", 12));
        extension = "webm";
        break;
    case 3:
        head("OggS");
        extension = "ogg";
        break;
    case 4:
    case 5:
    case 6:
        head(QByteArray("\x89PNG\r\n\x1A\n", 8));
        extension = "png";
        medium = false;
        break;
    default:
        head("<!doctype html>");
        extension = "html";
        medium = false;
        break;
    }
    return data;
}

bool BuildEntryTree(const QString& root, int files, EntryTally& tally) {
    std::vector<QByteArray> folders;
    const QByteArray base = QFile::encodeName(root);
    for (int top = 0; top < kTopFolders * (1 + kSubFoldersEach); ++top) {
        const QByteArray path = base + '/' + QByteArray::number(top, 16).rightJustified(3, '0');
        if (::mkdir(path.constData(), 0755) != 0) return false;
        folders.push_back(path);
    }
    tally.folders = qint64(folders.size());
    for (int i = 0; i < files; ++i) {
        QByteArray extension;
        bool medium = false;
        bool tagged = false;
        const QByteArray body = EntryBody(i, extension, medium, tagged);
        const QByteArray address = "http://127.0.0.1/m/" + QByteArray::number(i) + '.' + extension;
        const bool chromium = i % 2 == 0;
        const QByteArray hex = QByteArray::number(quint64(i) * 2654435761ULL + 1, 16);
        const QByteArray name = chromium ? hex.rightJustified(16, '0') + "_0" : hex.rightJustified(40, '0');
        const QByteArray data = chromium ? ChromiumEntry(address, body) : FirefoxEntry(address, body);
        if (!WriteFile(folders[size_t(i) % folders.size()] + '/' + name, data)) return false;
        tally.media += medium;
        tally.tagged += tagged;
        tally.bytes += std::min<qint64>(data.size(), 4096);
        ++tally.files;
    }
    return true;
}

// The least a search that recognises the content of cache entries must do: open each file and read the
// blocks that hold the entry's records and the head of its body (the first 4 KiB, and the last 4 KiB
// of a bigger file).
void EntryReadWalk(const std::string& path, EntryTally& tally) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return;
    char block[4096];
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), n, &st, 0) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            ++tally.folders;
            EntryReadWalk(path + '/' + n, tally);
            continue;
        }
        ++tally.files;
        const int fd = ::openat(::dirfd(dir), n, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened;
        if (::fstat(fd, &opened) == 0) {
            const ssize_t got = ::pread(fd, block, sizeof block, 0);
            if (got > 0) tally.bytes += got;
            if (opened.st_size > qint64(sizeof block))
                ::pread(fd, block, sizeof block, opened.st_size - 4096);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

struct SearchCase {
    const char* name;
    const char* extensions;
    bool analyse;
    qint64 expectedRows;
    qint64 expectedNamed; // rows with a proposed name
    qint64 expectedTyped; // rows with a text in the sixth column (a type, or attribute letters)
};

// The rows of the list against the case: their count, the rows with a proposed name and those with a text
// in the sixth column.
void CheckRows(const TCacheFindForm* form, const QString& label, const SearchCase& c) {
    const int rows = form->lwFiles->topLevelItemCount();
    Check(rows == c.expectedRows,
          label + QStringLiteral("%1 rows, expected %2").arg(rows).arg(c.expectedRows));
    qint64 named = 0;
    qint64 typed = 0;
    for (int i = 0; i < rows; ++i) {
        const QTreeWidgetItem* row = form->lwFiles->topLevelItem(i);
        if (!row->text(1).isEmpty()) ++named;
        if (!row->text(5).isEmpty()) ++typed;
    }
    Check(named == c.expectedNamed,
          label +
              QStringLiteral("%1 rows with a proposed name, expected %2").arg(named).arg(c.expectedNamed));
    Check(
        typed == c.expectedTyped,
        label +
            QStringLiteral("%1 rows with a type or attributes, expected %2").arg(typed).arg(c.expectedTyped));
}

// One search in the given window; only the click is timed. The rows are checked against the case.
double ClickSearch(TCacheFindForm* form, const QString& root, const SearchCase& c) {
    double ms = 0;
    {
        form->cbPath->setEditText(root);
        form->cbExt->setEditText(QString::fromLatin1(c.extensions));
        form->cbSubDirs->setChecked(true);
        form->cbAutoAnalyze->setChecked(c.analyse);
        // The cases count every file; unrecognised ones are hidden by default (and by stored settings).
        form->cbHideUnknown->setChecked(false);

        QElapsedTimer timer;
        timer.start();
        form->bSearch->click();
        ms = double(timer.nsecsElapsed()) / 1e6;

        const QString label = QStringLiteral("scan.") + QLatin1String(c.name) + QStringLiteral(": ");
        const QString expectedStatus = QStringLiteral("Всего было найдено ") +
                                       QString::number(c.expectedRows) + QStringLiteral(" файлов");
        Check(
            form->sbPanel0->text() == expectedStatus,
            label +
                QStringLiteral("status \"%1\", expected \"%2\"").arg(form->sbPanel0->text(), expectedStatus));
        Check(!form->Searching, label + QStringLiteral("still searching after the click returned"));
        CheckRows(form, label, c);
    }
    return ms;
}

// Runs one measurement in a fresh window, made in a fresh working folder and painted before it starts.
double InFreshWindow(const std::function<double(TCacheFindForm*)>& measure) {
    const QString previousDir = QDir::currentPath();
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    double ms = 0;
    {
        auto form = std::make_unique<TCacheFindForm>();
        form->show();
        QApplication::processEvents(); // the window is laid out and painted before the clock starts
        ms = measure(form.get());
    }
    QDir::setCurrent(previousDir);
    return ms;
}

// One search in a fresh window; only the click is timed.
double SearchOnce(const QString& root, const SearchCase& c) {
    return InFreshWindow([&](TCacheFindForm* form) { return ClickSearch(form, root, c); });
}

// "Анализировать тип" on every row (Ctrl+A) of the listing search, in a fresh window; only the analysis
// is timed. The rows end as the analysing search leaves them.
double AnalyseListedOnce(const QString& root, const SearchCase& listing, const SearchCase& analysing) {
    return InFreshWindow([&](TCacheFindForm* form) {
        ClickSearch(form, root, listing);
        form->miSelectAll->trigger();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        form->miTypeAnalyze->trigger();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const QString label = QStringLiteral("scan.analyse_listed: ");
        CheckRows(form, label, analysing);
        Check(!form->Searching && form->bSearch->text() == QStringLiteral("Найти"),
              label + QStringLiteral("still running after the click returned"));
        return ms;
    });
}

} // namespace

bool RunScanSection(const BenchOptions& options) {
    const int failedBefore = FailedChecks();
    const int files = std::max(1, int(std::lround(kFiles * options.scale)));

    QTemporaryDir dir;
    if (!Check(dir.isValid(), QStringLiteral("scan: no temporary folder"))) return false;
    const QString root = dir.path() + QStringLiteral("/cache");
    QDir().mkpath(root);

    TreeTally made;
    QElapsedTimer building;
    building.start();
    if (!Check(BuildTree(root, files, made),
               QStringLiteral("scan: could not write the tree under ") + root)) {
        return false;
    }
    PrintLine(QStringLiteral("scan.tree  %1 files in %2 folders (%3 .mp3, %4 with ID3v1; %5 .flv; %6 .tmp; "
                             "%7 without extension, %8 of them with a signature), %9 KiB, written in %10 ms "
                             "under %11")
                  .arg(made.files)
                  .arg(made.folders)
                  .arg(made.mp3)
                  .arg(made.taggedMp3)
                  .arg(made.flv)
                  .arg(made.tmp)
                  .arg(made.noExtension)
                  .arg(made.signedNoExtension)
                  .arg(made.bytes / 1024)
                  .arg(building.elapsed())
                  .arg(root));

    FigureTable table(QStringLiteral("scan"));

    // 1. The walks every search is compared with.
    const std::string rootBytes = QFile::encodeName(root).toStdString();
    {
        TreeTally warmUp; // the directory caches are warm, as for a user who searches a second time
        BareWalk(rootBytes, warmUp, true);
    }
    auto timedWalk = [&](const char* name, bool readHeads) {
        return Figure{QLatin1String(name), made.files, QStringLiteral("files"),
                      MeasureRuns(options.repeats,
                                  [&] {
                                      TreeTally seen;
                                      QElapsedTimer timer;
                                      timer.start();
                                      BareWalk(rootBytes, seen, readHeads);
                                      const double ms = double(timer.nsecsElapsed()) / 1e6;
                                      const qint64 bytes = readHeads ? 3 * made.files : made.bytes;
                                      Check(seen.files == made.files && seen.folders == made.folders &&
                                                seen.bytes == bytes,
                                            QStringLiteral("%1: %2 files in %3 folders, %4 bytes")
                                                .arg(QLatin1String(name))
                                                .arg(seen.files)
                                                .arg(seen.folders)
                                                .arg(seen.bytes));
                                      return ms;
                                  }),
                      QString()};
    };
    Figure walk = timedWalk("scan.bare_walk", false);
    walk.note = QStringLiteral("reference");
    const double walkMs = walk.bestMs();
    table.add(walk);
    Figure readWalk = timedWalk("scan.read_walk", true);
    readWalk.note =
        QStringLiteral("ratio ") + RatioText(readWalk.bestMs(), walkMs) + QStringLiteral(" bare walk");
    const double readWalkMs = readWalk.bestMs();
    table.add(readWalk);

    // 2. Searches through the window.
    const SearchCase cases[] = {
        // Without analysis only tagged mp3 files get a name, and no file is read-only or hidden.
        {"search_all", "*", false, made.files, made.taggedMp3, 0},
        {"search_list", "mp3,flv,", false, made.mp3 + made.flv + made.noExtension, made.taggedMp3, 0},
        // With it every .mp3 and .flv file and each signed file without extension gets a type; a name
        // goes to tagged mp3 files and to signed files without extension (the type's extension).
        {"search_analyse", "*", true, made.files, made.taggedMp3 + made.signedNoExtension,
         made.mp3 + made.flv + made.signedNoExtension},
    };
    double analysingSearchMs = 0;
    for (const SearchCase& c : cases) {
        if (!options.wants(QStringLiteral("scan.") + QLatin1String(c.name))) continue;
        Figure figure{QStringLiteral("scan.") + QLatin1String(c.name), c.expectedRows,
                      QStringLiteral("files"),
                      MeasureRuns(options.repeats, [&] { return SearchOnce(root, c); }), QString()};
        figure.note =
            QStringLiteral("ratio ") + RatioText(figure.bestMs(), walkMs) + QStringLiteral(" bare walk");
        // Type analysis reads every file's head, so it is also set against the walk that does just that.
        if (c.analyse) {
            figure.note +=
                QStringLiteral(", ") + RatioText(figure.bestMs(), readWalkMs) + QStringLiteral(" read walk");
        }
        table.add(figure);
        if (c.analyse) analysingSearchMs = figure.bestMs();
    }
    // The analysis of a listed selection does what the analysing search does for every row; it is set
    // against that search (aim: at most 1.5 times).
    if (options.wants(QStringLiteral("scan.analyse_listed"))) {
        // The listing: every file without analysis; then the analysis of them all.
        const SearchCase& listing = cases[0];
        const SearchCase& analysing = cases[std::size(cases) - 1];
        Figure figure{
            QStringLiteral("scan.analyse_listed"), analysing.expectedRows, QStringLiteral("files"),
            MeasureRuns(options.repeats, [&] { return AnalyseListedOnce(root, listing, analysing); }),
            QString()};
        figure.note =
            QStringLiteral("ratio ") + RatioText(figure.bestMs(), readWalkMs) + QStringLiteral(" read walk");
        if (analysingSearchMs > 0) {
            figure.note += QStringLiteral(", ") + RatioText(figure.bestMs(), analysingSearchMs) +
                           QStringLiteral(" search_analyse (aim: at most 1.5)");
        }
        table.add(figure);
    }
    // 3. The same search over browser cache entries, against the walk that reads the same blocks.
    if (options.wants(QStringLiteral("scan.entry"))) {
        const QString entryRoot = dir.path() + QStringLiteral("/entries");
        QDir().mkpath(entryRoot);
        EntryTally entries;
        if (!Check(BuildEntryTree(entryRoot, files, entries),
                   QStringLiteral("scan: could not write the entry tree under ") + entryRoot)) {
            return false;
        }
        PrintLine(
            QStringLiteral("scan.entries  %1 cache entries in %2 folders (half Chromium, half Firefox), "
                           "%3 with a media body, %4 of them MP3 with ID3v1")
                .arg(entries.files)
                .arg(entries.folders)
                .arg(entries.media)
                .arg(entries.tagged));
        const std::string entryBytes = QFile::encodeName(entryRoot).toStdString();
        {
            EntryTally warmUp;
            EntryReadWalk(entryBytes, warmUp);
        }
        Figure entryWalk{QStringLiteral("scan.entry_read_walk"), entries.files, QStringLiteral("files"),
                         MeasureRuns(options.repeats,
                                     [&] {
                                         EntryTally seen;
                                         QElapsedTimer timer;
                                         timer.start();
                                         EntryReadWalk(entryBytes, seen);
                                         const double ms = double(timer.nsecsElapsed()) / 1e6;
                                         Check(seen.files == entries.files && seen.bytes == entries.bytes,
                                               QStringLiteral("scan.entry_read_walk: %1 files, %2 bytes")
                                                   .arg(seen.files)
                                                   .arg(seen.bytes));
                                         return ms;
                                     }),
                         QString()};
        entryWalk.note =
            QStringLiteral("ratio ") + RatioText(entryWalk.bestMs(), walkMs) + QStringLiteral(" bare walk");
        table.add(entryWalk);
        // Every medium gets its type and a name (from its tag or its address); nothing else does.
        const SearchCase entryCase{
            "search_analyse_entries", "*", true, entries.files, entries.media, entries.media};
        Figure figure{QStringLiteral("scan.search_analyse_entries"), entries.files, QStringLiteral("files"),
                      MeasureRuns(options.repeats, [&] { return SearchOnce(entryRoot, entryCase); }),
                      QString()};
        figure.note = QStringLiteral("ratio ") + RatioText(figure.bestMs(), entryWalk.bestMs()) +
                      QStringLiteral(" entry read walk");
        table.add(figure);
    }
    table.print();
    PrintLine(QStringLiteral(
        "scan.cases  bare_walk: opendir/readdir + fstatat of every entry; read_walk: the same "
        "+ open, read 3 bytes, close each file; search_*: click on \"Найти\" in a fresh window "
        "(offscreen) until the search completes; search_all: extensions \"*\"; search_list: "
        "\"mp3,flv,\" (three passes over the tree); search_analyse: \"*\" with type analysis "
        "during the scan; entry_read_walk: a walk over the cache entry tree that opens each file and "
        "reads its first (and last) 4 KiB; search_analyse_entries: search_analyse over that tree; "
        "analyse_listed: \"Анализировать тип\" on every row of a search without analysis (Ctrl+A), timed "
        "alone"));
    return FailedChecks() == failedBefore;
}

namespace {
// A field of /proc/self/status in KiB ("VmRSS", the resident memory now; "VmHWM", its peak).
qint64 StatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// What the window holds once the events a search left behind have run.
qint64 SettledRssKiB() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return StatusKiB("VmRSS");
}
} // namespace

bool RunSoakSection(const BenchOptions& options) {
    const int failedBefore = FailedChecks();
    const int files = std::max(1, int(std::lround(kFiles * options.scale)));
    constexpr int kSearches = 50;

    QTemporaryDir dir;
    if (!Check(dir.isValid(), QStringLiteral("soak: no temporary folder"))) return false;
    const QString root = dir.path() + QStringLiteral("/cache");
    QDir().mkpath(root);
    TreeTally made;
    if (!Check(BuildTree(root, files, made), QStringLiteral("soak: could not write the tree under ") + root))
        return false;
    // The searches of the scan section in turn: every file, a list of three passes, with type analysis.
    const SearchCase cases[] = {
        {"search_all", "*", false, made.files, made.taggedMp3, 0},
        {"search_list", "mp3,flv,", false, made.mp3 + made.flv + made.noExtension, made.taggedMp3, 0},
        {"search_analyse", "*", true, made.files, made.taggedMp3 + made.signedNoExtension,
         made.mp3 + made.flv + made.signedNoExtension},
    };

    const QString previousDir = QDir::currentPath();
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    {
        // One window for every search, as a user who searches again and again.
        auto form = std::make_unique<TCacheFindForm>();
        form->show();
        const qint64 before = SettledRssKiB();
        qint64 afterFirst = 0;
        double totalMs = 0;
        QString trend;
        for (int i = 0; i < kSearches; ++i) {
            totalMs += ClickSearch(form.get(), root, cases[i % std::size(cases)]);
            const qint64 rss = SettledRssKiB();
            if (i == 0) afterFirst = rss;
            if ((i + 1) % 10 == 0) trend += QStringLiteral(" %1:%2").arg(i + 1).arg(rss);
        }
        const qint64 afterLast = SettledRssKiB();
        const double perSearch = double(afterLast - afterFirst) / (kSearches - 1);
        PrintLine(QStringLiteral("soak.tree  %1 files in %2 folders; %3 searches in one window (\"*\", "
                                 "\"mp3,flv,\", \"*\" with type analysis, in turn), %4 s in all")
                      .arg(made.files)
                      .arg(made.folders)
                      .arg(kSearches)
                      .arg(totalMs / 1000, 0, 'f', 1));
        PrintLine(
            QStringLiteral("soak.rss  before the first search %1 KiB, after the first %2 KiB, after the "
                           "last %3 KiB; growth after the first: %4 KiB in all, %5 KiB per search; "
                           "peak (VmHWM) %6 KiB")
                .arg(before)
                .arg(afterFirst)
                .arg(afterLast)
                .arg(afterLast - afterFirst)
                .arg(perSearch, 0, 'f', 1)
                .arg(StatusKiB("VmHWM")));
        PrintLine(QStringLiteral("soak.rss_every_10th_search (search:KiB)") + trend);
    }
    QDir::setCurrent(previousDir);
    return FailedChecks() == failedBefore;
}
