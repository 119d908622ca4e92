// The start-up section: the time from starting a process to its window shown with the event loop idle,
// for the program's main window and for a bare QMainWindow, each in a fresh process (this executable
// started again with a child argument), so that no library, font or style is already warm in memory of
// the process measured.

#include "BenchSupport.h"
#include "Sections.h"

#include "player/QtMediaDevice.h"
#include "window/CacheFind.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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

namespace {
// A settings file as a user's start finds it after a while: every key, and four histories of 25 entries.
QByteArray RealisticSettings() {
    QByteArray text = "[Position]\nTop=100\nLeft=100\nClientHeight=500\nClientWidth=700\n"
                      "[Values]\ncbPath.Text=/home/user/.cache/chromium/Default/Cache/Cache_Data\n"
                      "cbExt.Text=mp3\ncbSize.Checked=1\ncbDate.Checked=1\neSize.Text=300\n";
    const auto list = [&text](const char* section, const char* box, int first, const char* stem) {
        text +=
            QByteArray("[") + section + "]\n" + box + ".Items.Count=" + QByteArray::number(first + 25) + "\n";
        for (int i = first; i < first + 25; ++i)
            text += QByteArray(box) + ".Items[" + QByteArray::number(i) + "]=" + stem +
                    QByteArray::number(i) + "/\n";
        text += QByteArray(box) + ".ItemIndex=3\n";
    };
    list("Folders", "cbFolders", 0, "/home/user/Music/saved ");
    list("Programs", "cbPrograms", 1, "/usr/bin/player");
    list("Paths", "cbPath", 0, "/home/user/.cache/browser/Profile ");
    list("Extensions", "cbExt", 1, "mp3,flv,m4a,webm,");
    text += "[Options]\nFirstStart=0\noptAutoStop.Checked=1\noptMinToTray.Checked=1\n";
    return text;
}

bool WriteSettings(const QString& folder, const QByteArray& text) {
    QFile file(folder + QStringLiteral("/TG_config.ini"));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}
} // namespace

bool RunStartupSection(const BenchOptions& options) {
    QTemporaryDir workDir;
    QTemporaryDir defaultsDir;
    if (!Check(workDir.isValid() && defaultsDir.isValid(), QStringLiteral("startup: no temporary folder")))
        return false;
    // The program's start reads a full settings file; the same start with a file that only says it is no
    // first start shows what reading the settings adds.
    if (!Check(WriteSettings(workDir.path(), RealisticSettings()) &&
                   WriteSettings(defaultsDir.path(), "[Options]\nFirstStart=0\n"),
               QStringLiteral("startup: cannot write the settings files")))
        return false;
    // Start-up times vary from run to run more than the other figures; a few more runs find the best.
    // The kinds take turns, so that a busy moment of the machine does not fall on one kind only.
    const int repeats = std::max(options.repeats, 5);
    QStringList kinds{QStringLiteral("bare"), QStringLiteral("window"), QStringLiteral("window_defaults")};
    if (options.wants(QStringLiteral("startup.main_window_with_media")))
        kinds << QStringLiteral("window_with_media");
    std::vector<std::vector<double>> runs(size_t(kinds.size()));
    bool ok = true;
    for (int i = 0; i < repeats; ++i) {
        for (qsizetype k = 0; k < kinds.size(); ++k) {
            const QString kind =
                kinds[k] == QStringLiteral("window_defaults") ? QStringLiteral("window") : kinds[k];
            const double ms = StartChild(
                kind, kinds[k] == QStringLiteral("window_defaults") ? defaultsDir.path() : workDir.path());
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
    Figure defaults{
        QStringLiteral("startup.main_window_default_settings"), 1, QStringLiteral("starts"), runs[2], {}};
    defaults.note = QStringLiteral("the full settings file adds ") +
                    QString::number(window.bestMs() - defaults.bestMs(), 'f', 1) + QStringLiteral(" ms");
    table.add(defaults);
    if (kinds.size() > 3) {
        Figure media{
            QStringLiteral("startup.main_window_with_media"), 1, QStringLiteral("starts"), runs[3], {}};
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
