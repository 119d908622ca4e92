// The media device on Qt Multimedia with short audio files the test writes, played headless (without a
// sound server the framework plays into a null sink), and the player on it through the real window.
#include "FormHarness.h"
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

// MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz, 1152 samples each) of silence, without a Xing or Info
// header: the framework learns the length only from the frames it has played.
QByteArray Mp3Frames(int frames) {
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        data += QByteArray("\xFF\xFB\x90\x64", 4);
        data += QByteArray(413, '\0');
    }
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
        h->bPlay->click();
        QVERIFY(MessageBox::shown().isEmpty());
        QVERIFY(h->IsPlaying());
        const QString copy = h->AppDataDir + "TG_temp.mp3";
        QVERIFY(HoldsFile(copy));
        // The length comes while it plays, and reaches the slider and the text.
        QTRY_COMPARE_WITH_TIMEOUT(h->tbPos->maximum(), int(kMp3Ms / 1000), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(h->PlayerLengthText, FormatPlayTime(kMp3Ms), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(h->lTime->text().section('/', 1), FormatPlayTime(kMp3Ms), 3000);
        QTRY_VERIFY2_WITH_TIMEOUT(h->lTime->text().startsWith("0:01/") ||
                                      h->lTime->text().startsWith("0:02/"),
                                  qPrintable(h->lTime->text()), 3000);
        // At its end the track stops and rewinds; the copy is let go of and deleted.
        QTRY_VERIFY_WITH_TIMEOUT(!h->PlayerTimer->isActive(), 4000);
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
};

QTEST_MAIN(MediaDeviceTest)
#include "tst_media_device.moc"
