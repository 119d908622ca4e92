// The watch section: the built program's --watch as a child process. How long a medium that became
// whole on disk waits for its saved copy (median and worst of many, in a small folder and in one of
// 10,000 entries), the processor time the child takes while 50,000 entries are watched and nothing
// changes (TROVEGLEANER_BENCH_IDLE_SECS, default 60), and its memory after 10,000 media were saved.

#include "BenchSupport.h"
#include "CacheTreeWriter.h"
#include "Sections.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds one cache entry file whose address ends in m<index>.<extension>. The latency wait below
// looks for a saved file named m<index>.webm, so the index and extension must match that name.
// Content-Length is set to the body's exact size.
QByteArray Entry(quint64 index, const QByteArray& body, const char* extension) {
    const QByteArray address = "https://media.test/m" + QByteArray::number(index) + '.' + extension;
    return ChromiumEntryFile(ChromiumKey(address), body, "HTTP/1.1 200 OK",
                             {"Content-Length: " + QByteArray::number(body.size())});
}

// A small WEBM medium told apart by its index.
QByteArray Medium(quint64 index, int size) {
    // Every medium starts with this same fixed 35-byte head. The rest is random bytes seeded from
    // index + 1, so one index always gives the same medium and different indices give different
    // ones.
    static const QByteArray head(
        "\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\xF7\x81\x01\x42\xF2\x81\x04\x42\xF3\x81"
        "\x08\x42\x82\x84webm\x42\x87\x81\x04\x42\x85\x81\x02",
        35);
    BenchRandom random(index + 1);
    return head + random.bytes(size - head.size());
}

