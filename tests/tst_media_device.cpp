// The media device on Qt Multimedia with short audio files the test writes, played headless (without a
// sound server the framework plays into a null sink), and the player on it through the real window.
#include "FormHarness.h"
#include "LateLoadSeek.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "base/PlayTime.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "player/PreviewPlayer.h"
#include "player/QtMediaDevice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtEndian>
#include <cmath>

namespace {
// A mono 16-bit PCM WAV file with a 440 Hz tone.
QByteArray Wav(int ms, int rate = 8000) {
    const int samples = rate * ms / 1000;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / rate)), pcm.data() + 2 * i);
    QByteArray head("RIFF");
    auto u32 = [&head](quint32 v) {
        head.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4);
    };
    auto u16 = [&head](quint16 v) {
        head.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2);
    };
    u32(36 + pcm.size());
    head += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    head += "data";
    u32(pcm.size());
    return head + pcm;
}

// MPEG-1 Layer III frames (44.1 kHz, 1152 samples each, 26.1 ms) of silence at 32, 128 or 320 kbit/s, without
// a Xing or Info header: the framework learns the length only from the frames it has played.
QByteArray Mp3Frames(int frames, int kbits = 128) {
    const char rateIndex = kbits == 32 ? 1 : kbits == 320 ? 14 : 9;
    const QByteArray header = QByteArray("\xFF\xFB", 2) + char(rateIndex << 4) + '\x64';
    const int frameBytes = 144 * kbits * 1000 / 44100;
    QByteArray data;
    for (int i = 0; i < frames; ++i)
        data += header + QByteArray(frameBytes - header.size(), '\0');
    return data;
}
constexpr int kMp3Frames = 96; // 96 * 1152 / 44100 s = 2508 ms
constexpr qint64 kMp3Ms = 2508;

// Whether this process holds the file open.
bool HoldsFile(const QString& path) {
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files);
    for (const QFileInfo& fd : fds) {
        if (fd.symLinkTarget() == wanted) return true;
    }
    return false;
}
} // namespace

