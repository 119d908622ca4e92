#include "CacheFixtures.h"
#include "ChildRun.h"
#include "HostileFixtures.h"
#include "TestTree.h"

#include "cache/ByteSource.h"
#include "cache/CacheEntry.h"
#include "names/FileNames.h"
#include "base/Windows1251.h"
#include "extract/CacheExtraction.h"
#include "extract/ExtractOptions.h"
#include "extract/SourceWalk.h"
#include "media/ContentCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Every byte of a cache was chosen by a website: the address, the tags, the body. --extract run on caches
// built the way a website can have them written.
namespace {
using namespace HostileFixtures;
using CacheFixtures::Data;

enum Kind { Address = 1, Id3v1 = 2, Id3v22 = 4, Id3v23 = 8, Id3v24 = 16 };
constexpr int kAllKinds = Address | Id3v1 | Id3v22 | Id3v23 | Id3v24;
constexpr int kUnicodeKinds = Address | Id3v23 | Id3v24;

// Peak resident memory a tag may cost the whole program (Qt included), and its processor time.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kPeakKiB = 512 * 1024;
#else
constexpr qint64 kPeakKiB = 96 * 1024;
#endif
constexpr rlim_t kCpuSeconds = 5;

QByteArray WebmBody() {
    return ReadAll(Data("originals/movie.webm"));
}

QByteArray Flv(qint64 size) {
    QByteArray bytes("FLV\x01\x05", 5);
    bytes.append(size - bytes.size(), 'x');
    return bytes;
}

// The file a medium of the kind is found in, its text put where that kind keeps a name.
QByteArray MediumWithName(Kind kind, const QString& text) {
    switch (kind) {
    case Address:
        return ChromiumEntry("https://a.test/" + QUrl::toPercentEncoding(text) + ".webm", WebmBody());
    case Id3v1: return Mp3Bytes({}, Windows1251::encode(text));
    case Id3v22: return Id3v2(2, Frame(2, "TT2", TextData(2, text))) + Mp3Bytes();
    case Id3v23: return Id3v2(3, Frame(3, "TIT2", TextData(3, text))) + Mp3Bytes();
    case Id3v24: return Id3v2(4, Frame(4, "TIT2", TextData(4, text))) + Mp3Bytes();
    }
    return {};
}

const char* KindName(int kind) {
    switch (kind) {
    case Address: return "address";
    case Id3v1: return "ID3v1";
    case Id3v22: return "ID3v2.2";
    case Id3v23: return "ID3v2.3";
    default: return "ID3v2.4";
    }
}

// The temporaries of copies: hidden named ones, or unnamed ones held open by the process.
bool CopyInProgress(pid_t pid, const QString& destination) {
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(destination)) return true;
    }
    return false;
}

// A folder chain deeper than PATH_MAX, made relative to each parent; the folder fd of the deepest.
int DeepFolders(const QString& root, int levels, const QByteArray& name) {
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        ::mkdirat(fd, name.constData(), 0755);
        const int child = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = child;
    }
    return fd;
}

} // namespace

