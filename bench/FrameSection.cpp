// The frame section: the picture a video row's tooltip shows, made for a 100 MB video the benchmark
// makes with ffmpeg, through the window's own thumbnailer; while it is made, a timer on the window's thread
// measures how long the window ever goes without answering.

#include "BenchSupport.h"
#include "Sections.h"

#include "search/ResultList.h"
#include "thumbnail/FrameTooltip.h"
#include "thumbnail/Thumbnailer.h"
#include "window/CacheFind.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {
// 100 MiB, or 104,857,600 bytes; passed to ffmpeg as the size limit and used for the size check.
constexpr qint64 kVideoBytes = qint64(100) * 1024 * 1024;

// A video of about 100 MB (1280 × 720, noisy frames so that it does not shrink); false without ffmpeg.
bool MakeVideo(const QString& path) {
    // Searches PATH and gives an empty string when ffmpeg is not found.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) return false;
    // `-t 600` asks for up to ten minutes, but `-fs` stops writing at kVideoBytes, so it is the
    // file size that ends the video.
    const int code = QProcess::execute(ffmpeg, {"-loglevel",
                                                "error",
                                                "-y",
                                                "-f",
                                                "lavfi",
                                                "-i",
                                                "testsrc2=s=1280x720:r=25",
                                                "-vf",
                                                "noise=alls=60:allf=t",
                                                "-c:v",
                                                "mpeg4",
                                                "-q:v",
                                                "2",
                                                "-g",
                                                "50",
                                                "-t",
                                                "600",
                                                "-fs",
                                                QString::number(kVideoBytes),
                                                "-movflags",
                                                "+faststart",
                                                path});
    // Accepts the file only when it reached 90 % of the target, 94,371,840 bytes, so a clip that
    // ended early does not count as a 100 MB video.
    return code == 0 && QFileInfo(path).size() > kVideoBytes * 9 / 10;
}

// The outcome of one making of the picture.
struct FrameRun {
    double ms = -1;          // until the picture was there
    double longestGapMs = 0; // the window's longest time without answering meanwhile
    // True only when the ready callback named this path and the picture could be fetched
    // afterwards.
    bool made = false;
};

// Must run on the window's thread: it turns the event loop itself, so the timer and the
// thumbnailer's callback run inside this call.
FrameRun MeasureFrame(Thumbnailer& thumbs, const QString& path) {
    FrameRun run;
    bool ready = false;
    // Replaces any previous callback; callbacks for other paths are ignored.
    thumbs.ready = [&](const QString& done) {
        if (done == path) ready = true;
    };
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    // Fires every 5 ms while the event loop runs. Each firing records the time since the one
    // before, so a gap far over 5 ms means the thread was blocked.
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        run.longestGapMs = std::max(run.longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    clock.start();
    sinceTick.start();
    ticks.start();
    // Asks for the picture, which starts it being made; the returned value is not used here.
    thumbs.picture(path);
    // The time spent inside picture() is also a stretch without ticks, so it counts as a gap.
    run.longestGapMs = std::max(run.longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
    sinceTick.restart();
    // Waits at most 20 s, blocking at most 50 ms at a time for new events; the timer and ready
    // callback run in here.
    while (!ready && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Measured after the loop ends, so a run that times out shows about 20,000 ms.
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    ticks.stop();
    // The second picture() call is expected to return the finished picture rather than start a new
    // one.
    run.made = ready && !thumbs.picture(path).isNull();
    // The callback captures locals of this function by reference, so it is cleared before they go
    // away.
    thumbs.ready = {};
    return run;
}
} // namespace

bool RunFrameSection(const BenchOptions& options) {
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("film.mp4"));
    // Without ffmpeg the section is skipped and returns true, so it is not counted as a failure.
    if (!MakeVideo(video)) {
        PrintLine(QStringLiteral("frames: skipped, ffmpeg is not installed or could not make the video"));
        return true;
    }
    PrintLine(QStringLiteral("frames.video  %1 bytes, 1280 x 720 MPEG-4").arg(QFileInfo(video).size()));
    // The real window is shown, so the thumbnailer below works inside a live window.
    TCacheFindForm window;
    window.show();
    // The window's own thumbnailer, reached through its result list's tooltip.
    Thumbnailer& thumbs = window.resultList().frameTooltip().thumbnailer();

    // The first picture also starts the media framework.
    const FrameRun cold = MeasureFrame(thumbs, video);
    bool ok = Check(cold.made, QStringLiteral("frames: the first picture was made"));
    // The cold run is a figure of its own with one run, kept apart from the repeated ones.
    Figure first{QStringLiteral("frames.first_picture"),
                 1,
                 QStringLiteral("pictures"),
                 {cold.ms},
                 QStringLiteral("window's longest pause %1 ms").arg(cold.longestGapMs, 0, 'f', 1)};
    Figure again{QStringLiteral("frames.picture"), 1, QStringLiteral("pictures"), {}, QString()};
    double longest = 0;
    for (int i = 0; i < options.repeats; ++i) {
        // Dropped from the cache, so that it is made anew.
        const qint64 budget = thumbs.cache().budget();
        thumbs.cache().setBudget(0);
        thumbs.cache().setBudget(budget);
        const FrameRun warm = MeasureFrame(thumbs, video);
        ok &= Check(warm.made, QStringLiteral("frames: the picture was made again"));
        again.runsMs.push_back(warm.ms);
        // Only the repeated runs feed `longest`; the cold run's pause is printed but not checked.
        longest = std::max(longest, warm.longestGapMs);
    }
    again.note = QStringLiteral("window's longest pause %1 ms").arg(longest, 0, 'f', 1);
    FigureTable table(QStringLiteral("tooltip frame of a 100 MB video"));
    table.add(first);
    table.add(again);
    table.print();
    // The best repeated run must take at most one second.
    ok &= Check(again.bestMs() <= 1000, QStringLiteral("frames: the picture within a second"));
    // Fails if any repeated run left the window without answering for 200 ms or more.
    ok &= Check(longest < 200, QStringLiteral("frames: the window answers while the picture is made"));
    return ok;
}
