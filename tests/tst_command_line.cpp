/*
 * Checks ParseCommandLine, which turns an argument list, program path first, into a CommandLine
 * value. That value holds the action, the exit status, whether the text goes to standard error,
 * the text itself, the resolved folder and the path-box print flag. A table of rows runs against
 * one fixture tree made in initTestCase, and the current folder is switched around each parse so
 * that relative arguments resolve inside the tree. Further tests pass a parsed folder through
 * ApplyCommandLine into a FormHarness window and compare the path history with what typing and
 * searching the same path gives. They also check the icon, desktop file name, version and title
 * that SetProgramIdentity sets.
 */
#include "FormHarness.h"
#include "TestTree.h"
#include "app/CommandLine.h"
#include "desktop/ProgramIdentity.h"
#include "app/StartWindow.h"
#include "base/FileNameCodec.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <sys/stat.h>

namespace {
// Arguments of a table row: "<tree>" stands for the fixture folder, without its trailing "/".
QStringList Expand(const QStringList& arguments, const QString& tree) {
    // ParseCommandLine gets the whole argument list with the program path first, as the later
    // tests also pass "trovegleaner" first, so the table rows list only what follows it.
    QStringList out{QStringLiteral("/usr/bin/trovegleaner")};
    // Each argument is copied before replace because QString::replace works in place;
    // "<tree>/gone" becomes treePath_ + "/gone".
    for (const QString& argument : arguments)
        out << QString(argument).replace(QStringLiteral("<tree>"), tree);
    return out;
}
} // namespace

// tree_ lives as long as the test object, so the folders made once in initTestCase exist for every
// row of every test.
class CommandLineTest : public QObject {
    Q_OBJECT
    TestTree tree_;
    // The fixture root without its trailing slash, so "<tree>" + "/cache" gives one slash and
    // matches folders the parser hands back with no trailing slash.
    QString treePath_;

private slots:
    // cache/Cache_Data serves the relative and dot-cleaning rows, the Cyrillic name with spaces
    // and the dash-led name serve their own rows, and file.mp3 is the plain file that must be
    // refused as a folder.
    void initTestCase() {
        tree_.folder(QStringLiteral("cache/Cache_Data"));
        tree_.folder(QStringLiteral("папка с пробелом"));
        tree_.folder(QStringLiteral("-dash"));
        tree_.file(QStringLiteral("file.mp3"), "x");
        // root() ends in "/", as the concatenations in parse rely on; chopped(1) drops it.
        treePath_ = tree_.root().chopped(1);
    }

    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("currentFolder"); // relative to the tree; empty to keep the current one
        QTest::addColumn<bool>("opensWindow");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<bool>("toStandardError");
        QTest::addColumn<QString>("text"); // the start of what is printed
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("printPathBox");