class HostileInputTest : public QObject {
    Q_OBJECT
private slots:
    // Each class of hostile character, from an address and from each tag kind: the saved name and the
    // printed line are clean, one line per medium, the dry run and the JSON output say the same.
    void hostileNames_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base");
        struct Case {
            const char* name;
            QString text;
            QString base;
            int kinds;
        };
        const Case cases[] = {
            {"line feed", "a\nb", "a_b", kAllKinds},
            {"terminal escape", "a\x1b[31mb", "a_[31mb", kAllKinds},
            {"BEL VT FF CR", "a\a\v\f\rb", "a____b", kAllKinds},
            {"DEL",
             "a\x7f"
             "b",
             "a_b", kAllKinds},
            {"C1 controls", QString("a") + QChar(0x85) + QChar(0x9B) + "b", "a__b", kUnicodeKinds | Id3v22},
            {"NUL", QString("abc") + QChar(0) + "def", "abc_def", Address},
            {"line and paragraph separators", QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c",
             "a_b_c", kUnicodeKinds},
            {"right-to-left override", QString("invoice_") + QChar(0x202E) + "fdp", "invoice_fdp",
             kUnicodeKinds},
            {"isolates and marks",
             QString(QChar(0x2066)) + "a" + QChar(0x2069) + QChar(0x200E) + "b" + QChar(0x200F) +
                 QChar(0x061C),
             "ab", kUnicodeKinds},
            {"zero width", QString("a") + QChar(0x200B) + "b" + QChar(0xFEFF) + "c" + QChar(0x200D), "abc",
             kUnicodeKinds},
            {"private-use escape", QString("a") + QChar(0xF780) + QChar(0xF7FF) + "b", "a__b", kUnicodeKinds},
            {"decomposed", QString("e") + QChar(0x0301), QString(QChar(0xE9)), kUnicodeKinds},
            {"blank run", "a     b", "a b", kAllKinds},
            {"hidden", ".hidden", "_hidden", kAllKinds},
            {"two dots", "..", "_.", kAllKinds},
            {"option", "-rf", "_rf", kAllKinds},
            {"long option", "--help", "_-help", kAllKinds},
            {"leading blank", " a", "_a", Address},
        };
        for (const Case& c : cases) {
            for (int kind = Address; kind <= Id3v24; kind <<= 1) {
                if (c.kinds & kind)
                    QTest::addRow("%s from %s", c.name, KindName(kind)) << kind << c.text << c.base;
            }
        }
    }
    void hostileNames() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, base);
        TestTree source;
        source.file(kind == Address ? "0123456789abcdef_0" : "x.bin", MediumWithName(Kind(kind), text));
        TestTree destination;
        const QString expected = base + (kind == Address ? ".webm" : ".mp3");

        const ChildResult dry = RunChild({{"--extract", source.root(), destination.root(), "--dry-run"}});
        const ChildResult real = RunChild({{"--extract", source.root(), destination.root()}});
        TestTree jsonDestination;
        const ChildResult json = RunChild({{"--extract", source.root(), jsonDestination.root(), "--json"}});
        for (const ChildResult* run : {&dry, &real, &json})
            QVERIFY2(run->exited(0), run->err.constData());
        QCOMPARE(real.err, QByteArray());
        // One medium, one line of four fields, then the count.
        QCOMPARE(real.lines().size(), 2);
        const QList<QByteArray> fields = real.lines().first().split('\t');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(QString::fromUtf8(fields.at(2)), expected);
        QCOMPARE(Entries(destination.root()), QStringList{expected});
        QCOMPARE(dry.lines().first().split('\t').at(2), fields.at(2));
        QCOMPARE(json.lines().size(), 1);
        QCOMPARE(QJsonDocument::fromJson(json.lines().first()).object().value("name").toString(), expected);
        // Nothing in the output but what the name rules let through.
        for (const QByteArray& line : real.lines() + dry.lines()) {
            for (const char c : line)
                QVERIFY2(uchar(c) >= 0x20 || c == '\t', line.toHex().constData());
        }
    }

    // The longest name still takes a number: the second medium of a 255-byte name is saved too.
    void longNameTakesANumber() {
        TestTree source;
        const QByteArray address = "https://a.test/" + QByteArray(300, 'n') + ".webm";
        source.file("0000000000000001_0", ChromiumEntry(address, WebmBody()));
        // Another medium (identical ones are saved once): the same bytes and one more.
        source.file("0000000000000002_0", ChromiumEntry(address, WebmBody() + '\0'));
        TestTree destination;
        const ChildResult run = RunChild({{"--extract", source.root(), destination.root()}});
        QVERIFY2(run.exited(0), run.err.constData());
        const QString first = QString(250, u'n') + ".webm";
        const QString second = QString(246, u'n') + " (2).webm";
        QCOMPARE(Entries(destination.root()), (QStringList{second, first}));
        QCOMPARE(first.toUtf8().size(), 255);
        QCOMPARE(second.toUtf8().size(), 255);
    }

    // A tag that claims a lot costs little: the program's peak memory and its processor time stay
    // bounded (the child's own limit), and the name is read where the tag has it.
    void tagBombs_data() {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QString>("saved");
        const QByteArray bomb = DeflatedRun("\3", qint64(100) << 20); // UTF-8, then the letters
        QTest::newRow("compressed title of 100 MiB")
            << Id3v2(3, Frame(3, "TIT2", Be(100u << 20, 4) + bomb, 0x80)) << QString(251, u'A') + ".mp3";
        QTest::newRow("compressed other frames, then the title")
            << Id3v2(4, Frame(4, "TXXX", SyncSafe(100u << 20) + bomb, 0x09).repeated(10) +
                            Frame(4, "TIT2", TextData(4, "Title")))
            << "Title.mp3";
        QByteArray flood = Frame(4, "TIT2", TextData(4, "Flood"));
        const QByteArray tiny = Frame(4, "TXXX", QByteArray(1, '\0'));
        flood += tiny.repeated(1290000);
        QTest::newRow("1.29 million tiny frames") << Id3v2(4, flood) << "Flood.mp3";
        // Unsynchronised as a whole: the only tag that is read into memory, and only its first MiBs.
        QByteArray unsynchronised = Frame(3, "TIT2", TextData(3, "Unsync"));
        unsynchronised += QByteArray("\xFF\x00", 2).repeated(10 << 20);
        QTest::newRow("unsynchronised tag of 20 MiB") << Id3v2(3, unsynchronised, 0x80) << "Unsync.mp3";
        QTest::newRow("declared far past the end")
            << Id3v2(4, Frame(4, "TIT2", TextData(4, "Short")), 0, (256 << 20) - 1) << "Short.mp3";
    }
    void tagBombs() {
        QFETCH(QByteArray, tag);
        TestTree source;
        source.file("x.bin", tag + Mp3Bytes());
        source.file("y.bin", Flv(100)); // the run goes on after the tag
        TestTree destination;
        ChildSetup setup{{"--extract", source.root(), destination.root()}};
        setup.cpuSeconds = kCpuSeconds;
        const ChildResult run = RunChild(setup);
        QVERIFY2(run.exited(0), run.err.constData());
        QVERIFY2(run.peakKiB() < kPeakKiB, qPrintable(QString::number(run.peakKiB())));
        QTEST(QString::fromUtf8(run.lines().first().split('\t').value(2)), "saved");
        QCOMPARE(Entries(destination.root()).size(), 2);
    }

    // SIGINT, SIGTERM and SIGHUP during a big copy end the program as the signal does, and leave nothing
    // in the destination, with unnamed temporaries and with named ones.
    void interrupts_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("named");
        for (const bool named : {false, true}) {
            const char* temporary = named ? "named temporary" : "unnamed temporary";
            QTest::addRow("SIGINT, %s", temporary) << int(SIGINT) << named;
            QTest::addRow("SIGTERM, %s", temporary) << int(SIGTERM) << named;
            QTest::addRow("SIGHUP, %s", temporary) << int(SIGHUP) << named;
        }
    }
    void interrupts() {
        QFETCH(int, signalNumber);
        QFETCH(bool, named);
        // In memory where there is room, so that the big copy costs no disk.
        struct statvfs shm {};
        const bool inMemory = ::statvfs("/dev/shm", &shm) == 0 &&
                              qint64(shm.f_bavail) * qint64(shm.f_frsize) > (qint64(3) << 30);
        const QString base = inMemory ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QTemporaryDir source(base + QStringLiteral("/tg-source-XXXXXX"));
        QTemporaryDir destination(base + QStringLiteral("/tg-dest-XXXXXX"));
        QVERIFY(source.isValid() && destination.isValid());
        const QString big = source.path() + "/big.bin";
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Flv(64));
            QVERIFY(file.resize(qint64(2) << 30));
        }
        ChildSetup setup{{"--extract", source.path(), destination.path()}};
        setup.namedTemporary = named;
        Child child(setup);
        bool seen = false;
        for (int i = 0; i < 20000 && !seen; ++i) {
            seen = CopyInProgress(child.pid(), destination.path() + u'/');
            if (!seen) QThread::usleep(500);
        }
        QVERIFY2(seen, "the copy was never seen in progress");
        ::kill(child.pid(), signalNumber);
        const ChildResult run = child.wait();
        QVERIFY(run.killedBy(signalNumber));
        QCOMPARE(Entries(destination.path()), QStringList{});
    }

    // A copy past the file size limit, or a tag that cannot be added, fails with the reason and exit 1
    // (no SIGXFSZ), leaves nothing, and the run goes on.
    void sizeLimit_data() {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("tag");
        QTest::addColumn<QString>("reason");
        for (const bool named : {false, true}) {
            const char* temporary = named ? "named temporary" : "unnamed temporary";
            QTest::addRow("copy, %s", temporary)
                << named << false << "cannot save as \"a.flv\": File too large";
            QTest::addRow("tag, %s", temporary)
                << named << true << "cannot save as \"a.mp3\": cannot write the tag: File too large";
        }
    }
    void sizeLimit() {
        QFETCH(bool, named);
        QFETCH(bool, tag);
        QFETCH(QString, reason);
        constexpr rlim_t kLimit = 64 * 1024;
        TestTree source;
        // An MP3 of exactly the limit has no room for its tag; the FLV is past it.
        QByteArray mp3 = Mp3Bytes();
        mp3.append(qsizetype(kLimit) - mp3.size(), '\0');
        const QString path = source.file("a.bin", tag ? mp3 : Flv(kLimit + 1));
        source.file("b.bin", Flv(100));
        TestTree destination;
        ChildSetup setup{{"--extract", source.root(), destination.root()}};
        if (tag) setup.arguments << "--tag";
        setup.fileSize = kLimit;
        setup.namedTemporary = named;
        const ChildResult run = RunChild(setup);
        QVERIFY2(run.exited(1), run.err.constData());
        QCOMPARE(QString::fromUtf8(run.err), "trovegleaner: " + path + ": " + reason + '\n');
        QCOMPARE(Entries(destination.root()), QStringList{"b.flv"});
    }

    // Output that cannot be written ends the run with a message and exit 1; what was saved is whole.
    void unwritableOutput_data() {
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("reason");
        for (const bool json : {false, true}) {
            QTest::addRow("/dev/full%s", json ? ", JSON" : "")
                << int(ChildSetup::Output::DevFull) << json << "No space left on device";
            QTest::addRow("closed pipe%s", json ? ", JSON" : "")
                << int(ChildSetup::Output::ClosedPipe) << json << "Broken pipe";
        }
    }
    void unwritableOutput() {
        QFETCH(int, output);
        QFETCH(bool, json);
        QFETCH(QString, reason);
        TestTree source;
        source.file("a.bin", Flv(5000));
        source.file("b.bin", Flv(6000));
        TestTree destination;
        ChildSetup setup{{"--extract", source.root(), destination.root()}};
        if (json) setup.arguments << "--json";
        setup.output = ChildSetup::Output(output);
        const ChildResult run = RunChild(setup);
        QVERIFY2(run.exited(1), run.err.constData());
        QVERIFY2(run.err.endsWith(("trovegleaner: cannot write the output: " + reason + '\n').toUtf8()),
                 run.err.constData());
        // The run stopped at the first line it could not write: the medium before it is saved whole.
        QCOMPARE(Entries(destination.root()), QStringList{"a.flv"});
        QCOMPARE(ReadAll(destination.root() + "a.flv"), Flv(5000));
    }

    // The JSON lines and the printed sizes: the size is that of the saved file, also with a tag added,
    // and a dry run prints what the real run does.
    void printedLines_data() {
        QTest::addColumn<bool>("tag");
        QTest::newRow("copies") << false;
        QTest::newRow("tagged copies") << true;
    }
    void printedLines() {
        QFETCH(bool, tag);
        const QString cache = Data("chromium/Cache_Data");
        TestTree destination;
        QStringList options{"--extract", cache, destination.root()};
        if (tag) options << "--tag";
        const ChildResult dry = RunChild({options + QStringList{"--dry-run"}});
        const ChildResult text = RunChild({options});
        QVERIFY2(text.exited(0), text.err.constData());
        QCOMPARE(dry.lines().mid(0, dry.lines().size() - 1), text.lines().mid(0, text.lines().size() - 1));
        QCOMPARE(text.lines().size(), CacheFixtures::kMediaCount + 1);
        for (const QByteArray& line : text.lines().mid(0, CacheFixtures::kMediaCount)) {
            const QList<QByteArray> fields = line.split('\t');
            QCOMPARE(fields.size(), 4);
            QCOMPARE(fields.at(1).toLongLong(), QFileInfo(destination.root() + fields.at(2)).size());
        }

        TestTree jsonDestination;
        const ChildResult json = RunChild({{"--extract", cache, jsonDestination.root(), "--json"}});
        QVERIFY(json.exited(0));
        QCOMPARE(json.lines().size(), CacheFixtures::kMediaCount);
        QVERIFY(json.err.startsWith(QByteArray(QByteArray::number(CacheFixtures::kMediaCount) + " saved")));
        for (const QByteArray& line : json.lines()) {
            QJsonParseError error;
            const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
            QCOMPARE(error.error, QJsonParseError::NoError);
            QCOMPARE(QStringList(o.keys()),
                     (QStringList{"address", "extent", "name", "size", "source", "type"}));
            const QString name = o.value("name").toString();
            QCOMPARE(qint64(o.value("size").toDouble()), QFileInfo(jsonDestination.root() + name).size());
            QVERIFY(o.value("source").toString().startsWith(cache + u'/'));
            QVERIFY(o.value("address").toString().startsWith("http"));
            QCOMPARE(o.value("extent").toString(), "whole");
            QVERIFY(!o.value("type").toString().isEmpty());
        }
    }

    // Firefox writes metadata versions 1 to 4; version 1 has no flags field.
    void firefoxVersions_data() {
        QTest::addColumn<quint32>("version");
        QTest::addColumn<bool>("entry");
        QTest::newRow("0") << 0u << false;
        QTest::newRow("1") << 1u << true;
        QTest::newRow("2") << 2u << true;
        QTest::newRow("3") << 3u << true;
        QTest::newRow("4") << 4u << true;
        QTest::newRow("5") << 5u << false;
    }
    void firefoxVersions() {
        QFETCH(quint32, version);
        QFETCH(bool, entry);
        const QByteArray body = Flv(300000); // two chunks
        MemorySource source(FirefoxEntry("https://a.test/v.flv", body, version));
        const CacheEntry parsed = ParseCacheEntry(source);
        QCOMPARE(parsed.isEntry(), entry);
        if (!entry) return;
        QCOMPARE(parsed.bodyOffset, 0);
        QCOMPARE(parsed.bodySize, body.size());
        QCOMPARE(parsed.address, "https://a.test/v.flv");
    }

    // A file under cache2/ with an entry's records that does not parse is named and never saved whole;
    // elsewhere the same bytes are an ordinary file.
    void damagedFirefoxEntries_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("rejected");
        const QByteArray body = Flv(4000);
        const QByteArray unknownVersion = FirefoxEntry("https://a.test/v.flv", body, 9);
        QTest::newRow("unknown version") << unknownVersion << "cache2/entries/0123456789ABCDEF0123456789ABCDEF01234567" << true;
        QTest::newRow("body size past the end")
            << FirefoxEntry("https://a.test/v.flv", body, 3, body.size() + 100000) << "cache2/entries/0123456789ABCDEF0123456789ABCDEF01234567"
            << true;
        // Elsewhere and under a name no Firefox entry has, it is an ordinary file.
        QTest::newRow("outside a cache2 folder") << unknownVersion << "other/video.flv" << false;
        QTest::newRow("an intact entry")
            << FirefoxEntry("https://a.test/v.flv", body, 3)
            << "cache2/entries/0123456789ABCDEF0123456789ABCDEF01234567" << false;
    }
    void damagedFirefoxEntries() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, file);
        QFETCH(bool, rejected);
        TestTree source;
        const QString path = source.file(file, bytes);
        TestTree destination;
        const ChildResult run = RunChild({{"--extract", source.root(), destination.root()}});
        if (rejected) {
            QVERIFY(run.exited(1));
            QCOMPARE(QString::fromUtf8(run.err),
                     "trovegleaner: " + path +
                         ": a damaged cache entry (its records cannot be read); not saved\n");
            QCOMPARE(Entries(destination.root()), QStringList{});
            return;
        }
        QVERIFY2(run.exited(0), run.err.constData());
        QCOMPARE(Entries(destination.root()).size(), 1);
        const QByteArray saved = ReadAll(destination.root() + Entries(destination.root()).first());
        QCOMPARE(saved, file.startsWith("cache2") ? Flv(4000) : bytes);
    }

    // A tree deeper than PATH_MAX is walked, and its media saved under their whole printed path.
    void deeperThanPathMax() {
        TestTree source;
        const QByteArray name(100, 'd');
        const int deepest = DeepFolders(source.root(), 50, name);
        QVERIFY(deepest >= 0);
        const QByteArray flv = Flv(500);
        const int file = ::openat(deepest, "deep.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(file >= 0);
        QCOMPARE(::write(file, flv.constData(), size_t(flv.size())), ssize_t(flv.size()));
        ::close(file);
        ::close(deepest);
        TestTree destination;
        const ChildResult run = RunChild({{"--extract", source.root(), destination.root()}});
        QVERIFY2(run.exited(0), run.err.constData());
        const QList<QByteArray> fields = run.lines().first().split('\t');
        QCOMPARE(fields.value(2), "deep.flv");
        QVERIFY(fields.value(3).size() > PATH_MAX);
        QVERIFY(fields.value(3).endsWith("/deep.bin"));
        QCOMPARE(ReadAll(destination.root() + "deep.flv"), flv);
        // QTemporaryDir cannot remove what is deeper than PATH_MAX.
        QCOMPARE(QProcess::execute("rm", {"-rf", source.root() + QString::fromLatin1(name)}), 0);
    }

    // A file that is gone or became a folder by the time it is read counts as changed, not as failed.
    void filesChangedDuringTheRun() {
        TestTree source;
        source.file("a.bin", Flv(100));
        source.file("b.bin", Flv(100));
        source.file("c.bin", Flv(100));
        SourceWalk::setTestHook([](const WalkedFile& file) {
            if (file.name == "b.bin") {
                ::unlinkat(file.folderFd, "b.bin", 0);
                ::mkdirat(file.folderFd, "b.bin", 0755);
            }
            if (file.name == "c.bin") ::unlinkat(file.folderFd, "c.bin", 0);
        });
        TestTree destination;
        ExtractRequest request;
        request.program = "trovegleaner";
        request.source = source.root().chopped(1);
        request.destination = destination.root().chopped(1);
        char* outText = nullptr;
        size_t outSize = 0;
        char* errText = nullptr;
        size_t errSize = 0;
        std::FILE* out = open_memstream(&outText, &outSize);
        std::FILE* err = open_memstream(&errText, &errSize);
        const int status = RunExtraction(request, out, err);
        SourceWalk::setTestHook({});
        std::fclose(out);
        std::fclose(err);
        const QByteArray printed(outText, qsizetype(outSize));
        const QByteArray errors(errText, qsizetype(errSize));
        std::free(outText);
        std::free(errText);
        QCOMPARE(errors, QByteArray());
        QCOMPARE(status, 0);
        QVERIFY2(
            printed.endsWith("1 saved, 0 failed, 0 skipped (not recognised or left out by the options), 2 "
                             "changed during the run (gone or no longer files)\n"),
            printed.constData());
        QCOMPARE(Entries(destination.root()), QStringList{"a.flv"});
    }

    // A name with a NUL is never cut short into the name of another file: the copy fails and the file
    // before the NUL stays as it was, whether replacing is allowed or not.
    void nulInATargetName_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("keep") << false;
        QTest::newRow("replace") << true;
    }
    void nulInATargetName() {
        QFETCH(bool, replace);
        TestTree tree;
        const QString source = tree.file("clip.bin", Flv(100));
        tree.file("dest/notes", "the user's notes");
        bool asked = false;
        const ContentCopyResult result = CopyContentFile(
            source, tree.root() + "dest/notes" + QChar(0) + ".webm",
            replace ? ExistingTarget::Replace : ExistingTarget::Keep, [&] { return asked = true; });
        QCOMPARE(result.status, ContentCopyResult::Status::Failed);
        QCOMPARE(result.errorNumber, EINVAL);
        QVERIFY(!asked);
        QCOMPARE(Entries(tree.root() + "dest"), QStringList{"notes"});
        QCOMPARE(ReadAll(tree.root() + "dest/notes"), QByteArray("the user's notes"));
        QVERIFY(!IsPlainFileName(QString("notes") + QChar(0) + ".webm"));
    }

    // Names read from disk keep their bytes in the printed source path, but a control in it is escaped.
    void controlsInSourcePaths() {
        TestTree source;
        source.folder("sub");
        source.rawFile("sub/", QByteArray("line\nbreak\x1b\\x\xff.bin"), Flv(100));
        TestTree destination;
        const ChildResult run = RunChild({{"--extract", source.root(), destination.root()}});
        QVERIFY2(run.exited(0), run.err.constData());
        QCOMPARE(run.lines().size(), 2);
        const QList<QByteArray> fields = run.lines().first().split('\t');
        QCOMPARE(fields.value(3), QFile::encodeName(source.root()) + "sub/line\\x0abreak\\x1b\\\\x\xff.bin");
        QCOMPARE(fields.value(2), QByteArray("line_break__x\xff.flv"));
    }
};

QTEST_GUILESS_MAIN(HostileInputTest)
#include "tst_hostile_input.moc"
