/*
 * Tests reading and writing ID3v1 tags. Fixture MP3 files built with TestTree and Mp3Bytes are
 * loaded into an Id3v1Tag, by path or through an open descriptor, and the decoded artist, title
 * and genre are checked. Tag text is stored as Windows-1251 bytes, so fixtures encode their
 * strings with Cp1251 before they go into a file. Saving is checked two ways: the bytes read back
 * are compared with the expected layout, and a fresh Id3v1Tag reads the file again. The last case
 * checks TagDerivedName, which turns a file's tag into a file name.
 */
#include "TestTree.h"
#include "names/Id3v1Tag.h"
#include "base/Windows1251.h"
#include "core/ResultRow.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Encodes text in the tag's code page, so fixtures and checks on raw bytes use the same encoding
// the reader decodes.
QByteArray Cp1251(const QString& text) {
    return Windows1251::encode(text);
}
} // namespace

class Id3v1TagTest : public QObject {
    Q_OBJECT
private slots:
    void readsTagInCodePage1251() {
        TestTree tree;
        // Artist and title go in as Windows-1251 bytes, so the checks below pass only if load
        // decodes them from that code page.
        const QString path = tree.file("a.mp3", Mp3Bytes(Cp1251("Кино"), Cp1251("Группа крови")));
        Id3v1Tag tag;
        QVERIFY(tag.load(path));
        QCOMPARE(tag.artist(), QString("Кино"));
        QCOMPARE(tag.title(), QString("Группа крови"));
        QCOMPARE(tag.genre(), 255);
    }

