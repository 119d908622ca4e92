/*
 * Turns main()'s arguments into a CommandLine: the folder for the window, a filled ExtractRequest
 * for --extract or --watch, or text to print with an exit status. ParseCommandLine registers every
 * option through Options on a local QCommandLineParser and answers help and version before any
 * parse error. It then hands --extract and --watch to ExtractCommand, and refuses their filters
 * when neither is given. Folders are made absolute and checked by opening them with their paths
 * encoded by FileNameCodec, and PrintAndExit writes its text back through the same codec.
 */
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
    // Hidden from --help by the constructor below, yet parsed like every other option.
    QCommandLineOption printPathBox{QStringLiteral("test-print-path-box"),
                                    QStringLiteral("For tests: print the path box once the window is shown, "
                                                   "then quit.")};

    // The extraction: --extract SOURCE DEST and the filters that only apply to it.
    QCommandLineOption extract{
        QStringLiteral("extract"),
        QStringLiteral("Save every recognised medium found in <source> and its subfolders into the folder "
                       "given as the argument (created when missing), under the name the window proposes "
                       "(\"Artist - Title.mp3\", \"movie.webm\", ...), then exit. No window opens and no "
                       "display is needed. Only recognised media are saved: files of any other content are "
                       "skipped. A name already taken gets \" (2)\", \" (3)\", ... before its extension; "
                       "nothing is replaced, and the source is only read. One line per medium (type, size "
                       "in bytes, saved name, source; tab-separated), then a count. Exit status: 0 when "
                       "every medium was saved, 1 when some could not be (each named on standard error "
                       "with the reason) or the output could not be written, 2 for bad usage (nothing "
                       "saved)."),
        QStringLiteral("source")};
    // Its value is the source, as for --extract; the destination is the single positional
    // argument, which ExtractCommand requires.
    QCommandLineOption watch{
        QStringLiteral("watch"),
        QStringLiteral(
            "Save what --extract saves, then keep running and save each new medium of <source> "
            "into the folder given as the argument as soon as the browser has cached all of it, "
            "one line each, until interrupted (SIGINT, SIGTERM or SIGHUP: the count is printed, exit "
            "status 0). With --partial, a medium that stays partial and unchanged for a minute is "
            "saved as \"<name> (partial).<ext>\", and that copy is removed once the whole medium "
            "is saved. Takes --types, --min-size, --newer-than, --partial, --tag and --json as "
            "--extract does."),
        QStringLiteral("source")};
    // Parsed by ParseTypeList into request.types only when an extraction is asked for.
    QCommandLineOption types{
        QStringLiteral("types"),
        QStringLiteral("With --extract: only these types, e.g. mp3,m4a,webm (flv, mp3, swf, "
                       "exe, wmv, m4a, mp4, webm, mkv, ogg, flac, wav, aac, ts). Default: all."),
        QStringLiteral("list")};
    // Parsed by ParseMinimumSize into request.minimumSize.
    QCommandLineOption minSize{QStringLiteral("min-size"),
                               QStringLiteral("With --extract: only files of at least this many kilobytes."),
                               QStringLiteral("KB")};
    // Parsed by ParseNewerThan into request.boundSecs.
    QCommandLineOption newerThan{
        QStringLiteral("newer-than"),
        QStringLiteral("With --extract: only files last written at or after this local "
                       "time, \"YYYY-MM-DD\" or \"YYYY-MM-DD HH:MM\"."),
        QStringLiteral("time")};
    // Refused together with --watch by ExtractCommand.
    QCommandLineOption dryRun{
        QStringLiteral("dry-run"),
        QStringLiteral("With --extract: list what would be saved, and under which name, "
                       "without saving anything.")};
    QCommandLineOption tag{
        QStringLiteral("tag"),
        QStringLiteral("With --extract: write artist and title from the saved name into the "
                       "ID3v1 and ID3v2 tags of MP3 copies, as the copy page does.")};

    QCommandLineOption json{
        QStringLiteral("json"),
        QStringLiteral(
            "With --extract: print one JSON object per medium and line (type, size, name, source, "
            "address, extent) instead of the tab-separated line; the count goes to standard error.")};

    QCommandLineOption partial{
        QStringLiteral("partial"),
        QStringLiteral("With --extract: also save media the cache keeps only in part (the user stopped "
                       "playing, the server sent pieces), as \"<name> (partial).<ext>\": the bytes from the "
                       "start up to the first missing byte. Without it they are left out and counted. A "
                       "medium whose start is missing is never saved.")};

    // Registers every option and the one positional argument on parser; the later isSet calls are
    // given these same members, so the Options is built before the parse.
    explicit Options(QCommandLineParser& parser) {
        // Set before the option is handed to the parser below.
        printPathBox.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.setApplicationDescription(QStringLiteral(
            "Trovegleaner finds media files in web-browser caches, recognises their\n"
            "types, proposes names and copies them where you keep them.\n"
            "Given a folder, the window opens with that folder in its search path.\n"
            "With --extract <source> <destination>, the media of <source> are saved into\n"
            "<destination> from the command line, e.g.\n"
            "  trovegleaner --extract ~/.cache/chromium/Default/Cache/Cache_Data ~/Music/saved\n"
            "With --watch <source> <destination>, the same, and then each medium the browser\n"
            "caches later, until interrupted."));
        // Help and version are plain options, not Qt's built-in ones, so ParseCommandLine answers
        // them itself with its own text and needs no application object.
        parser.addOptions({help, version, printPathBox, extract, watch, types, minSize, newerThan, dryRun,
                           tag, json, partial});
        // With --extract or --watch this one argument is the destination; otherwise it is the
        // folder the window opens with. The third string is how the usage line shows it.
        parser.addPositionalArgument(
            QStringLiteral("folder"),
            QStringLiteral("The folder to search, e.g. a browser's cache folder; with "
                           "--extract, the folder the media are saved into."),
            QStringLiteral("[folder]"));
    }
};

