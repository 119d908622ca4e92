// The start-up section: the time from starting a process to its window shown with the event loop idle,
// for the program's main window and for a bare QMainWindow, each in a fresh process (this executable
// started again with a child argument), so that no library, font or style is already warm in memory of
// the process measured.

#include "BenchSupport.h"
#include "Sections.h"

#include "core/CacheFind.h"
#include "player/QtMediaDevice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
constexpr const char* kChildArgument = "--startup-child";

// One start of a child process; the milliseconds until it reported its window shown and idle, or -1.
double StartChild(const QString& kind, const QString& workDir) {
    QProcess child;
    child.setWorkingDirectory(workDir);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArgument), kind});
    QByteArray out;
    while (!out.contains("ready") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    const double ms = out.contains("ready") ? double(clock.nsecsElapsed()) / 1e6 : -1.0;
    child.waitForFinished(30000);
    return ms;
}
} // namespace

bool IsStartupChild(int argc, char** argv) {
    return argc >= 3 && std::strcmp(argv[1], kChildArgument) == 0;
}

int RunStartupChild(int argc, char** argv) {
    const QByteArray kind = argv[2];
    QApplication app(argc, argv);
    // The window's settings and data folders go to Qt's test locations, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QtMediaDevice> media;
    if (kind == "bare") {
        window = std::make_unique<QMainWindow>();
    } else {
        window = std::make_unique<TCacheFindForm>();
        // For comparison only: what the window would cost if it started the media framework itself.
        if (kind == "window_with_media") media = std::make_unique<QtMediaDevice>();
    }
    window->show();
    // A zero timer fires once the events of showing the window have been handled.
    QTimer::singleShot(0, &app, [&app] {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        app.quit();
    });
    return QApplication::exec();
}

bool RunStartupSection(const BenchOptions& options) {
    QTemporaryDir workDir;
    if (!Check(workDir.isValid(), QStringLiteral("startup: no temporary folder"))) return false;
    // Start-up times vary from run to run more than the other figures; a few more runs find the best.
    const int repeats = std::max(options.repeats, 5);
    FigureTable table(QStringLiteral("startup"));
    bool ok = true;
    auto measure = [&](const QString& kind) {
        std::vector<double> runs = MeasureRuns(repeats, [&] { return StartChild(kind, workDir.path()); });
        for (double ms : runs)
            ok = Check(ms >= 0, QStringLiteral("startup.%1: the child never showed its window").arg(kind)) &&
                 ok;
        return runs;
    };
    const std::vector<double> bare = measure(QStringLiteral("bare"));
    const Figure bareFigure{QStringLiteral("startup.bare_main_window"), 1, QStringLiteral("starts"), bare,
                            QStringLiteral("reference")};
    table.add(bareFigure);
    Figure window{QStringLiteral("startup.main_window"),
                  1,
                  QStringLiteral("starts"),
                  measure(QStringLiteral("window")),
                  {}};
    const double ratio = bareFigure.bestMs() > 0 ? window.bestMs() / bareFigure.bestMs() : 0.0;
    window.note = QStringLiteral("ratio ") + RatioText(window.bestMs(), bareFigure.bestMs()) +
                  QStringLiteral(" bare (aim: at most 1.5x)");
    table.add(window);
    if (options.wants(QStringLiteral("startup.main_window_with_media"))) {
        Figure media{QStringLiteral("startup.main_window_with_media"),
                     1,
                     QStringLiteral("starts"),
                     measure(QStringLiteral("window_with_media")),
                     {}};
        media.note = QStringLiteral("ratio ") + RatioText(media.bestMs(), bareFigure.bestMs()) +
                     QStringLiteral(" bare (not what the program does)");
        table.add(media);
    }
    table.print();
    PrintLine(QStringLiteral("startup.cases  process start to the window shown and the event loop idle, each "
                             "start in a fresh process; the media framework is made on the first play, the "
                             "last line shows what it would add to the start"));
    ok = Check(ratio <= 1.5, QStringLiteral("startup: the window takes %1 times a bare QMainWindow (aim 1.5)")
                                 .arg(ratio, 0, 'f', 2)) &&
         ok;
    return ok;
}
