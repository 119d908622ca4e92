// trovegleaner_bench: measures the program's heavy operations and prints figures and ratios.
//
//   trovegleaner_bench [--repeats N] [--scale F] [--only TEXT] [section ...]
//
// Without a section name every section but soak runs, in the order of the list below.

#include "BenchSupport.h"
#include "Sections.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Each entry pairs a command-line name with its usage text and the function main calls with the
// parsed options. A section returns false when one of its checks failed.
struct Section {
    const char* name;
    const char* what;
    SectionFunction run;
};

// This order is both the run order when no section is named and the order of the usage listing.
const Section kSections[] = {
    {"scan", "search a 50,000-file cache tree through the main window vs. a bare directory walk",
     RunScanSection},
    {"sort", "sort 100,000 result rows by name and by size vs. std::stable_sort of the same keys",
     RunSortSection},
    {"copy", "copy 1,000 small files and one 1 GiB file through the copy run vs. cp", RunCopySection},
    {"extract",
     "save the media of a 3,000-entry cache and of 5,000 entries in 500 folders of 10 with --extract vs. cp "
     "-r",
     RunExtractSection},
    {"played",
     "search with analysis 50,000 cache entries, a fifth of them sparse or encoded, vs. a walk reading the "
     "same bytes",
     RunPlayedSection},
    {"folders",
     "search with analysis 5,000 cache entries in 500 folders of 10 and 50,000 plain files in 500 folders of "
     "100 vs. a walk reading the same bytes",
     RunFoldersSection},
    {"streams",
     "search with analysis 20,000 segment entries of 200 streams vs. a walk reading the same bytes",
     RunStreamSection},
    {"frames", "the tooltip's frame of a 100 MB video, and the window's longest pause meanwhile",
     RunFrameSection},
    {"watch",
     "--watch: a whole medium to its copy, an idle watch of 50,000 entries, memory after 10,000 saved",
     RunWatchSection},
    {"startup", "start the main window vs. a bare QMainWindow, each in a fresh process", RunStartupSection},
    // Minutes long, so only run when named.
    {"soak", "50 searches of the scan tree in one window, resident memory before and after (only when named)",
     RunSoakSection},
};

// Soak is told apart by its function pointer, so it runs only when named on the command line;
// "all" leaves it out as well.
bool RunsByDefault(const Section& s) {
    return s.run != RunSoakSection;
}

void PrintUsage(std::FILE* out, const char* program) {
    std::fprintf(out,
                 "usage: %s [--repeats N] [--scale F] [--only TEXT] [section ...]\n"
                 "  --repeats N  runs per figure, the best is reported (default 3)\n"
                 "  --scale F    multiplies the amount of work, e.g. 0.1 for a quick or profiled run\n"
                 "  --only TEXT  measures only the figures whose name contains TEXT (and their\n"
                 "               references), e.g. --only search_all under a profiler\n"
                 "sections (default: all but soak):\n",
                 program);
    // Names are padded to 8 columns so the descriptions line up.
    for (const Section& s : kSections)
        std::fprintf(out, "  %-8s %s\n", s.name, s.what);
}

// The offscreen platform warns about every top-level window it shows; that would bury the figures.
QtMessageHandler g_previousHandler = nullptr;
// Only warnings that mention propagateSizeHints are dropped; every other message goes on to the
// handler installed before this one, if there was one.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.contains(QLatin1String("propagateSizeHints"))) return;
    if (g_previousHandler) g_previousHandler(type, context, message);
}

// Exact, case-sensitive match on the section name; nullptr sends main into its unknown-argument
// error.
const Section* FindSection(const char* name) {
    for (const Section& s : kSections) {
        if (std::strcmp(s.name, name) == 0) return &s;
    }
    return nullptr;
}
} // namespace

int main(int argc, char** argv) {
    // This check comes before any parsing, so a child process started by the startup section never
    // sees the bench's own options.
    if (IsStartupChild(argc, argv)) return RunStartupChild(argc, argv);
    BenchOptions options;
    std::vector<const Section*> chosen;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            PrintUsage(stdout, argv[0]);
            return 0;
        }
        // A flag given as the last argument fails the i + 1 < argc test and falls through to the
        // unknown-argument branch, which exits with 2. A count that is not a number reads as 0 and
        // is raised to 1.
        if (std::strcmp(arg, "--repeats") == 0 && i + 1 < argc) {
            options.repeats = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(arg, "--scale") == 0 && i + 1 < argc) {
            // atof gives 0 for text that is not a number, so "--scale x" is rejected by the test
            // below as well.
            options.scale = std::atof(argv[++i]);
            if (options.scale <= 0) {
                std::fprintf(stderr, "--scale must be positive\n");
                return 2;
            }
        } else if (std::strcmp(arg, "--only") == 0 && i + 1 < argc) {
            options.only = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(arg, "all") == 0) {
            for (const Section& s : kSections) {
                if (RunsByDefault(s)) chosen.push_back(&s);
            }
        } else if (const Section* s = FindSection(arg)) {
            // Names are appended as given, so a section named twice runs twice, and "all" plus a
            // section name repeats that section.
            chosen.push_back(s);
        } else {
            std::fprintf(stderr, "unknown argument or section: %s\n", arg);
            PrintUsage(stderr, argv[0]);
            return 2;
        }
    }
    if (chosen.empty()) {
        for (const Section& s : kSections) {
            if (RunsByDefault(s)) chosen.push_back(&s);
        }
    }

    // The window is measured as it is, but without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The handler is installed before QApplication is built, so warnings raised while the platform
    // starts are filtered too.
    g_previousHandler = qInstallMessageHandler(QuietHandler);
    // QApplication picks its platform when it is constructed, which is why the platform variable
    // is set above this line.
    QApplication app(argc, argv);
    // Settings and data folders of the window go to Qt's test locations, never the user's.
    QStandardPaths::setTestModeEnabled(true);

    std::printf("trovegleaner_bench: %d run(s) per figure, best reported; scale %.3g; platform %s\n",
                options.repeats, options.scale, qgetenv("QT_QPA_PLATFORM").constData());
    bool allPassed = true;
    // Every chosen section runs even after one fails; a failure only changes the exit code.
    for (const Section* s : chosen) {
        if (!s->run(options)) allPassed = false;
        std::printf("\n");
    }
    // Exits with 1 when a section reported failure or when any Check failed anywhere, including
    // checks that did not change a section's own result.
    if (!allPassed || FailedChecks() > 0) {
        std::fprintf(stderr, "trovegleaner_bench: %d check(s) failed\n", FailedChecks());
        return 1;
    }
    return 0;
}
