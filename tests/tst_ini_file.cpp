/*
 * Tests IniFile, which parses INI text from bytes or from a path and answers typed reads with a
 * default when a key is absent or malformed. It also writes keys back while keeping every other
 * line as it was. The read cases cover case-insensitive names, trimming, quoting, encodings and
 * garbage input. The write cases compare toBytes with the exact expected text. save and
 * WriteFileAtomically are checked in a temporary folder: what ends up in the file, that no
 * temporary file is left, that links and permissions survive, and that a failed write leaves the
 * old file as it was.
 */
#include "FileSizeLimit.h"
#include "base/IniFile.h"
#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// A missing file reads as "<missing>", so a check that expects real contents, even empty ones,
// fails on it.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY and QCOMPARE in this helper return from the helper, not from the calling test. The
// failure is still recorded for that test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class IniFileTest : public QObject {
    Q_OBJECT
private slots:
    void readString_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Rows that expect this string check that the key was not found and the default came back.
        const QString none = QStringLiteral("<default>");
        QTest::newRow("plain") << QByteArray("[Values]\ncbPath.Text=/home/u/\n") << "Values"
                               << "cbPath.Text"
                               << "/home/u/";
        // Section and key names match whatever their case.
        QTest::newRow("names without case") << QByteArray("[VALUES]\nCBPATH.text=x\n") << "values"
                                            << "cbPath.Text"
                                            << "x";
        // Blanks and tabs around the header's name, the key and the value are trimmed, while the
        // blank inside "a b" stays.
        QTest::newRow("blanks trimmed") << QByteArray("  [ Values ]  \n  key  =   a b  \t\n") << "Values"
                                        << "key"
                                        << "a b";
        QTest::newRow("crlf lines") << QByteArray("[S]\r\nk=v\r\n") << "S"
                                    << "k"
                                    << "v";
        // Only the first equals sign splits key from value.
        QTest::newRow("equals sign in value") << QByteArray("[S]\nk=a=b\n") << "S"
                                              << "k"
                                              << "a=b";
        QTest::newRow("empty value") << QByteArray("[S]\nk=\n") << "S"
                                     << "k"
                                     << "";
        // A key belongs to the section above it, so k under [A] is not found in [B].
        QTest::newRow("key of another section") << QByteArray("[A]\nk=1\n[B]\nj=2\n") << "B"
                                                << "k" << none;
        QTest::newRow("missing section") << QByteArray("[A]\nk=1\n") << "Z"
                                         << "k" << none;
        // A key above the first header belongs to no section.
        QTest::newRow("key before any section") << QByteArray("k=1\n[S]\n") << "S"
                                                << "k" << none;
        // When a key appears twice, the first one wins.
        QTest::newRow("first of two keys") << QByteArray("[S]\nk=1\nk=2\n") << "S"
                                           << "k"
                                           << "1";
        // A line starting with ';' is a comment, so the k below it is the first key.
        QTest::newRow("comment line ignored") << QByteArray("[S]\n; k=1\nk=2\n") << "S"
                                              << "k"
                                              << "2";
        QTest::newRow("quoted value") << QByteArray("[S]\nk=\"  a\\nb \\\"c\\\" \\\\ \"\n") << "S"
                                      << "k"
                                      << "  a\nb \"c\" \\ ";
        // A single quote with no closing one is kept as the value.
        QTest::newRow("lone quote stays") << QByteArray("[S]\nk=\"\n") << "S"
                                          << "k"
                                          << "\"";
        // The UTF-8 mark is skipped, and D0 AF read as UTF-8 gives Я.
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[S]\nk=\xD0\xAF\n") << "S"
                                   << "k" << QStringLiteral("Я");
        // DF F0 is not valid UTF-8, so the value is read as Windows-1251, where those bytes are Я
        // and р.
        QTest::newRow("windows-1251 file") << QByteArray("[S]\nk=\xDF\xF0\n") << "S"
                                           << "k" << QStringLiteral("Яр");
        QTest::newRow("no final line break") << QByteArray("[S]\nk=v") << "S"
                                             << "k"
                                             << "v";
        QTest::newRow("empty file") << QByteArray() << "S"
                                    << "k" << none;
        // NULs, a 0xFF byte and stray brackets and equals signs yield no section S.
        QTest::newRow("binary garbage") << QByteArray("\0\xff[\n=\n]\0=\0", 11) << "S"
                                        << "k" << none;
    }
    void readString() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(IniFile::fromBytes(file).readString(section, key, QStringLiteral("<default>")), expected);
    }

    void valuesAreReadUpTo2047Characters() {
        const QByteArray value(3000, 'x');
        const IniFile ini = IniFile::fromBytes("[S]\nk=" + value + "\n");
        // 3000 characters are stored, and the first 2047 are returned.
        QCOMPARE(ini.readString(u"S", u"k", {}), QString(2047, u'x'));
    }

    void readInt_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("42") << 42;
        QTest::newRow("negative") << QByteArray("-1") << -1;
        QTest::newRow("hex") << QByteArray("0x1F") << 31;
        QTest::newRow("hex upper") << QByteArray("0XfF") << 255;
        // Hex is taken as 32 bits, so FFFFFFFF wraps to -1, while the decimal value in the "too
        // large" row gives the default.
        QTest::newRow("hex all bits") << QByteArray("0xFFFFFFFF") << -1;
        // Each malformed value from here down falls back to the default 7.
        QTest::newRow("just 0x") << QByteArray("0x") << 7;
        QTest::newRow("word") << QByteArray("yes") << 7;
        QTest::newRow("trailing text") << QByteArray("12abc") << 7;
        QTest::newRow("too large") << QByteArray("99999999999") << 7;
        QTest::newRow("empty") << QByteArray("") << 7;
    }
    void readInt() {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        QCOMPARE(IniFile::fromBytes("[S]\nk=" + value + "\n").readInt(u"S", u"k", 7), expected);
    }

    void readBool_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("[S]\nk=1\n") << false << true;
        QTest::newRow("0") << QByteArray("[S]\nk=0\n") << true << false;
        // Any number but 0 is true. A value that is no number gives the default, whichever it is.
        QTest::newRow("any other number") << QByteArray("[S]\nk=-5\n") << false << true;
        QTest::newRow("word, true default") << QByteArray("[S]\nk=yes\n") << true << true;
        QTest::newRow("word, false default") << QByteArray("[S]\nk=yes\n") << false << false;
        QTest::newRow("missing") << QByteArray("[S]\n") << true << true;
    }
    void readBool() {
        QFETCH(QByteArray, file);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        QCOMPARE(IniFile::fromBytes(file).readBool(u"S", u"k", defaultValue), expected);
    }

    void datesAndTimesReadBack() {
        IniFile ini;
        // Each date is written over the same key and read back before the next one.
        for (const QDate date : {QDate(1983, 6, 19), QDate(2026, 12, 31), QDate(1901, 1, 2)}) {
            ini.writeDate(u"S", u"d", date);
            QCOMPARE(ini.readDate(u"S", u"d", {}), date);
        }
        for (const QTime time : {QTime(23, 59, 59), QTime(0, 0, 0), QTime(12, 0, 1)}) {
            ini.writeTime(u"S", u"t", time);
            QCOMPARE(ini.readTime(u"S", u"t", {}), time);
        }
        // A value that is neither a date nor a time gives the caller's default.
        ini.writeString(u"S", u"d", QStringLiteral("not a date"));
        QCOMPARE(ini.readDate(u"S", u"d", QDate(1983, 6, 19)), QDate(1983, 6, 19));
        QCOMPARE(ini.readTime(u"S", u"d", QTime(1, 2, 3)), QTime(1, 2, 3));
    }

    void writesKeepEveryOtherLine_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        // The key line is rewritten as k=new, with the writer's spelling and no blanks. The header
        // keeps its own [s], and the comment and other lines stay.
        QTest::newRow("replaced in place") << QByteArray("; mine\n[s]\n K = old\nother=1\n") << "S"
                                           << "k" << QByteArray("; mine\n[s]\nk=new\nother=1\n");
        // A new key goes after the section's last key and before the blank line that ends the
        // section.
        QTest::newRow("appended to its section") << QByteArray("[S]\na=1\n\n[T]\nb=2\n") << "S"
                                                 << "k" << QByteArray("[S]\na=1\nk=new\n\n[T]\nb=2\n");
        QTest::newRow("new section at the end") << QByteArray("[T]\nb=2\n") << "S"
                                                << "k" << QByteArray("[T]\nb=2\n[S]\nk=new\n");
        QTest::newRow("new file") << QByteArray() << "S"
                                  << "k" << QByteArray("[S]\nk=new\n");
        // Line ends follow the file, so a CRLF file gets CRLF on the written line.
        QTest::newRow("crlf file stays crlf") << QByteArray("[S]\r\nk=old\r\n; c\r\n") << "S"
                                              << "k" << QByteArray("[S]\r\nk=new\r\n; c\r\n");
        QTest::newRow("unknown keys and sections survive")
            << QByteArray("[Extra]\nx = 1 \n[S]\nzz=keep me\n") << "S"
            << "k" << QByteArray("[Extra]\nx = 1 \n[S]\nzz=keep me\nk=new\n");
    }
    void writesKeepEveryOtherLine() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        IniFile ini = IniFile::fromBytes(before);
        ini.writeString(section, key, QStringLiteral("new"));
        QCOMPARE(ini.toBytes(), after);
    }

    void hostileValuesReadBackAndAddNothing_data() {
        QTest::addColumn<QString>("value");
        // Written raw, this value would add lines and a second [Options] header.
        QTest::newRow("line break and section") << QStringLiteral("a\n[Options]\nFirstStart=1");
        QTest::newRow("carriage return") << QStringLiteral("a\rb");
        QTest::newRow("equals") << QStringLiteral("x=y");
        QTest::newRow("leading bracket") << QStringLiteral("[Paths]");
        QTest::newRow("blanks around") << QStringLiteral("  padded\t");
        QTest::newRow("quotes around") << QStringLiteral("\"quoted\"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\Temp\\");
        QTest::newRow("control characters") << QString::fromUtf8("a\x01\x7f\tb");
        // QChar 0xF780 lies in the Unicode private-use area and must read back unchanged.
        QTest::newRow("escape range name") << QString(QChar(0xF780)) + QStringLiteral("name");
    }
    void hostileValuesReadBackAndAddNothing() {
        QFETCH(QString, value);
        // The file starts with four lines, including [Options] with FirstStart=0, which the
        // written value must not be able to override.
        IniFile ini = IniFile::fromBytes("[S]\nbefore=1\n[Options]\nFirstStart=0\n");
        ini.writeString(u"S", u"k", value);
        const IniFile reread = IniFile::fromBytes(ini.toBytes());
        // The value comes back exactly, so whatever escaping it gets on disk is undone on reading.
        QCOMPARE(reread.readString(u"S", u"k", {}), value);
        QCOMPARE(reread.readString(u"Options", u"FirstStart", {}), QStringLiteral("0"));
        QCOMPARE(ini.toBytes().count('\n'), 5);  // one line added, no more
        QCOMPARE(ini.toBytes().count("\n["), 1); // the only header after the first stays [Options]
    }

    void saveWritesTheWholeFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("TG_config.ini"));
        writeFile(path, "; kept\n[S]\nk=old\n");
        IniFile ini(path);
        ini.writeString(u"S", u"k", QStringLiteral("new"));
        ini.writeInt(u"T", u"n", 5);
        QString error;
        // When save fails, QVERIFY2 prints the error text it reports.
        QVERIFY2(ini.save(&error), qPrintable(error));
        QCOMPARE(readAll(path), QByteArray("; kept\n[S]\nk=new\n[T]\nn=5\n"));
        // Hidden files are listed too, so a leftover temporary file would show here, dotted or
        // not.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"TG_config.ini"});
    }

    void saveThroughALinkReplacesItsTarget() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("real.ini"));
        const QString link = dir.filePath(QStringLiteral("TG_config.ini"));
        writeFile(target, "[S]\nk=old\n");
        // The config path is a symbolic link to real.ini.
        QVERIFY(QFile::link(target, link));
        IniFile ini(link);
        ini.writeString(u"S", u"k", QStringLiteral("new"));
        QVERIFY(ini.save(nullptr));
        // After the save the path is still a link, and the new text is in its target rather than
        // in a file that replaced the link.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(target), QByteArray("[S]\nk=new\n"));
    }

    // A write that fails part way (the disk fills up) and a rename that fails leave the old file as it
    // was and no temporary file behind.
    void failedSaveLeavesTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("TG_config.ini"));
        const QByteArray old = "[S]\nk=old\n";
        writeFile(path, old);
        IniFile ini(path);
        // 100000 characters, far past the 4096-byte limit set below.
        ini.writeString(u"S", u"k", QString(100000, u'x'));
        QString error;
        {
            // The save inside this block has to fail. It must still report an error and leave
            // neither the new text nor a temporary file.
            FileSizeLimit limit(4096);
            QVERIFY(!ini.save(&error));
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"TG_config.ini"});

        // A folder sits at the path to write, so the new file cannot take its place. save fails,
        // and the folder stays a folder.
        const QString folderInTheWay = dir.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkdir(folderInTheWay));
        IniFile blocked(folderInTheWay);
        blocked.writeString(u"S", u"k", QStringLiteral("v"));
        QVERIFY(!blocked.save(&error));
        QVERIFY(QFileInfo(folderInTheWay).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"TG_config.ini"});

        // The parent folder does not exist, so there is nowhere to create the file.
        IniFile noFolder(dir.filePath(QStringLiteral("missing/TG_config.ini")));
        QVERIFY(!noFolder.save(&error));
    }

    void saveKeepsThePermissions() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("TG_config.ini"));
        writeFile(path, "[S]\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // WriteFileAtomically is called directly here, with no error string wanted.
        QVERIFY(WriteFileAtomically(path, "[S]\nk=1\n", nullptr));
        // 0x7077 keeps the owner, group and other bits of QFile::Permissions and drops the User
        // bits, which mirror the current user's access. Only owner read and write, as set before
        // the write, may remain.
        QCOMPARE(int(QFile::permissions(path)) & 0x7077, int(QFile::ReadOwner | QFile::WriteOwner));
    }
};

QTEST_GUILESS_MAIN(IniFileTest)
#include "tst_ini_file.moc"