class MediaDeviceTest : public QObject {
    Q_OBJECT
private slots:
    void opensPlaysPausesSeeksAndStops() {
        TestTree tree;
        const QString wav = tree.file("tone.wav", Wav(3000));
        QtMediaDevice device;
        QCOMPARE(device.mode(), MediaDevice::Mode::NotReady);
        device.setFileName(wav);
        QString error;
        QVERIFY2(device.Open(error), qPrintable(error));
        QVERIFY(device.isOpen());
        QVERIFY(HoldsFile(wav));
        QVERIFY2(std::abs(device.Length() - 3000) <= 50, qPrintable(QString::number(device.Length())));
        QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
        QCOMPARE(device.Position(), 0);

        device.setVolume(500);
        device.Play();
        QCOMPARE(device.mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(device.Position() >= 300, 3000);

        device.Pause();
        QCOMPARE(device.mode(), MediaDevice::Mode::Paused);
        const qint64 pausedAt = device.Position();
        QTest::qWait(300);
        QVERIFY(std::abs(device.Position() - pausedAt) < 60);
        device.Pause(); // resumes
        QCOMPARE(device.mode(), MediaDevice::Mode::Playing);

        device.setPosition(2000); // halts there
        QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
        QTRY_VERIFY(std::abs(device.Position() - 2000) < 60);
        device.Pause(); // nothing in the stopped mode
        QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
        device.Play();
        QTRY_VERIFY_WITH_TIMEOUT(device.Position() >= 2200, 3000);

        device.Stop(); // halts, the position stays
        QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
        const qint64 stoppedAt = device.Position();
        QVERIFY(stoppedAt >= 2200);
        QTest::qWait(200);
        QVERIFY(std::abs(device.Position() - stoppedAt) < 60);
        device.Rewind();
        QCOMPARE(device.mode(), MediaDevice::Mode::Stopped);
        QTRY_COMPARE(device.Position(), 0);

        device.Close();
        QVERIFY(!device.isOpen());
        QCOMPARE(device.mode(), MediaDevice::Mode::NotReady);
        QVERIFY(!HoldsFile(wav));
    }

    void playsToTheEndAndStartsAgain() {
        TestTree tree;
        const QString wav = tree.file("short.wav", Wav(700));
        QtMediaDevice device;
        device.setFileName(wav);
        QString error;
        QVERIFY2(device.Open(error), qPrintable(error));
        device.Play();
        QTRY_COMPARE_WITH_TIMEOUT(device.mode(), MediaDevice::Mode::Stopped, 3000);
        // At the end the position stands at the end.
        QVERIFY2(device.Position() >= device.Length() - 50, qPrintable(QString::number(device.Position())));
        QVERIFY(device.Length() >= 650);
        device.Play();
        QCOMPARE(device.mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY(device.Position() < 500);
    }

    void theEndStandsAtTheLength_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("lengthMs");
        QTest::newRow("WAV") << Wav(700) << "short.wav" << qint64(700);
        QTest::newRow("MP3 without a length header") << Mp3Frames(kMp3Frames) << "steady.mp3" << kMp3Ms;
        // The framework guesses the length from the first frames' rate: more than twice the real one.
        QTest::newRow("MP3 whose rate rises")
            << Mp3Frames(kMp3Frames / 2, 32) + Mp3Frames(kMp3Frames / 2, 320) << "rising.mp3" << kMp3Ms;
    }
    void theEndStandsAtTheLength() {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(qint64, lengthMs);
        TestTree tree;
        QtMediaDevice device;
        device.setFileName(tree.file(name, content));
        QString error;
        QVERIFY2(device.Open(error), qPrintable(error));
        device.Play();
        QTRY_COMPARE_WITH_TIMEOUT(device.mode(), MediaDevice::Mode::Stopped, 10000);
        // The length is the true one, and the player knows the end by the position reaching it.
        QVERIFY2(std::abs(device.Length() - lengthMs) <= 60, qPrintable(QString::number(device.Length())));
        QCOMPARE(device.Position(), device.Length());
    }

    void learnsTheLengthOfAnMp3WithoutHeaderWhilePlaying() {
        TestTree tree;
        const QString mp3 = tree.file("noheader.mp3", Mp3Frames(kMp3Frames));
        QtMediaDevice device;
        device.setFileName(mp3);
        QString error;
        QVERIFY2(device.Open(error), qPrintable(error));
        device.Play();
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(device.Length() - kMp3Ms) <= 60, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(device.Position() >= 200, 3000);
    }

    // Loading a file makes the framework seek to the start, ending the stream at the length it knows then.
    // When that seek comes after the stream is linked but before an MP3 without a length header has told
    // its length (now and then on a busy machine; here on purpose), the stream is cut to nothing and the
    // play would end at once, unheard. Every play from the start must still play.
    void aPlayCutToNothingByTheLoadSeekStillPlays() {
        TestTree tree;
        const QString mp3 = tree.file("noheader.mp3", Mp3Frames(kMp3Frames));
        for (int i = 0; i < 5; ++i) {
            QtMediaDevice device;
            device.setFileName(mp3);
            QString error;
            {
                const LateLoadSeek late;
                QVERIFY2(device.Open(error), qPrintable(error));
                QVERIFY(late.heldUp());
            }
            device.Play();
            QTRY_VERIFY2_WITH_TIMEOUT(device.mode() == MediaDevice::Mode::Playing && device.Position() >= 300,
                                      qPrintable(QString("play %1: mode %2, position %3")
                                                     .arg(i)
                                                     .arg(int(device.mode()))
                                                     .arg(device.Position())),
                                      5000);
            // A pause and a resume go on from there.
            device.Pause();
            const qint64 pausedAt = device.Position();
            device.Pause();
            QCOMPARE(device.mode(), MediaDevice::Mode::Playing);
            QTest::qWait(150);
            QVERIFY2(
                pausedAt >= 300 && device.Position() >= pausedAt,
                qPrintable(
                    QString("play %1: paused at %2, now %3").arg(i).arg(pausedAt).arg(device.Position())));
        }
    }

    void anOpenThatFailsGivesTheFrameworksText_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::newRow("garbage under an .mp3 name") << QByteArray(5000, '\x5A') << "garbage.mp3";
        QTest::newRow("empty file") << QByteArray() << "empty.mp3";
        QTest::newRow("text under a .wav name") << QByteArray("just some words\n") << "words.wav";
    }
    void anOpenThatFailsGivesTheFrameworksText() {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        TestTree tree;
        const QString path = tree.file(name, content);
        QtMediaDevice device;
        device.setFileName(path);
        QString error;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!device.Open(error));
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!error.isEmpty());
        QVERIFY(!device.isOpen());
        QCOMPARE(device.mode(), MediaDevice::Mode::NotReady);
        QVERIFY(!HoldsFile(path));
        // The device is still good for the next file.
        const QString wav = tree.file("good.wav", Wav(500));
        device.setFileName(wav);
        QVERIFY2(device.Open(error), qPrintable(error));
    }

    void midiPlaysOnlyWithASynthesizer() {
        TestTree tree;
        // One note on and off, then the end of the track.
        const QByteArray midi(
            "MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x0c\0\x90\x3c\x40\x60\x80\x3c\x40\0\xff\x2f\0", 34);
        const QString path = tree.file("tune.midi", midi);
        QtMediaDevice device;
        device.setFileName(path);
        QString error;
        if (device.Open(error)) {
            device.Play();
            QTRY_VERIFY_WITH_TIMEOUT(device.mode() != MediaDevice::Mode::Playing || device.Position() > 0,
                                     3000);
        } else {
            QVERIFY(!error.isEmpty());
            QVERIFY(!device.isOpen());
        }
    }

    void theWindowPlaysThroughTheMediaFramework() {
        TestTree tree;
        UnexpectedBoxCloser closer;
        FormHarness h;
        h->SearchRoot = tree.root();
        // A cached MP3 without an extension, known only by its type: played through the preview copy.
        tree.file("f_000123", Mp3Frames(kMp3Frames));
        h->lwFiles->addTopLevelItem(ResultRow::Make("f_000123", {{}, {}, {}, "1 kb", "MP3"}));
        h->lwFiles->topLevelItem(0)->setSelected(true);
        QStringList shown;
        QObject::connect(
            h->PlayerTimer, &QTimer::timeout, h->lTime, [&] { shown << h->lTime->text(); },
            Qt::QueuedConnection);
        h->bPlay->click();
        QVERIFY(MessageBox::shown().isEmpty());
        QVERIFY(h->IsPlaying());
        const QString copy = h->AppDataDir + "TG_temp.mp3";
        QVERIFY(HoldsFile(copy));
        // The length comes while it plays, and reaches the slider and the text.
        QTRY_COMPARE_WITH_TIMEOUT(h->tbPos->maximum(), int(kMp3Ms / 1000), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(h->PlayerLengthText, FormatPlayTime(kMp3Ms), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(h->lTime->text().section('/', 1), FormatPlayTime(kMp3Ms), 3000);
        // At its end the track stops and rewinds; the copy is let go of and deleted. On the way the time
        // text advanced (noted at every tick, so that a busy machine's late ticks do not matter).
        QTRY_VERIFY2_WITH_TIMEOUT(!h->PlayerTimer->isActive(), qPrintable(shown.join(' ')), 15000);
        QVERIFY2(shown.filter(QRegularExpression("^0:0[12]/")).size() > 0, qPrintable(shown.join(' ')));
        QCOMPARE(h->lTime->text(), "0:00/" + FormatPlayTime(kMp3Ms));
        QVERIFY(!h->bPlay->isHidden());
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!HoldsFile(copy));

        // A file the framework cannot play: the error box with its text, the controls stay stopped.
        tree.file("broken.mp3", QByteArray(3000, '\x5A'));
        h->lwFiles->addTopLevelItem(ResultRow::Make("broken.mp3", {{}, {}, {}, "3 kb", ""}));
        h->lwFiles->clearSelection();
        h->lwFiles->topLevelItem(1)->setSelected(true);
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h->bPlay->click();
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().first().title, QString("Trovegleaner"));
        QVERIFY(!MessageBox::shown().first().text.isEmpty());
        QVERIFY(!h->IsPlaying());
        QVERIFY(!h->PlayerTimer->isActive());
        QVERIFY(!h->bPlay->isHidden());
    }

    // The framework's length of this MP3 is a guess far beyond its end: the player still stops at the end,
    // showing the true length.
    void theWindowStopsAtTheEndOfAnMp3WhoseLengthWasGuessed() {
        TestTree tree;
        UnexpectedBoxCloser closer;
        FormHarness h;
        h->SearchRoot = tree.root();
        tree.file("rising.mp3", Mp3Frames(kMp3Frames / 2, 32) + Mp3Frames(kMp3Frames / 2, 320));
        h->lwFiles->addTopLevelItem(ResultRow::Make("rising.mp3", {{}, {}, {}, "24 kb", ""}));
        h->lwFiles->topLevelItem(0)->setSelected(true);
        h->bPlay->click();
        QVERIFY(MessageBox::shown().isEmpty());
        QVERIFY(h->IsPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(h->tbPos->maximum() > int(kMp3Ms / 1000), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!h->PlayerTimer->isActive(), 15000);
        QCOMPARE(h->lTime->text(), "0:00/" + FormatPlayTime(kMp3Ms));
        QCOMPARE(h->tbPos->value(), 0);
        QVERIFY(!h->bPlay->isHidden());
        QVERIFY(h->bPause->isHidden());
    }
};

QTEST_MAIN(MediaDeviceTest)
#include "tst_media_device.moc"