// The file name of argv[0], so "/usr/bin/trovegleaner" gives "trovegleaner"; an empty list or
// empty name falls back to "trovegleaner".
QString ProgramName(const QStringList& arguments) {
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("trovegleaner") : name;
}

// The defaults give standard output and exit status 0, which help and version keep.
CommandLine Printed(const QString& text) {
    CommandLine result;
    result.action = CommandLine::Action::PrintAndExit;
    result.text = text;
    return result;
}

// For program "tg" and message "only one folder can be given." the text is "tg: only one folder
// can be given.\nTry 'tg --help' for more information.\n", printed on standard error with status
// 2.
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
    // Everything before " [options]" on the first line is replaced by "Usage: " and the program
    // name.
    const QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString usageLine = text.left(lineEnd);
    const qsizetype afterProgram = usageLine.indexOf(QStringLiteral(" [options]"));
    // A usage line without " [options]" leaves Qt's text as it is.
    if (afterProgram < 0) return text;
    // "Usage: ./tests [options] [folder]" with program "trovegleaner" becomes "Usage: trovegleaner
    // [options] [folder]".
    return QStringLiteral("Usage: ") + program + usageLine.mid(afterProgram) + text.mid(lineEnd);
}

// A relative path is joined to the current directory, and cleanPath drops ".", ".." and doubled
// slashes: "cache/../x" run from "/home/u" gives "/home/u/x".
QString AbsolutePath(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(path);
    return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + path);
}

// The path is given to FolderListing as the bytes the codec encodes it to, so it is checked under
// the name the file system holds.
bool IsOpenableFolder(const QString& path) {
    return FolderListing(FileNameCodec::encode(path)).isOpen();
}

// How long a medium not known to be whole stays unchanged before --watch saves it; tests shorten it.
qint64 WatchQuietSecs() {
    bool ok = false;
    // Zero is accepted; a negative or unreadable value falls back to 60 seconds.
    const qint64 secs = qEnvironmentVariableIntValue("TROVEGLEANER_WATCH_QUIET_SECS", &ok);
    return ok && secs >= 0 ? secs : 60;
}

