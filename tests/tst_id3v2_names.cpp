/*
 * Feeds hand-built ID3v2 tags of versions 2.2, 2.3 and 2.4 to ReadId3v2Names and checks the artist
 * and title it returns. The HostileFixtures helpers build the header (Id3v2), the frames (Frame)
 * and the text payloads. names() puts each tag in front of the bytes of Mp3Bytes, so the reader
 * sees a tag followed by audio. The rows cover text encodings, extended headers,
 * unsynchronisation, compression and grouping. They also cover tags whose declared sizes or frame
 * counts cannot be trusted, where the reader has to stop or skip rather than read past the data.
 */
#include "HostileFixtures.h"
#include "TestTree.h"

#include "names/Id3v2NameReader.h"

#include <QTest>

// The ID3v2 name reader over the tag layouts of the three versions, and over what a website can claim in
// a tag: sizes past the end, floods of frames, compressed and unsynchronised frames.
namespace {
using namespace HostileFixtures;

// Builds the text payload for the given version, which Frame then wraps.
QByteArray Text(int version, const QString& text) {
    return TextData(version, text);
}

} // namespace

class Id3v2NamesTest : public QObject {
    Q_OBJECT
private slots:
    void names_data() {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::newRow("2.2, Latin-1")
            << Id3v2(2, Frame(2, "TP1", Text(2, "Art")) + Frame(2, "TT2", Text(2, "Tïtle"))) << "Art"
            << "Tïtle";
        QTest::newRow("2.3, UTF-16 little-endian")
            << Id3v2(3, Frame(3, "TPE1", Text(3, "Ария")) + Frame(3, "TIT2", Text(3, "Штиль"))) << "Ария"
            << "Штиль";
        // Encoding byte 1 is UTF-16 with a byte-order mark. FE FF marks big-endian, so the two
        // 16-bit units after it read "Si".
        QTest::newRow("2.3, UTF-16 big-endian")
            << Id3v2(3, Frame(3, "TIT2", QByteArray("\1\xFE\xFF\0S\0i", 7))) << ""
            << "Si";
        // Encoding byte 2 is UTF-16BE, which 2.4 writes with no mark.
        QTest::newRow("2.4, UTF-16BE without a mark")
            << Id3v2(4, Frame(4, "TIT2", QByteArray("\2\0O\0k", 5))) << ""
            << "Ok";
        // Encoding byte 3 is UTF-8. The NUL-separated values " A " and "B" come back trimmed and
        // joined with " / ".
        QTest::newRow("2.4, UTF-8, two values and blanks")
            << Id3v2(4, Frame(4, "TPE1", QByteArray("\3 A \0B\0", 7)) + Frame(4, "TIT2", Text(4, "T")))
            << "A / B"
            << "T";
        // In 2.4 frame sizes are sync-safe. 300 as a sync-safe size is the bytes 00 00 02 2C,
        // which read as a plain number would be 556 and skip past TIT2, so this row needs
        // sync-safe decoding.
        QTest::newRow("2.4, sync-safe size of a big frame before")
            << Id3v2(4, Frame(4, "APIC", QByteArray(300, '\x7f')) + Frame(4, "TIT2", Text(4, "After"))) << ""
            << "After";
        // The TXXX size of 200 is written with Be rather than SyncSafe. TIT2 is reached only if
        // the reader takes that size as a plain number.
        QTest::newRow("2.4, plain size where a sync-safe one belongs")
            << Id3v2(4, QByteArray("TXXX") + Be(200, 4) + QByteArray(2, '\0') + QByteArray(200, 'x') +
                            Frame(4, "TIT2", Text(4, "Plain")))
            << ""
            << "Plain";
        // Header flag 0x40 announces an extended header. In 2.3 its size field of 6 does not count
        // itself, so 6 more bytes follow it before TIT2.
        QTest::newRow("2.3, extended header")
            << Id3v2(3, Be(6, 4) + QByteArray(6, '\0') + Frame(3, "TIT2", Text(3, "Ext")), 0x40) << ""
            << "Ext";
        // The 2.4 extended header counts its own size field: 4 bytes of size plus the 2 bytes
        // after it make 6.
        QTest::newRow("2.4, extended header")
            << Id3v2(4, SyncSafe(6) + QByteArray("\1\0", 2) + Frame(4, "TIT2", Text(4, "Ext4")), 0x40) << ""
            << "Ext4";
        // Header flag 0x80 means the whole tag is unsynchronised. FF 00 in the frame data reads
        // back as FF, which gives Latin-1 a, ÿ, b after the encoding byte 0.
        QTest::newRow("2.3, unsynchronised as a whole")
            << Id3v2(3, QByteArray("TIT2") + Be(4, 4) + QByteArray(2, '\0') + QByteArray("\0a\xFF\0b", 5),
                     0x80)
            << ""
            << "a\u00ffb";
        // In 2.4, frame flag 0x02 unsynchronises just this frame, with the same FF 00 to FF
        // result.
        QTest::newRow("2.4, unsynchronised frame")
            << Id3v2(4, Frame(4, "TIT2", QByteArray("\0a\xFF\0b", 5), 0x02)) << ""
            << "a\u00ffb";
        // A 2.3 compressed frame starts with a 4-byte size before the deflated data.
        QTest::newRow("2.3, compressed")
            << Id3v2(3, Frame(3, "TIT2", Be(5, 4) + Deflated(Text(3, "Zip")), 0x80)) << ""
            << "Zip";
        // 0x09 sets both compression and the data-length indicator, so the frame data starts with
        // a sync-safe length before the deflated bytes.
        QTest::newRow("2.4, compressed with its length")
            << Id3v2(4, Frame(4, "TIT2", SyncSafe(4) + Deflated(Text(4, "Zip")), 0x09)) << ""
            << "Zip";
        // Frame flag 0x40 in 2.4 is grouping. One group byte, here 0x11, comes before the text and
        // has to be skipped.
        QTest::newRow("2.4, grouped")
            << Id3v2(4, Frame(4, "TIT2", QByteArray(1, '\x11') + Text(4, "Group"), 0x40)) << ""
            << "Group";
        // In 2.3, frame flag 0x40 marks encryption, with a method byte before the data. Such a
        // frame yields no title.
        QTest::newRow("2.3, encrypted frames are not read")
            << Id3v2(3, Frame(3, "TIT2", QByteArray(1, '\x80') + Text(3, "Secret"), 0x40)) << ""
            << "";
        // A zero byte where a frame ID should be is padding, so the TPE1 after it is never read.
        QTest::newRow("padding ends the frames")
            << Id3v2(4,
                     Frame(4, "TIT2", Text(4, "A")) + QByteArray(50, '\0') + Frame(4, "TPE1", Text(4, "B")))
            << ""
            << "A";
        // TIT2 declares 1000 bytes, but the tag ends one byte later. The artist already read is
        // kept, and no title is read.
        QTest::newRow("a frame past the tag's end")
            << Id3v2(4, Frame(4, "TPE1", Text(4, "Art")) + QByteArray("TIT2") + SyncSafe(1000) +
                            QByteArray(2, '\0') + "x")
            << "Art"
            << "";
        // 100000 characters go in and 65536 come out.
        QTest::newRow("text cut at 64 KiB")
            << Id3v2(4, Frame(4, "TIT2", Text(4, QString(100000, u'x')))) << "" << QString(65536, u'x');
        // The declared size, 10u << 20, is 10485760 bytes. The inflated text is still cut at 65536
        // characters.
        QTest::newRow("compressed text cut at 64 KiB")
            << Id3v2(3, Frame(3, "TIT2", Be(10u << 20, 4) + DeflatedRun("\3", 10 << 20), 0x80)) << ""
            << QString(65536, u'A');
        // Exactly kId3v2FrameLimit one-byte TXXX frames come first, so TIT2 is the first frame
        // past the limit.
        QTest::newRow("frames past the limit are not looked at")
            << Id3v2(4, Frame(4, "TXXX", QByteArray(1, '\0')).repeated(kId3v2FrameLimit) +
                            Frame(4, "TIT2", Text(4, "Late")))
            << ""
            << "";
        // The header is built by hand with major version 5, and the whole tag is ignored.
        QTest::newRow("unknown version")
            << QByteArray("ID3\5\0\0\0\0\0\x10", 10) + Frame(4, "TIT2", Text(4, "V5")) << ""
            << "";
        // The last size byte is 0x80. Sync-safe bytes never set their top bit, so the header is
        // rejected.
        QTest::newRow("size that is not sync-safe")
            << QByteArray("ID3\4\0\0\0\0\0\x80", 10) + Frame(4, "TIT2", Text(4, "Bad")) << ""
            << "";
        // In 2.2, header flag 0x40 means the tag is compressed, and no names are read from it.
        QTest::newRow("2.2 with its compression flag") << Id3v2(2, Frame(2, "TT2", Text(2, "C")), 0x40) << ""
                                                       << "";
        // This is only an ID3v1 marker, with no ID3v2 header.
        QTest::newRow("no tag") << QByteArray("TAG") << ""
                                << "";
    }
    void names() {
        QFETCH(QByteArray, tag);
        // The tag goes in front of audio bytes, as at the start of a real file.
        const Id3v2Names names = ReadId3v2Names(tag + Mp3Bytes());
        QTEST(names.artist, "artist");
        QTEST(names.title, "title");
    }
};

QTEST_GUILESS_MAIN(Id3v2NamesTest)
#include "tst_id3v2_names.moc"
