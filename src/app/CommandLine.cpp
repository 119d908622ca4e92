#include "app/CommandLine.h"

#include "base/FileNameCodec.h"
#include "base/ProgramTitle.h"
#include "platform/FolderListing.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// Every option the program knows. A new command adds its option here and its branch in ParseCommandLine.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the program's name and version and exit.")};
    QCommandLineOption printPathBox{QStringLiteral("test-print-path-box"),
                                    QStringLiteral("For tests: print the path box once the window is shown, "
                                                   "then quit.")};

    explicit Options(QCommandLineParser& parser) {
        printPathBox.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.setApplicationDescription(
            QStringLiteral("Trovegleaner finds media files in web-browser caches, recognises their\n"
                           "types, proposes names and copies them where you keep them.\n"
                           "Given a folder, the window opens with that folder in its search path."));
        parser.addOptions({help, version, printPathBox});
        parser.addPositionalArgument(QStringLiteral("folder"),
                                     QStringLiteral("The folder to search, e.g. a browser's cache folder."),
                                     QStringLiteral("[folder]"));
    }
};

QString ProgramName(const QStringList& arguments) {
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("trovegleaner") : name;
}

CommandLine Printed(const QString& text) {
    CommandLine result;
    result.action = CommandLine::Action::PrintAndExit;
    result.text = text;
    return result;
}

CommandLine UsageError(const QString& program, const QString& message) {
    CommandLine result = Printed(program + QStringLiteral(": ") + message + QStringLiteral("\nTry '") +
                                 program + QStringLiteral(" --help' for more information.\n"));
    result.toStandardError = true;
    result.exitStatus = CommandLine::kBadUsage;
    return result;
}

// Qt's help text, with the usage line naming the program as it was started rather than the test or
// application object that may or may not exist.
QString HelpText(const QCommandLineParser& parser, const QString& program) {
    const QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString usageLine = text.left(lineEnd);
    const qsizetype afterProgram = usageLine.indexOf(QStringLiteral(" [options]"));
    if (afterProgram < 0) return text;
    return QStringLiteral("Usage: ") + program + usageLine.mid(afterProgram) + text.mid(lineEnd);
}

QString AbsolutePath(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(path);
    return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + path);
}

bool IsOpenableFolder(const QString& path) {
    return FolderListing(FileNameCodec::encode(path)).isOpen();
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options(parser);
    const bool parsed = parser.parse(arguments);
    const QString program = ProgramName(arguments);

    if (parser.isSet(options.help)) return Printed(HelpText(parser, program));
    if (parser.isSet(options.version)) return Printed(ProgramTitle() + QLatin1Char('\n'));
    if (!parsed) return UsageError(program, parser.errorText());

    CommandLine result;
    result.printPathBox = parser.isSet(options.printPathBox);
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) return UsageError(program, QStringLiteral("only one folder can be given."));
    if (!folders.isEmpty()) {
        const QString& given = folders.first();
        const QString folder = given.isEmpty() ? QString() : AbsolutePath(given);
        if (folder.isEmpty() || !IsOpenableFolder(folder)) {
            return UsageError(program, QStringLiteral("not a folder that can be opened: ") + given);
        }
        result.folder = folder;
    }
    return result;
}

QStringList ArgumentsOf(int argc, const char* const* argv) {
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments << FileNameCodec::decode(argv[i], qstrlen(argv[i]));
    return arguments;
}

int PrintAndExit(const CommandLine& commandLine) {
    // Paths in the text go out as the very bytes they came in as.
    const QByteArray bytes = FileNameCodec::encode(commandLine.text);
    std::FILE* stream = commandLine.toStandardError ? stderr : stdout;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
    return commandLine.exitStatus;
}