// Runs the built program as "--watch source destination" in a child process and reads the child's
// processor time and memory from /proc while it lives. The destructor stops the child if stop()
// was not called first.
class WatchChild final {
public:
    WatchChild(const QString& source, const QString& destination) {
        // The paths are encoded before fork, so after the fork the child only hands ready buffers
        // to execl.
        const QByteArray program(TROVEGLEANER_BINARY), src = QFile::encodeName(source),
                                                       dst = QFile::encodeName(destination);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The child's standard output and error go to /dev/null so they do not mix with the
            // printed table. If execl returns, the child ends at once with status 127.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(program.constData(), program.constData(), "--watch", src.constData(), dst.constData(),
                    nullptr);
            ::_exit(127);
        }
    }
    ~WatchChild() {
        if (pid_ > 0) stop();
    }
    // User and system time so far, in milliseconds (from /proc, while it runs).
    double cpuMs() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid_));
        if (!stat.open(QIODevice::ReadOnly)) return -1;
        const QByteArray text = stat.readAll();
        // The command name in parentheses may hold spaces, so fields are counted from just after
        // the last ')'. From there, indices 11 and 12 are utime and stime in clock ticks. For
        // example, 250 ticks at 100 ticks per second give 2500 ms.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        const double ticks = double(fields.value(11).toLongLong() + fields.value(12).toLongLong());
        return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
    }
    qint64 residentKiB(const char* key) const {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid_));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            // A line such as "VmRSS:     5120 kB" yields 5120 once the key is cut off and the rest
            // is trimmed and split on spaces.
            if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }
    // Waits until the child has used no processor time for quietMs (its first walk is over).
    void settle(int quietMs) const {
        double last = cpuMs();
        for (;;) {
            QThread::msleep(quietMs);
            const double now = cpuMs();
            // The wait ends when two readings taken quietMs apart are equal. If /proc can no
            // longer be read, both readings are -1, so the wait ends then too.
            if (now == last) return;
            last = now;
        }
    }
    int stop() {
        ::kill(pid_, SIGTERM);
        int status = -1;
        ::waitpid(pid_, &status, 0);
        // Setting pid_ to -1 keeps the destructor from signalling and waiting on the child a
        // second time.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

bool Exists(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0;
}

// From the moment each medium is whole on disk to the moment its copy is in the destination.
Figure Latency(const QString& name, int filler, int media) {
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/Cache_Data"),
                  destination = dir.path() + QStringLiteral("/saved");
    // Filler indices start at 1,000,000, so their hashed names stay apart from the media, which
    // are numbered from 0.
    QDir().mkpath(source);
    // Other entries of the folder, no media: a folder read again reads them too.
    for (int i = 0; i < filler; ++i)
        WriteBenchFile(QFile::encodeName(source) + '/' + ChromiumHashName(1000000 + i) + "_0",
                       Entry(1000000 + i, QByteArray(300, 'c'), "css"));
    // The child starts only after the fillers are on disk. settle then waits out its first walk
    // over them, so that walk is not counted in any medium's time.
    WatchChild child(source, destination);
    child.settle(500);
    Figure figure{name, media, QStringLiteral("media"), {}, {}};
    for (int i = 0; i < media; ++i) {
        const QByteArray entry = Entry(i, Medium(i, 64 * 1024), "webm");
        const QByteArray path = QFile::encodeName(source) + '/' + ChromiumHashName(i) + "_0";
        WriteBenchFile(path, entry);
        QElapsedTimer timer;
        // The timer starts only after the write has returned, so each run measures from
        // whole-on-disk to copy-present. Polling is every 2 ms. After 10 s the loop gives up and
        // records about 10000 ms, which fails the check below.
        timer.start();
        const QByteArray saved = QFile::encodeName(destination) + "/m" + QByteArray::number(i) + ".webm";
        while (!Exists(saved) && timer.elapsed() < 10000)
            QThread::usleep(2000);
        figure.runsMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    child.stop();
    std::vector<double> sorted = figure.runsMs;
    std::sort(sorted.begin(), sorted.end());
    // With 50 runs this picks sorted[25], the upper of the two middle values.
    const double median = sorted[sorted.size() / 2], worst = sorted.back();
    figure.note = QStringLiteral("median %1 ms, worst %2 ms").arg(median, 0, 'f', 0).arg(worst, 0, 'f', 0);
    Check(worst <= 1000.0, name + QStringLiteral(": a medium waited more than a second for its copy"));
    return figure;
}

} // namespace

bool RunWatchSection(const BenchOptions& options) {
    const int failedBefore = FailedChecks();
    FigureTable table(QStringLiteral("watch (the built program's --watch as a child process)"));
    // There are never fewer than 10 media. A scale of 0.1 gives 5, which is raised to 10; a scale
    // of 1 gives 50.
    const int media = std::max(10, int(50 * options.scale));
    if (options.wants(QStringLiteral("watch.latency_small")))
        table.add(Latency(QStringLiteral("watch.latency_small"), 100, media));
    if (options.wants(QStringLiteral("watch.latency_10000")))
        table.add(Latency(QStringLiteral("watch.latency_10000"), int(10000 * options.scale), media));

    if (options.wants(QStringLiteral("watch.idle"))) {
        QTemporaryDir dir;
        const QString source = dir.path() + QStringLiteral("/Cache_Data");
        QDir().mkpath(source);
        const int entries = int(50000 * options.scale);
        for (int i = 0; i < entries; ++i)
            WriteBenchFile(QFile::encodeName(source) + '/' + ChromiumHashName(i) + "_0",
                           Entry(i, QByteArray(200, 'c'), "css"));
        WatchChild child(source, dir.path() + QStringLiteral("/saved"));
        child.settle(1000);
        // An unset variable gives 60 seconds. A set but non-numeric value reads as 0 seconds
        // through qEnvironmentVariableIntValue.
        const int seconds = qEnvironmentVariableIsSet("TROVEGLEANER_BENCH_IDLE_SECS")
                                ? qEnvironmentVariableIntValue("TROVEGLEANER_BENCH_IDLE_SECS")
                                : 60;
        const double before = child.cpuMs();
        QThread::sleep(seconds);
        const double used = child.cpuMs() - before;
        // runsMs holds the length of the idle period itself; the processor time actually used goes
        // into the note.
        table.add({QStringLiteral("watch.idle"),
                   entries,
                   QStringLiteral("entries"),
                   {double(seconds) * 1000.0},
                   QStringLiteral("%1 ms of processor time in %2 s idle").arg(used, 0, 'f', 0).arg(seconds)});
        // Up to 10 ms of processor time over the whole period still counts as idle.
        Check(used <= 10.0, QStringLiteral("watch.idle: the idle watch used processor time"));
    }

    if (options.wants(QStringLiteral("watch.memory"))) {
        QTemporaryDir dir;
        const QString source = dir.path() + QStringLiteral("/Cache_Data"),
                      destination = dir.path() + QStringLiteral("/saved");
        QDir().mkpath(source);
        WatchChild child(source, destination);
        child.settle(300);
        // This is the resident size after the first walk over an empty folder, the baseline for
        // the reading taken later.
        const qint64 startKiB = child.residentKiB("VmRSS:");
        const int count = int(10000 * options.scale);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            WriteBenchFile(QFile::encodeName(source) + '/' + ChromiumHashName(i) + "_0",
                           Entry(i, Medium(i, 4096), "webm"));
            // A 50 ms pause follows every 200 entries (indices 199, 399, and so on).
            if (i % 200 == 199) QThread::msleep(50); // pages are played one after another
        }
        // Polls every 100 ms, for at most 10 minutes, until the destination holds as many files as
        // were written. The time then covers both the writing and the saving.
        while (int(QDir(destination).entryList(QDir::Files).size()) < count && timer.elapsed() < 600000)
            QThread::msleep(100);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // VmHWM is the highest resident size the child reached over its whole life.
        const qint64 rss = child.residentKiB("VmRSS:"), peak = child.residentKiB("VmHWM:");
        const int saved = int(QDir(destination).entryList(QDir::Files).size());
        table.add({QStringLiteral("watch.memory"),
                   saved,
                   QStringLiteral("media"),
                   {ms},
                   QStringLiteral("resident %1 KiB at start, %2 KiB after, peak %3 KiB")
                       .arg(startKiB)
                       .arg(rss)
                       .arg(peak)});
        Check(saved == count, QStringLiteral("watch.memory: not every medium was saved"));
    }
    table.print();
    // The failure counts are compared before and after, so checks that failed in earlier sections
    // do not make this section report failure.
    return FailedChecks() == failedBefore;
}
