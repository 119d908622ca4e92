#pragma once

#include "extract/ExtractOptions.h"

#include <QString>
#include <QStringList>

// What the command line asks for. Reading it needs no QCoreApplication and no window system, so
// `--help`, `--version` and a wrong argument are answered over SSH or from a script without a display.
struct CommandLine {
    enum class Action {
        OpenWindow,   // the usual start, optionally with a folder for the path box
        PrintAndExit, // help, version or a usage error: print `text` and exit with `exitStatus`
        Extract,      // save the media of a folder without a window (`extract`)
        Watch         // the same, then keep saving what the folder gets (`extract`, with quietSecs set)
    };
    static constexpr int kBadUsage = 2;

    Action action = Action::OpenWindow;
    QString text;
    bool toStandardError = false;
    int exitStatus = 0;

    // The folder argument as an absolute, cleaned path; empty when none was given.
    QString folder;
    // Test hook, hidden from the help: once the window is shown, print the path box and its history to
    // standard output and quit. It changes nothing a user sees.
    bool printPathBox = false;
    ExtractRequest extract;
};

// Reads the arguments, the program's own path first.
CommandLine ParseCommandLine(const QStringList& arguments);

// main()'s arguments as text; bytes that are not UTF-8 are kept as the file-name codec keeps them.
QStringList ArgumentsOf(int argc, const char* const* argv);

// Prints the text of a PrintAndExit command line and returns its exit status.
int PrintAndExit(const CommandLine& commandLine);