    // Each row names one of the fixtures the test builds below. Every run creates all of them, and
    // only the named path is loaded.
    void unreadableFilesLeaveTheObjectAlone_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing file") << "missing.mp3";
        QTest::newRow("folder") << "folder.mp3";
        QTest::newRow("empty file") << "empty.mp3";
        QTest::newRow("no tag") << "plain.mp3";
        QTest::newRow("garbage") << "garbage.mp3";
        QTest::newRow("pipe") << "pipe.mp3";
    }
    void unreadableFilesLeaveTheObjectAlone() {
        QFETCH(QString, relative);
        TestTree tree;
        tree.folder("folder.mp3");
        tree.file("empty.mp3");
        tree.file("plain.mp3", Mp3Bytes());
        // 300 bytes of 'x' are long enough to hold a 128-byte tag block, but the block has no
        // "TAG" marker.
        tree.file("garbage.mp3", QByteArray(300, 'x'));
        // This FIFO has no writer, and a blocking open for reading would wait forever, so this row
        // finishes only if load gives up on it.
        QCOMPARE(::mkfifo(QFile::encodeName(tree.root() + "pipe.mp3").constData(), 0600), 0);
        Id3v1Tag tag;
        // Cleared first, so the checks below show that a failed load leaves the fields as they
        // were and not partly filled.
        tag.clear();
        QVERIFY(!tag.load(tree.root() + relative));
        QCOMPARE(tag.artist(), QString());
        QCOMPARE(tag.title(), QString());
    }

    void tagOnlyFileIsRead() {
        // A cache file may hold the tag without any audio frame before it.
        TestTree tree;
        // Keeps only the last 128 bytes of the fixture, where the ID3v1 block sits, so the file
        // holds nothing but the tag.
        const QByteArray tagOnly = Mp3Bytes("A", "B").right(128);
        const QString path = tree.file("t.mp3", tagOnly);
        Id3v1Tag tag;
        QVERIFY(tag.load(path));
        QCOMPARE(tag.artist(), QString("A"));
    }

    void saveWritesTagAndKeepsAudio_data() {
        QTest::addColumn<QByteArray>("initial");
        QTest::newRow("without tag") << Mp3Bytes();
        QTest::newRow("replacing a tag") << Mp3Bytes("Old", "Old title");
    }
    void saveWritesTagAndKeepsAudio() {
        QFETCH(QByteArray, initial);
        TestTree tree;
        const QString path = tree.file("s.mp3", initial);
        Id3v1Tag tag;
        tag.clear();
        // Its result is not checked. For the row without a tag it fails, and the object stays
        // cleared.
        tag.load(path);
        tag.setArtist(QStringLiteral("Ария"));
        tag.setTitle(QStringLiteral("Беспечный ангел"));
        QVERIFY(tag.save(path));

        const QByteArray written = ReadAll(path);
        // Both rows end up as the audio plus exactly one 128-byte block, so an old tag is replaced
        // rather than a second one appended.
        QCOMPARE(written.size(), Mp3Bytes().size() + 128);
        QVERIFY(written.startsWith(Mp3Bytes()));
        // The block starts 128 bytes before the end with the "TAG" marker.
        QCOMPARE(written.mid(written.size() - 128, 3), QByteArray("TAG"));
        QVERIFY(written.contains(Cp1251("Беспечный ангел")));

        // A fresh object, so the names below come from the file and not from the state left in
        // tag.
        Id3v1Tag reread;
        QVERIFY(reread.load(path));
        QCOMPARE(reread.artist(), QString("Ария"));
        QCOMPARE(reread.title(), QString("Беспечный ангел"));
    }

    // Written through an open file (a copy before it has its name), the tag is byte for byte the one
    // written by path.
    void saveIntoAnOpenFile_data() {
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("comment");
        QTest::newRow("without tag") << Mp3Bytes() << 0 << "";
        QTest::newRow("replacing a tag") << Mp3Bytes("Old", "Old title") << 3 << "c";
        // 30 characters of ж are 30 bytes in Windows-1251. With track 0 they fill the whole
        // comment field, which ID3v1.1 otherwise shares with the track number.
        QTest::newRow("comment of 30 bytes without track") << Mp3Bytes("A", "B") << 0 << QString(30, u'ж');
    }
    void saveIntoAnOpenFile() {
        QFETCH(QByteArray, initial);
        QFETCH(int, track);
        QFETCH(QString, comment);
        TestTree tree;
        const QString byPath = tree.file("a.mp3", initial);
        const QString byFd = tree.file("b.mp3", initial);
        Id3v1Tag tag;
        tag.clear();
        const int fd = ::open(QFile::encodeName(byFd).constData(), O_RDWR);
        QVERIFY(fd >= 0);
        // load reports success only when the file's last 128 bytes start with "TAG".
        QCOMPARE(tag.load(fd), initial.right(128).startsWith("TAG"));
        tag.setArtist(QStringLiteral("Ария"));
        tag.setTitle(QStringLiteral("Беспечный ангел"));
        tag.setTrack(track);
        tag.setComment(comment);
        // The same tag state is written twice, by path into a.mp3 and through the descriptor into
        // b.mp3. Both files began with the same bytes, so equal results mean both ways write the
        // same tag.
        QVERIFY(tag.save(byPath));
        // saveInto signals success with 0.
        QCOMPARE(tag.saveInto(fd), 0);
        ::close(fd);
        QCOMPARE(ReadAll(byFd), ReadAll(byPath));
    }

    void saveToAFolderOrPipeFails() {
        TestTree tree;
        const QString folder = tree.folder("x.mp3");
        QCOMPARE(::mkfifo(QFile::encodeName(tree.root() + "p.mp3").constData(), 0600), 0);
        Id3v1Tag tag;
        tag.setArtist("A");
        // Neither a directory nor a FIFO is accepted as a place to write the tag.
        QVERIFY(!tag.save(folder));
        QVERIFY(!tag.save(tree.root() + "p.mp3"));
    }

    void tagDerivedName_data() {
        QTest::addColumn<QByteArray>("artist");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QByteArray("Artist") << QByteArray("Title") << "Artist - Title.mp3";
        QTest::newRow("title only") << QByteArray() << QByteArray("Song") << "Song.mp3";
        QTest::newRow("artist only") << QByteArray("Band") << QByteArray() << "Band.mp3";
        QTest::newRow("no tag") << QByteArray() << QByteArray() << "";
        // Fields made only of blanks count as missing, so no name is made.
        QTest::newRow("blank fields") << QByteArray("   ") << QByteArray("  ") << "";
        // The slash and the escape character each become an underscore: "AC/DC" gives "AC_DC" and
        // ".T\x1b" gives ".T_". A dot that is not leading stays.
        QTest::newRow("sanitised as text from the web")
            << QByteArray("AC/DC") << QByteArray(".T\x1b") << "AC_DC - .T_.mp3";
        // Only the first of the leading dots becomes an underscore, so "..x" gives "_.x".
        QTest::newRow("a leading dot") << QByteArray() << QByteArray("..x") << "_.x.mp3";
    }
    void tagDerivedName() {
        QFETCH(QByteArray, artist);
        QFETCH(QByteArray, title);
        TestTree tree;
        const QString previous = tree.file("prev.mp3", Mp3Bytes("Leak", "Leak"));
        const QString path = tree.file("x.mp3", Mp3Bytes(artist, title));
        Id3v1Tag tag;
        // The first call reads a file tagged with Leak names. The second call must not fall back
        // on them, so a file without names still gives an empty string.
        TagDerivedName(tag, previous);
        QTEST(TagDerivedName(tag, path), "expected");
    }
};

// No application object is created, because these tests need none.
QTEST_APPLESS_MAIN(Id3v1TagTest)
#include "tst_id3v1_tag.moc"