        // Only the first line of the help and version text is pinned, since parse compares just
        // the prefix.
        const QString usage = QStringLiteral("Usage: trovegleaner [options] [folder]\n");
        const QString version = QStringLiteral("Trovegleaner v1.34c\n");
        const QString bad = QStringLiteral("trovegleaner: ");
        QTest::newRow("no arguments") << QStringList{} << "" << true << 0 << false << ""
                                      << "" << false;
        QTest::newRow("--version") << QStringList{"--version"} << "" << false << 0 << false << version << ""
                                   << false;
        QTest::newRow("-v") << QStringList{"-v"} << "" << false << 0 << false << version << "" << false;
        QTest::newRow("--help") << QStringList{"--help"} << "" << false << 0 << false << usage << "" << false;
        QTest::newRow("-h with a folder")
            << QStringList{"-h", "<tree>"} << "" << false << 0 << false << usage << "" << false;
        // --help anywhere wins: the unknown option before it still yields the usage text with
        // status 0, not an error.
        QTest::newRow("help wins over a wrong option")
            << QStringList{"--bogus", "--help"} << "" << false << 0 << false << usage << "" << false;
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << "" << false << 2 << true << bad + "Unknown option 'bogus'.\n"
            << "" << false;
        // Qt's own options get no special treatment and are refused like any unknown option; only
        // the start of the message is checked.
        QTest::newRow("Qt's own options are not taken")
            << QStringList{"-platform", "offscreen"} << "" << false << 2 << true << bad + "Unknown options"
            << "" << false;
        QTest::newRow("absolute folder, trailing slash dropped")
            << QStringList{"<tree>/cache/Cache_Data/"} << "" << true << 0 << false << ""
            << "<tree>/cache/Cache_Data" << false;
        QTest::newRow("relative folder resolved against the current folder")
            << QStringList{"Cache_Data"} << "cache" << true << 0 << false << ""
            << "<tree>/cache/Cache_Data" << false;
        // Resolved from <tree>/cache: "." stays there, ".." goes up to <tree>, then "cache", "."
        // and "Cache_Data" reach <tree>/cache/Cache_Data, and the final ".." ends at <tree>/cache.
        QTest::newRow("dots cleaned")
            << QStringList{"./../cache/./Cache_Data/.."} << "cache" << true << 0 << false << ""
            << "<tree>/cache" << false;
        QTest::newRow("Cyrillic name with a space")
            << QStringList{"<tree>/папка с пробелом"} << "" << true << 0 << false << ""
            << "<tree>/папка с пробелом" << false;
        // "--" ends the options, so "-dash" is taken as a folder; currentFolder "." makes the tree
        // root itself the current folder.
        QTest::newRow("folder starting with a dash after --")
            << QStringList{"--", "-dash"} << "." << true << 0 << false << ""
            << "<tree>/-dash" << false;
        QTest::newRow("missing folder") << QStringList{"<tree>/gone"} << "" << false << 2 << true
                                        << bad + "not a folder that can be opened: <tree>/gone\n"
                                        << "" << false;
        QTest::newRow("a file is not a folder") << QStringList{"<tree>/file.mp3"} << "" << false << 2 << true
                                                << bad + "not a folder that can be opened: <tree>/file.mp3\n"
                                                << "" << false;
        // An empty argument still counts as a folder argument, so the message ends right after the
        // colon.
        QTest::newRow("empty folder argument")
            << QStringList{""} << "" << false << 2 << true << bad + "not a folder that can be opened: \n"
            << "" << false;
        QTest::newRow("two folders") << QStringList{"<tree>", "<tree>/cache"} << "" << false << 2 << true
                                     << bad + "only one folder can be given.\n"
                                     << "" << false;
        // The hidden option only sets printPathBox; the window still opens on the folder.
        QTest::newRow("test hook with a folder")
            << QStringList{"--test-print-path-box", "<tree>"} << "" << true << 0 << false << ""
            << "<tree>" << true;
    }
    // The current folder is switched only around the parse, since relative arguments are resolved
    // at parse time, and it is put back straight after so that later rows and tests see the
    // original one.
    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, currentFolder);
        QFETCH(QString, text);
        QFETCH(QString, folder);
        const QString previous = QDir::currentPath();
        // tree_.root() keeps its slash, so "cache" becomes "<root>cache".
        if (!currentFolder.isEmpty()) QVERIFY(QDir::setCurrent(tree_.root() + currentFolder));
        const CommandLine line = ParseCommandLine(Expand(arguments, treePath_));
        QDir::setCurrent(previous);

        QTEST(line.action == CommandLine::Action::OpenWindow, "opensWindow");
        QTEST(line.exitStatus, "exitStatus");
        QTEST(line.toStandardError, "toStandardError");
        // Placeholders in the expected values are expanded after fetching; folder is expanded
        // inside its comparison.
        text.replace(QStringLiteral("<tree>"), treePath_);
        // Only the prefix of the printed text is compared, so a row can pin just the start of a
        // longer message.
        QCOMPARE(line.text.left(text.size()), text);
        QCOMPARE(line.folder, folder.replace(QStringLiteral("<tree>"), treePath_));
        QTEST(line.printPathBox, "printPathBox");
        // Every bad-usage result, whatever its first line, must end with the pointer to --help.
        if (line.exitStatus == CommandLine::kBadUsage)
            QVERIFY(line.text.endsWith("Try 'trovegleaner --help' for more information.\n"));
    }

    // The hidden option must stay out of the help text even though the parser accepts it.
    void helpListsTheOptionsButNotTheTestHook() {
        const CommandLine line = ParseCommandLine({QStringLiteral("trovegleaner"), QStringLiteral("--help")});
        for (const char* shown : {"-h, --help", "-v, --version", "folder"})
            QVERIFY2(line.text.contains(QLatin1String(shown)), shown);
        QVERIFY(!line.text.contains(QLatin1String("test-print-path-box")));
    }

    // A folder whose name is not UTF-8 comes through as the file-name codec shows it and goes back to the
    // same bytes, so the search and the error message reach the very folder given.
    void folderNameThatIsNotUtf8() {
        // Raw name bytes that are not valid UTF-8; they stay bytes and are never turned into a
        // QString path here.
        const QByteArray rawName("caf\xe9-\xff");
        // The path is built in bytes, so mkdir creates a folder under exactly these bytes.
        const QByteArray rawPath = FileNameCodec::encode(tree_.root()) + rawName;
        QCOMPARE(::mkdir(rawPath.constData(), 0755), 0);
        const char* argv[] = {"trovegleaner", rawPath.constData()};
        // ArgumentsOf turns argv into strings; encoding the second one must give back the exact
        // bytes, or the parser would see a different folder.
        const QStringList arguments = ArgumentsOf(2, argv);
        QCOMPARE(FileNameCodec::encode(arguments.at(1)), rawPath);

        const CommandLine line = ParseCommandLine(arguments);
        QVERIFY2(line.action == CommandLine::Action::OpenWindow, qPrintable(line.text));
        // Resolving and cleaning the path must leave the undecodable part intact.
        QCOMPARE(FileNameCodec::encode(line.folder), rawPath);

        // For a missing path holding such a byte, the whole error text must encode back to the
        // same bytes and still end with the --help hint.
        const char* missing[] = {"trovegleaner", "/nowhere/\xff"};
        QCOMPARE(FileNameCodec::encode(ParseCommandLine(ArgumentsOf(2, missing)).text),
                 QByteArray("trovegleaner: not a folder that can be opened: /nowhere/\xff\n"
                            "Try 'trovegleaner --help' for more information.\n"));
    }

    // The folder of the command line lands in the path box and the path history exactly as the same path
    // typed into the box and searched does.
    void folderGoesToThePathHistoryAsATypedPath_data() {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("folder"); // relative to the tree
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty history") << QStringList{} << "cache" << QStringList{"<tree>/cache"};
        QTest::newRow("new folder on top")
            << QStringList{"/a", "/b"} << "cache" << QStringList{"<tree>/cache", "/a", "/b"};
        QTest::newRow("listed folder moves up")
            << QStringList{"/a", "<tree>/cache", "/b"} << "cache" << QStringList{"<tree>/cache", "/a", "/b"};
        // A history entry that differs from the folder only in letter case is dropped, and the new
        // spelling goes on top.
        QTest::newRow("listed in other case replaced")
            << QStringList{"/a", "<tree>/CACHE"} << "cache" << QStringList{"<tree>/cache", "/a"};
    }
    // The same starting history is run twice, first typed into the box and searched, then through
    // the command line; the command-line result must equal both the expected list and the typed
    // one.
    void folderGoesToThePathHistoryAsATypedPath() {
        QFETCH(QStringList, history);
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        history.replaceInStrings(QStringLiteral("<tree>"), treePath_);
        expected.replaceInStrings(QStringLiteral("<tree>"), treePath_);
        const QString path = treePath_ + QLatin1Char('/') + folder;

        QStringList typed;
        {
            FormHarness h;
            h->cbPath->addItems(history);
            h.setPath(path);
            h.search();
            typed = HistoryOf(h->cbPath);
        }
        FormHarness h;
        h->cbPath->addItems(history);
        // The folder is given as a plain absolute path, so the parser must return it unchanged.
        const CommandLine line = ParseCommandLine({QStringLiteral("trovegleaner"), path});
        QCOMPARE(line.folder, path);
        ApplyCommandLine(h.form(), line);
        QCOMPARE(HistoryOf(h->cbPath), expected);
        QCOMPARE(HistoryOf(h->cbPath), typed);
        QCOMPARE(h->cbPath->currentText(), path);
    }

    // A command line without a folder must change neither the history nor the chosen entry "/b".
    void noFolderLeavesThePathBoxAlone() {
        FormHarness h;
        h->cbPath->addItems({QStringLiteral("/a"), QStringLiteral("/b")});
        h->cbPath->setCurrentIndex(1);
        ApplyCommandLine(h.form(), ParseCommandLine({QStringLiteral("trovegleaner")}));
        QCOMPARE(HistoryOf(h->cbPath), QStringList({"/a", "/b"}));
        QCOMPARE(h->cbPath->currentText(), QStringLiteral("/b"));
    }

    // Every window gets the program's icon in each size the hicolor theme is given, and the application
    // names the desktop entry that is installed.
    void identity() {
        // SetProgramIdentity runs before any window is made, so the harness built below can be
        // checked for the same icon.
        SetProgramIdentity();
        const QIcon icon = QApplication::windowIcon();
        // Each size must be listed by the icon and must give a pixmap of exactly that size.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
            QCOMPARE(icon.pixmap(size).size(), QSize(size, size));
        }
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("trovegleaner"));
        QCOMPARE(QApplication::applicationVersion(), QStringLiteral("1.34c"));
        FormHarness h;
        // An equal cacheKey means the window shows the application icon itself.
        QCOMPARE(h->windowIcon().cacheKey(), icon.cacheKey());
        QCOMPARE(h->windowTitle(), QStringLiteral("Trovegleaner v") + QApplication::applicationVersion());
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the icon checks need.
QTEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