// --extract SOURCE DEST or --watch SOURCE DEST with their filters; a usage error for anything missing or
// malformed.
CommandLine ExtractCommand(const QCommandLineParser& parser, const Options& options, const QString& program) {
    // The clashing options are reported before the argument count, so the user sees what to drop
    // first.
    const bool watching = parser.isSet(options.watch);
    const QString command = watching ? QStringLiteral("--watch") : QStringLiteral("--extract");
    if (watching && parser.isSet(options.extract))
        return UsageError(program, QStringLiteral("--extract and --watch cannot be given together."));
    if (watching && parser.isSet(options.dryRun))
        return UsageError(program, QStringLiteral("--dry-run is only for --extract."));
    const QStringList arguments = parser.positionalArguments();
    // The source comes from the option's value, so exactly one positional argument is expected:
    // the destination.
    if (arguments.size() != 1) {
        return UsageError(program,
                          command + QStringLiteral(" needs a source folder and one destination folder."));
    }
    ExtractRequest request;
    request.program = program;
    // Only --watch waits for a medium to stay unchanged; --extract leaves quietSecs as
    // ExtractRequest sets it.
    if (watching) request.quietSecs = WatchQuietSecs();
    const QString source = parser.value(watching ? options.watch : options.extract);
    // An empty value stays empty so it is refused below, instead of AbsolutePath turning it into
    // the current directory.
    request.source = source.isEmpty() ? QString() : AbsolutePath(source);
    if (request.source.isEmpty() || !IsOpenableFolder(request.source)) {
        return UsageError(program, QStringLiteral("not a folder that can be opened: ") + source);
    }
    // The same for the destination, which is not checked for opening because the extraction
    // creates it when missing.
    if (arguments.first().isEmpty()) return UsageError(program, QStringLiteral("the destination is empty."));
    request.destination = AbsolutePath(arguments.first());
    QString problem;
    // The filters are parsed in this order and the first problem stops the rest, so only that one
    // is reported.
    if (parser.isSet(options.types)) problem = ParseTypeList(parser.value(options.types), request.types);
    if (problem.isEmpty() && parser.isSet(options.minSize))
        problem = ParseMinimumSize(parser.value(options.minSize), request.minimumSize);
    if (problem.isEmpty() && parser.isSet(options.newerThan))
        problem = ParseNewerThan(parser.value(options.newerThan), request.boundSecs);
    if (!problem.isEmpty()) return UsageError(program, problem);
    request.dryRun = parser.isSet(options.dryRun);
    request.partial = parser.isSet(options.partial);
    request.writeTags = parser.isSet(options.tag);
    request.json = parser.isSet(options.json);

    CommandLine result;
    result.action = watching ? CommandLine::Action::Watch : CommandLine::Action::Extract;
    result.extract = request;
    return result;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const Options options(parser);
    // The result is kept for later: help and version are answered even when parsing failed, so
    // "--help --bogus" still prints the help.
    const bool parsed = parser.parse(arguments);
    const QString program = ProgramName(arguments);

    if (parser.isSet(options.help)) return Printed(HelpText(parser, program));
    if (parser.isSet(options.version)) return Printed(ProgramTitle() + QLatin1Char('\n'));
    if (!parsed) return UsageError(program, parser.errorText());

    if (parser.isSet(options.extract) || parser.isSet(options.watch))
        return ExtractCommand(parser, options, program);
    // A filter without --extract or --watch is a usage error, e.g. "--min-size 10" alone gives
    // "--min-size is only for --extract and --watch."; each of these options has a single name, so
    // names().constFirst() is the one the user typed.
    for (const QCommandLineOption* only : {&options.types, &options.minSize, &options.newerThan,
                                           &options.dryRun, &options.tag, &options.json}) {
        if (parser.isSet(*only)) {
            return UsageError(program, QStringLiteral("--") + only->names().constFirst() +
                                           (only == &options.dryRun
                                                ? QStringLiteral(" is only for --extract.")
                                                : QStringLiteral(" is only for --extract and --watch.")));
        }
    }

    CommandLine result;
    // Honoured only when the window opens, since every other action returned above.
    result.printPathBox = parser.isSet(options.printPathBox);
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) return UsageError(program, QStringLiteral("only one folder can be given."));
    if (!folders.isEmpty()) {
        const QString& given = folders.first();
        const QString folder = given.isEmpty() ? QString() : AbsolutePath(given);
        // An empty argument is refused rather than made the current directory, as for --extract.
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
    // Each argument is decoded over its byte length, so bytes that are not UTF-8 survive the round
    // trip through PrintAndExit or FolderListing.
    for (int i = 0; i < argc; ++i)
        arguments << FileNameCodec::decode(argv[i], qstrlen(argv[i]));
    return arguments;
}

int PrintAndExit(const CommandLine& commandLine) {
    // Paths in the text go out as the very bytes they came in as.
    const QByteArray bytes = FileNameCodec::encode(commandLine.text);
    std::FILE* stream = commandLine.toStandardError ? stderr : stdout;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushed before returning, so the text is out before the caller exits.
    std::fflush(stream);
    return commandLine.exitStatus;
}
