#include "app/CommandLine.h"
#include "desktop/ProgramIdentity.h"
#include "app/SessionEnd.h"
#include "app/StartWindow.h"
#include "window/CacheFind.h"
#include "extract/CacheExtraction.h"
#include "platform/InterruptCleanup.h"
#include "watch/WatchRun.h"

#include <QApplication>
#include <optional>

int main(int argc, char* argv[]) {
    // Read before any window system is touched, so --help and --version work without a display.
    const CommandLine commandLine = ParseCommandLine(ArgumentsOf(argc, argv));
    // The window ends through its event loop also when the desktop ends it (see SessionEnd); the
    // extraction keeps the interrupt's own ending.
    std::optional<SessionEnd> sessionEnd;
    if (commandLine.action == CommandLine::Action::OpenWindow) sessionEnd.emplace();
    // Copies and the settings file are written through temporaries that an interrupt must not leave
    // behind, and a write past the file size limit is reported like a full disk.
    InterruptCleanup::Install();
    if (commandLine.action == CommandLine::Action::PrintAndExit) return PrintAndExit(commandLine);
    // The extraction needs no application object at all, so it runs without any window system.
    if (commandLine.action == CommandLine::Action::Extract)
        return RunExtraction(commandLine.extract, stdout, stderr);
    if (commandLine.action == CommandLine::Action::Watch)
        return RunWatch(commandLine.extract, stdout, stderr);
    int qtArgc = 1; // the command line is the program's own: Qt gets only the program's name
    QApplication app(qtArgc, argv);
    SetProgramIdentity();
    // The main window's close ends the program (also from the tray); closing another window never does.
    QApplication::setQuitOnLastWindowClosed(false);
    TCacheFindForm form;
    sessionEnd->Listen(
        &form, [&form] { form.EndSession(); }, [&form] { form.SaveSettingsNow(); });
    ApplyCommandLine(form, commandLine);
    form.show();
    form.ShowAboutOnFirstStart();
    return QApplication::exec();
}
