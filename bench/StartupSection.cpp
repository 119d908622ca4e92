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
#include <QStringList>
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
    // The kinds take turns, so that a busy moment of the machine does not fall on one kind only.
    const int repeats = std::max(options.repeats, 5);
    QStringList kinds{QStringLiteral("bare"), QStringLiteral("window")};
    if (options.wants(QStringLiteral("startup.main_window_with_media")))
        kinds << QStringLiteral("window_with_media");
    std::vector<std::vector<double>> runs(size_t(kinds.size()));
    bool ok = true;
    for (int i = 0; i < repeats; ++i) {
        for (qsizetype k = 0; k < kinds.size(); ++k) {
            const double ms = StartChild(kinds[k], workDir.path());
            ok = Check(ms >= 0,
                       QStringLiteral("startup.%1: the child never showed its window").arg(kinds[k])) &&
                 ok;
            runs[size_t(k)].push_back(ms);
        }
    }
    FigureTable table(QStringLiteral("startup"));
    const Figure bare{QStringLiteral("startup.bare_main_window"), 1, QStringLiteral("starts"), runs[0],
                      QStringLiteral("reference")};
    table.add(bare);
    Figure window{QStringLiteral("startup.main_window"), 1, QStringLiteral("starts"), runs[1], {}};
    const double ratio = bare.bestMs() > 0 ? window.bestMs() / bare.bestMs() : 0.0;
    window.note = QStringLiteral("ratio ") + RatioText(window.bestMs(), bare.bestMs()) +
                  QStringLiteral(" bare (aim: at most 1.5x)");
    table.add(window);
    if (kinds.size() > 2) {
        Figure media{
            QStringLiteral("startup.main_window_with_media"), 1, QStringLiteral("starts"), runs[2], {}};
        media.note = QStringLiteral("ratio ") + RatioText(media.bestMs(), bare.bestMs()) +
                     QStringLiteral(" bare (not what the program does)");
        table.add(media);
    }
    table.print();
    PrintLine(
        QStringLiteral("startup.cases  process start to the window shown and the event loop idle, each "
                       "start in a fresh process, the kinds in turn; the media framework is made on the "
                       "first play, the last line shows what it would add to the start"));
    ok = Check(ratio <= 1.5, QStringLiteral("startup: the window takes %1 times a bare QMainWindow (aim 1.5)")
                                 .arg(ratio, 0, 'f', 2)) &&
         ok;
    return ok;
}
