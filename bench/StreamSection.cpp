// The streams section: a cache of many HLS streams (a playlist and its segments each), searched with type
// analysis through the main window, against a bare walk that reads the same bytes.

#include "Sections.h"

#include "core/CacheFind.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStreams = 200;
constexpr int kSegmentsEach = 99; // with its playlist, 100 entries per stream
constexpr int kPacketsEach = 40;  // 7,520 bytes of MPEG-TS per segment

void Append32(QByteArray& out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

QByteArray Entry(const QByteArray& address, const QByteArray& body) {
    const QByteArray key = "1/0/_dk_http://127.0.0.1 http://127.0.0.1 " + address;
    const QByteArray headers = "\1\1\1\1\1\1\1\1HTTP/1.1 200 OK" + QByteArray(1, '\0') +
                               "Content-Length: " + QByteArray::number(body.size()) + QByteArray(1, '\0');
    QByteArray out;
    for (const quint32 word : {0xa7725c30u, 0xfcfb6d1bu, 5u, quint32(key.size()), 0u, 0u})
        Append32(out, word);
    out += key + body;
    for (const quint32 word : {0x970d41d8u, 0xf4fa6f45u, 0u, 0u, 0u, 0u})
        Append32(out, word);
    out += headers;
    for (const quint32 word : {0x970d41d8u, 0xf4fa6f45u, 0u, 0u, quint32(headers.size()), 0u})
        Append32(out, word);
    return out;
}

bool BuildStreams(const QString& folder, int streams, qint64& entries) {
    int n = 0;
    const auto write = [&](const QByteArray& bytes) {
        QFile file(folder + QStringLiteral("/%1_0").arg(++n, 16, 16, QChar(u'0')));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    for (int s = 0; s < streams; ++s) {
        const QByteArray base = "http://127.0.0.1/v" + QByteArray::number(s) + "/";
        QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
        for (int k = 0; k < kSegmentsEach; ++k) {
            playlist += "#EXTINF:2,\nseg" + QByteArray::number(k) + ".ts\n";
            QByteArray body;
            // Streams of distinct sizes and content: identical media would be compared byte for byte.
            const int packets = kPacketsEach + (k == 0 ? s : 0);
            for (int p = 0; p < packets; ++p)
                body += char(0x47) + QByteArray::number(s).rightJustified(8, '0') +
                        QByteArray(179, char('a' + (k + p) % 26));
            if (!write(Entry(base + "seg" + QByteArray::number(k) + ".ts", body))) return false;
        }
        if (!write(Entry(base + "index.m3u8", playlist))) return false;
    }
    entries = n;
    return true;
}

// What the search reads of each entry: its first and its last block.
void ReadWalk(const std::string& path, qint64& files) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return;
    char block[4096];
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0) {
            ::pread(fd, block, sizeof block, 0);
            if (st.st_size > qint64(sizeof block)) ::pread(fd, block, sizeof block, st.st_size - 4096);
            ++files;
        }
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

bool RunStreamSection(const BenchOptions& options) {
    const int failedBefore = FailedChecks();
    const int streams = std::max(1, int(std::lround(kStreams * options.scale)));
    QTemporaryDir dir;
    if (!Check(dir.isValid(), QStringLiteral("streams: no temporary folder"))) return false;
    const QString folder = dir.path() + QStringLiteral("/Cache_Data");
    QDir().mkpath(folder);
    qint64 entries = 0;
    if (!Check(BuildStreams(folder, streams, entries), QStringLiteral("streams: could not write ") + folder))
        return false;
    PrintLine(QStringLiteral("streams.cache  %1 entries: %2 HLS streams of a playlist and %3 segments")
                  .arg(entries)
                  .arg(streams)
                  .arg(kSegmentsEach));

    FigureTable table(QStringLiteral("streams"));
    const std::string path = QFile::encodeName(folder).toStdString();
    qint64 warm = 0;
    ReadWalk(path, warm);
    const Figure walk{QStringLiteral("streams.read_walk"), entries, QStringLiteral("files"),
                      MeasureRuns(options.repeats,
                                  [&] {
                                      qint64 files = 0;
                                      QElapsedTimer timer;
                                      timer.start();
                                      ReadWalk(path, files);
                                      const double ms = double(timer.nsecsElapsed()) / 1e6;
                                      Check(files == entries,
                                            QStringLiteral("streams.read_walk: %1 files").arg(files));
                                      return ms;
                                  }),
                      QString()};
    table.add(walk);

    Figure search{QStringLiteral("streams.search_analyse"), entries, QStringLiteral("files"),
                  MeasureRuns(options.repeats,
                              [&] {
                                  const QString previousDir = QDir::currentPath();
                                  QTemporaryDir workDir;
                                  QDir::setCurrent(workDir.path());
                                  double ms = 0;
                                  {
                                      auto form = std::make_unique<TCacheFindForm>();
                                      form->show();
                                      QApplication::processEvents();
                                      form->cbPath->setEditText(folder);
                                      form->cbExt->setEditText(QStringLiteral("*"));
                                      form->cbAutoAnalyze->setChecked(true);
                                      form->cbHideUnknown->setChecked(false);
                                      QElapsedTimer timer;
                                      timer.start();
                                      form->bSearch->click();
                                      ms = double(timer.nsecsElapsed()) / 1e6;
                                      const int rows = form->lwFiles->topLevelItemCount();
                                      Check(rows == streams,
                                            QStringLiteral("streams.search_analyse: %1 rows, expected %2")
                                                .arg(rows)
                                                .arg(streams));
                                      int ts = 0;
                                      for (int i = 0; i < rows; ++i)
                                          ts += form->lwFiles->topLevelItem(i)->text(5) == u"TS";
                                      Check(ts == streams,
                                            QStringLiteral("streams.search_analyse: %1 TS rows").arg(ts));
                                  }
                                  QDir::setCurrent(previousDir);
                                  return ms;
                              }),
                  QString()};
    search.note = QStringLiteral("ratio ") + RatioText(search.bestMs(), walk.bestMs()) +
                  QStringLiteral(" read walk (aim: at most 3x)");
    table.add(search);
    table.print();
    return FailedChecks() == failedBefore;
}
