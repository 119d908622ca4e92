// The player's widget-free rules: time texts, playable files, the pointer on a track bar.
#include "base/PlayTime.h"
#include "names/PlayableFiles.h"
#include "base/TrackBarPointer.h"

#include <QTest>

class PlayerHelpersTest : public QObject {
    Q_OBJECT
private slots:
    // The expected texts show the time rounded up to a whole second. 1 ms and 999 ms both give
    // 0:01, 59 001 ms gives 1:00, and 185 700 ms is 185.7 s, rounded up to 186 s, which is 3:06.
    // Minutes never roll over into hours: 3 725 000 ms is 3725 s, which is 62:05.
    void formatPlayTime_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("1 ms") << qint64(1) << "0:01";
        QTest::newRow("999 ms") << qint64(999) << "0:01";
        QTest::newRow("1000 ms") << qint64(1000) << "0:01";
        QTest::newRow("59 001 ms") << qint64(59001) << "1:00";
        QTest::newRow("61 000 ms") << qint64(61000) << "1:01";
        QTest::newRow("185 700 ms") << qint64(185700) << "3:06";
        QTest::newRow("600 000 ms") << qint64(600000) << "10:00";
        QTest::newRow("3 725 000 ms") << qint64(3725000) << "62:05";
        // Taken as an unsigned 32-bit number, as the device reports it.
        QTest::newRow("-1 wraps") << qint64(-1) << "71582:48";
        // 4 294 967 295 ms rounds up to 4 294 968 s. 71582 minutes make 4 294 920 s, which leaves
        // 48 s. The -1 row expects the same text because -1 read as unsigned 32-bit is this same
        // value.
        QTest::newRow("largest") << qint64(4294967295LL) << "71582:48";
    }
    void formatPlayTime() {
        QFETCH(qint64, ms);
        QTEST(FormatPlayTime(ms), "text");
    }

    // A playable extension is judged without regard to case and settles the answer alone, with
    // copyExt left empty. When the extension is missing or not playable, the type cell decides,
    // and a playable type comes back as copyExt exactly as written.
    void playability_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typeCell");
        QTest::addColumn<bool>("playable");
        QTest::addColumn<QString>("copyExt");
        QTest::newRow("mp3") << "a.mp3"
                             << "" << true << "";
        QTest::newRow("upper case") << "a.MP3"
                                    << "" << true << "";
        QTest::newRow("midi") << "x.midi"
                              << "" << true << "";
        // Only the long form "midi" counts as playable: "mid" is rejected both as an extension
        // here and as the type "MID" below.
        QTest::newRow("mid") << "x.mid"
                             << "" << false << "";
        QTest::newRow("wma, type ignored") << "x.wma"
                                           << "FLV" << true << "";
        QTest::newRow("flac") << "x.flac"
                              << "" << true << "";
        QTest::newRow("no extension, type MP3") << "f_000123"
                                                << "MP3" << true << "MP3";
        QTest::newRow("type kept as written") << "f_000123"
                                              << "Mp3" << true << "Mp3";
        // "tmp" is not a playable extension, so the result falls back to the type cell, just as it
        // does for a name with no extension.
        QTest::newRow("other extension, type MP3") << "video.tmp"
                                                   << "MP3" << true << "MP3";
        QTest::newRow("type WEBM") << "abc_0"
                                   << "WEBM" << true << "WEBM";
        QTest::newRow("type FLV") << "f_000123"
                                  << "FLV" << false << "";
        QTest::newRow("type SWF") << "f_000123"
                                  << "SWF" << false << "";
        QTest::newRow("attributes") << "f_000123"
                                    << "R H" << false << "";
        QTest::newRow("type mid") << "f_000123"
                                  << "MID" << false << "";
        // A trailing dot leaves an empty extension, and an empty type cell cannot make the file
        // playable.
        QTest::newRow("dot at the end") << "song."
                                        << "" << false << "";
    }
    void playability() {
        QFETCH(QString, name);
        QFETCH(QString, typeCell);
        const Playability p = PlayabilityOf(name, typeCell);
        QTEST(p.playable, "playable");
        QTEST(p.copyExt, "copyExt");
    }

    // The rows fit a 20-pixel margin at each end: position = (x - 20) / (width - 40) * max,
    // rounded, with no clamping. For example, width 94 leaves 54 pixels. x = 21 gives 1/54 * 1000
    // ≈ 18.5, rounded to 19, and x = 94 gives 74/54 * 1000 ≈ 1370.
    void pointerOnATrackBar_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("position");
        QTest::newRow("position: start of the channel") << 20 << 329 << 185 << 0;
        QTest::newRow("position: left of it") << 5 << 329 << 185 << -10; // the slider clamps
        QTest::newRow("position: end of the channel") << 309 << 329 << 185 << 185;
        QTest::newRow("volume: middle") << 47 << 94 << 1000 << 500;
        QTest::newRow("volume: one pixel in") << 21 << 94 << 1000 << 19;
        QTest::newRow("volume: end") << 74 << 94 << 1000 << 1000;
        QTest::newRow("volume: past the end") << 94 << 94 << 1000 << 1370;
        // (x - 20) / 4 * 1 lands on a half: to the even neighbour.
        QTest::newRow("half rounds down to even") << 22 << 44 << 1 << 0;
        QTest::newRow("half rounds up to even") << 26 << 44 << 1 << 2;
        // With width 30 the margins leave no channel (30 - 40 is negative), so the result snaps to
        // an end: x = 10 gives 0 and x = 20 gives the full 10.
        QTest::newRow("no channel at all") << 10 << 30 << 10 << 0;
        QTest::newRow("no channel, right half") << 20 << 30 << 10 << 10;
    }
    void pointerOnATrackBar() {
        QFETCH(int, x);
        QFETCH(int, width);
        QFETCH(int, max);
        QTEST(TrackBarPositionAt(x, width, 0, max), "position");
    }
};

QTEST_MAIN(PlayerHelpersTest)
#include "tst_player_helpers.moc"
