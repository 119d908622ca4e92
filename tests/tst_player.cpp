// The preview player's logic on the real window, over a scripted media device.
#include "FakeMediaDevice.h"
#include "FormHarness.h"
#include "RecordingLauncher.h"
#include "ShownBoxes.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "base/FileNameCodec.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "fileops/FileActions.h"
#include "fileops/FileOperations.h"
#include "player/PreviewPlayer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A pointer movement over a widget with these buttons held.
void MoveOver(QWidget* widget, QPoint at, Qt::MouseButtons buttons) {
    // NoButton as the event's button marks a plain move, while buttons gives what is held; the
    // slider code reads that to tell a drag from a hover.
    QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, buttons, {});
    // sendEvent delivers at once, so the effect can be checked on the next line without an event
    // loop.
    QCoreApplication::sendEvent(widget, &event);
}

// The window with a player over a scripted device, and a tree of files that rows point to.
class Rig {
public:
    // device and records are shared with objects the window comes to own, so the test can still
    // read the device log and the launches after handing them over.
    Rig() : device(std::make_shared<FakeDeviceState>()), records(std::make_shared<QList<LaunchRecord>>()) {
        // Rows name their files relative to SearchRoot, which is the temporary tree's root.
        h->SearchRoot = tree.root();
        // The player calls this factory each time it needs a device. Every device shares one
        // FakeDeviceState, so devicesMade counts them and one log spans all of them.
        auto made = std::make_unique<PreviewPlayer>(
            h.form(), [state = device] { return std::make_unique<FakeMediaDevice>(state); });
        // The raw pointer is taken before ownership moves into the window, which keeps the player
        // alive as long as the Rig.
        player = made.get();
        h->setPlayback(std::move(made));
        // Launches are recorded instead of started, so opening a file or running a program can be
        // checked without anything running.
        h->fileOps().actions().setLauncher(std::make_unique<RecordingLauncher>(records));
    }

    // A file on disk and its row; the type goes into the last cell.
    int row(const QString& name, const QString& type = {}, bool onDisk = true) {
        // The file holds "audio of <name>", which whichRowsPlayAndFromWhere reads back to tell a
        // copy's contents from the original.
        if (onDisk) tree.file(name, QByteArray("audio of ") + name.toUtf8());
        // The fourth value is the size text and the type cell comes last; with onDisk false the
        // row has no file behind it.
        h->lwFiles->addTopLevelItem(ResultRow::Make(name, {{}, {}, {}, QStringLiteral("1 kb"), type}));
        // Returns the new row's index, ready for select().
        return h->lwFiles->topLevelItemCount() - 1;
    }
    void select(int row) {
        h->lwFiles->clearSelection();
        // A negative index leaves nothing selected.
        if (row >= 0) h->lwFiles->topLevelItem(row)->setSelected(true);
    }
    QString path(const QString& name) const { return tree.root() + name; }
    // The preview copy has a fixed name in the app data folder plus the given extension, e.g.
    // "TG_temp.mp3".
    QString copyName(const QString& ext) { return h->AppDataDir + QStringLiteral("TG_temp.") + ext; }
    // Drives time by hand: the device reports ms as its position and the timer slot is called
    // directly, so no real tick is awaited.
    void tickAt(qint64 ms) {
        device->position = ms;
        player->PlayerTimerTimer();
    }
    // Play and pause share one place, and exactly one of the two buttons shows.
    bool showsPause() { return !h->bPause->isHidden() && h->bPlay->isHidden(); }
    bool showsPlay() { return h->bPause->isHidden() && !h->bPlay->isHidden(); }

    TestTree tree;
    FormHarness h;
    std::shared_ptr<FakeDeviceState> device;
    std::shared_ptr<QList<LaunchRecord>> records;
    PreviewPlayer* player = nullptr;
    UnexpectedBoxCloser closer;
};
} // namespace

class PlayerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { MessageBox::clearShown(); }

    // Stop, pause, a volume hover and ApplyVolume on an idle player make no device. The idle
    // slider keeps its maximum of 10.
    void nothingIsMadeBeforeTheFirstPlay() {
        Rig r;
        r.select(r.row("a.mp3"));
        r.h->bStop->click();
        r.h->bPause->click();
        MoveOver(r.h->tbVolume, QPoint(30, 10), Qt::NoButton);
        r.player->ApplyVolume();
        QCOMPARE(r.h->IsPlaying(), false);
        QCOMPARE(r.device->devicesMade, 0);
        QVERIFY(r.showsPlay());
        QCOMPARE(r.h->lTime->text(), QString("0:00/0:00"));
        QCOMPARE(r.h->tbPos->maximum(), 10);
    }

    // The glyphs are read from the style only when first drawn; they are the style's own.
    void thePlayerButtonsShowTheStylesGlyphs_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("glyph");
        QTest::newRow("play") << "bPlay" << int(QStyle::SP_MediaPlay);
        QTest::newRow("pause") << "bPause" << int(QStyle::SP_MediaPause);
        QTest::newRow("stop") << "bStop" << int(QStyle::SP_MediaStop);
    }
    // QIcon has no equality, so rendered images are compared at two sizes. The comparison with the
    // search button shows that differing glyphs would be caught.
    void thePlayerButtonsShowTheStylesGlyphs() {
        QFETCH(QString, button);
        QFETCH(int, glyph);
        Rig r;
        auto* b = r.h->findChild<QToolButton*>(button);
        QVERIFY(b);
        const QIcon expected = b->style()->standardIcon(QStyle::StandardPixmap(glyph), nullptr, b);
        QVERIFY(!b->icon().isNull());
        QCOMPARE(b->icon().pixmap(16).toImage(), expected.pixmap(16).toImage());
        QCOMPARE(b->icon().pixmap(24).toImage(), expected.pixmap(24).toImage());
        QVERIFY(b->icon().pixmap(16).toImage() != r.h->bSearch->icon().pixmap(16).toImage());
    }

    // The time text rounds up to whole seconds while the slider counts whole seconds: the track
    // shows 3:06 with maximum 185, 61000 ms shows 1:01 at value 61, and 184999 ms rounds up to
    // 3:05.
    void playsTheCurrentRowAndStopsAtItsEnd() {
        Rig r;
        r.select(r.row("a.MP3"));
        r.h->bPlay->click();
        // The slider's level is sent before the file is opened, then play follows.
        QCOMPARE(r.device->log, (QStringList{"volume 1000", "open " + r.path("a.MP3"), "play"}));
        QCOMPARE(r.h->lTime->text(), QString("0:00/3:06"));
        QCOMPARE(r.h->tbPos->maximum(), 185);
        QVERIFY(r.showsPause());
        QVERIFY(r.h->PlayerTimer->isActive());
        QVERIFY(r.h->PlayerLoaded);
        QVERIFY(r.h->IsPlaying());

        r.tickAt(61000);
        QCOMPARE(r.h->lTime->text(), QString("1:01/3:06"));
        QCOMPARE(r.h->tbPos->value(), 61);
        r.tickAt(184999);
        QCOMPARE(r.h->lTime->text(), QString("3:05/3:06"));
        QVERIFY(r.h->PlayerTimer->isActive());
        // The first tick at 185 s or more is the end: stopped and rewound, the length kept.
        r.device->log.clear();
        // 185000 ms, the maximum times 1000, is the first position treated as the end.
        r.tickAt(185000);
        QCOMPARE(r.device->log, QStringList{"rewind"});
        QCOMPARE(r.h->lTime->text(), QString("0:00/3:06"));
        QCOMPARE(r.h->tbPos->value(), 0);
        QVERIFY(!r.h->PlayerTimer->isActive());
        QVERIFY(r.showsPlay());
        // Played where it lies: the next play starts from the beginning without opening again.
        QVERIFY(r.h->PlayerLoaded);
        r.device->log.clear();
        // The menu action reaches the same play as the button; no open is needed since the file is
        // still loaded.
        r.h->nPlay->trigger();
        QCOMPARE(r.device->log, QStringList{"play"});
        QVERIFY(r.showsPause());
    }

    // A playable extension, in any case, plays the file in place. Otherwise the type cell decides:
    // a playable type makes a copy named after the lower-cased type, while SWF, attribute letters
    // or an unplayable extension such as .mid play nothing.
    void whichRowsPlayAndFromWhere_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("copyExt"); // empty: played in place; "-": not played
        QTest::newRow("upper-case extension") << "a.MP3"
                                              << ""
                                              << "";
        QTest::newRow("midi") << "a.midi"
                              << ""
                              << "";
        QTest::newRow("mid is not playable") << "a.mid"
                                             << ""
                                             << "-";
        QTest::newRow("wma") << "b.wma"
                             << ""
                             << "";
        QTest::newRow("wav") << "c.wav"
                             << ""
                             << "";
        QTest::newRow("ogg") << "song.ogg"
                             << ""
                             << "";
        QTest::newRow("no extension, MP3 type") << "f_000123"
                                                << "MP3"
                                                << "mp3";
        QTest::newRow("other extension, MP3 type") << "video.tmp"
                                                   << "MP3"
                                                   << "mp3";
        QTest::newRow("type of today's caches") << "0123abcd_0"
                                                << "M4A"
                                                << "m4a";
        QTest::newRow("flash video, picture and sound") << "f_000124"
                                                        << "FLV"
                                                        << "flv";
        QTest::newRow("transport stream") << "index_3"
                                          << "TS"
                                          << "ts";
        QTest::newRow("flash movie is not played") << "f_000126"
                                                   << "SWF"
                                                   << "-";
        QTest::newRow("attribute letters") << "f_000125"
                                           << "R "
                                           << "-";
    }
    void whichRowsPlayAndFromWhere() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, copyExt);
        Rig r;
        r.select(r.row(name, type));
        r.h->bPlay->click();
        // A row that cannot be played opens nothing and shows no box.
        if (copyExt == "-") {
            QVERIFY(r.device->log.filter("open").isEmpty());
            QVERIFY(!r.h->PlayerLoaded);
            QVERIFY(r.showsPlay());
            QVERIFY(MessageBox::shown().isEmpty());
            return;
        }
        const QString played = copyExt.isEmpty() ? r.path(name) : r.copyName(copyExt);
        QCOMPARE(r.device->fileName, played);
        QVERIFY(r.h->IsPlaying());
        // PreviewCopyExt holds the type as written, so it is lower-cased to match copyExt.
        QCOMPARE(r.h->PreviewCopyExt.toLower(), copyExt);
        QCOMPARE(ReadAll(played), QByteArray("audio of ") + name.toUtf8());
        r.h->bStop->click();
        // Stop deletes a preview copy but never the file played in place.
        QCOMPARE(QFile::exists(played), copyExt.isEmpty());
        QVERIFY(r.h->PreviewCopyExt.isEmpty());
        // The copy was let go of before it was deleted; a file in place stays loaded.
        if (!copyExt.isEmpty()) QCOMPARE(r.device->fileExistedAtClose, QList<bool>{true});
        QCOMPARE(r.h->PlayerLoaded, copyExt.isEmpty());
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // A row whose file is missing and an empty selection are both ignored silently.
    void aRowWithoutAFileOrNoRowPlaysNothing() {
        Rig r;
        r.row("gone.mp3", {}, false);
        r.select(0);
        r.h->bPlay->click();
        r.select(-1);
        r.h->bPlay->click();
        QVERIFY(r.device->log.filter("open").isEmpty());
        QVERIFY(MessageBox::shown().isEmpty());
        QVERIFY(r.showsPlay());
    }

    // The device's open error becomes a box titled Trovegleaner; the player stays unloaded, its
    // timer off and its text at 0:00/0:00.
    void aFileTheDeviceCannotOpenGivesTheErrorBox() {
        Rig r;
        r.select(r.row("bad.mp3"));
        r.device->openErrors.insert(r.path("bad.mp3"), "Could not determine type of stream.");
        r.h->bPlay->click();
        QCOMPARE(ShownBoxes(), QStringList{"Could not determine type of stream.|Trovegleaner"});
        QVERIFY(!r.h->PlayerLoaded);
        QVERIFY(!r.h->PlayerTimer->isActive());
        QVERIFY(r.showsPlay());
        QCOMPARE(r.h->lTime->text(), QString("0:00/0:00"));
    }

    // With stop-on-switch off, a.mp3 keeps playing after row 1 is selected. The failed open of
    // bad.mp3 then also ends a.mp3's playback and timer.
    void aFailedOpenAfterAnotherFileEndsItsDisplayedPlayback() {
        Rig r;
        r.row("a.mp3");
        r.row("bad.mp3");
        r.device->openErrors.insert(r.path("bad.mp3"), "Internal data stream error.");
        r.h->optDblClick->setChecked(true);
        r.select(0);
        r.player->lwFilesDblClick();
        QVERIFY(r.h->IsPlaying());
        r.select(1); // the option to stop on switching is off: a.mp3 goes on
        QVERIFY(r.h->IsPlaying());
        r.player->lwFilesDblClick();
        QCOMPARE(ShownBoxes(), QStringList{"Internal data stream error.|Trovegleaner"});
        QVERIFY(!r.h->IsPlaying());
        QVERIFY(!r.h->PlayerTimer->isActive());
        QVERIFY(r.showsPlay());
    }

    // The pause button with nothing loaded only swaps the buttons back; the device is made later,
    // by the first play.
    void pauseResumeAndStop() {
        Rig r;
        r.select(r.row("a.mp3"));
        r.h->bPause->show(); // the pause button with nothing playing only changes the buttons
        r.h->bPlay->hide();
        r.h->bPause->click();
        QVERIFY(r.showsPlay());
        QCOMPARE(r.device->devicesMade, 0);

        r.h->bPlay->click();
        r.tickAt(30000);
        r.device->log.clear();
        r.h->bPause->click();
        QCOMPARE(r.device->log, QStringList{"pause"});
        QVERIFY(r.showsPlay());
        QVERIFY(!r.h->PlayerTimer->isActive());
        QVERIFY(!r.h->IsPlaying());
        r.h->bPlay->click();
        QCOMPARE(r.device->log, (QStringList{"pause", "resume"}));
        QVERIFY(r.showsPause());
        QVERIFY(r.h->PlayerTimer->isActive());
        r.h->bStop->click();
        QCOMPARE(r.device->log.last(), QString("rewind"));
        QCOMPARE(r.h->lTime->text(), QString("0:00/3:06"));
        QVERIFY(!r.h->PlayerTimer->isActive());
        // A stop of a stopped player does nothing more.
        r.device->log.clear();
        r.h->bStop->click();
        // A second stop may send at most one more command but never plays.
        QVERIFY(r.device->log.size() <= 1 && !r.device->log.contains("play"));
    }

    // While the device cannot report a length, the maximum stays 0 and the text shows 0:00, yet
    // ticks do not end playback. Once the 3004 ms length arrives, the text shows 0:04 (rounded up)
    // and the maximum 3, and reaching 3004 ms ends the track.
    void aLengthLearnedWhilePlayingReachesTheSliderAndTheText() {
        Rig r;
        r.select(r.row("noheader.mp3"));
        r.device->defaultLength = 3004;
        r.device->lengthUnknownReads = 2;
        r.h->bPlay->click();
        QCOMPARE(r.h->lTime->text(), QString("0:00/0:00"));
        QCOMPARE(r.h->tbPos->maximum(), 0);
        // Not yet known: the zero maximum is no end.
        r.tickAt(400);
        QVERIFY(r.h->IsPlaying());
        QCOMPARE(r.h->lTime->text(), QString("0:01/0:00"));
        r.tickAt(900);
        QCOMPARE(r.h->lTime->text(), QString("0:01/0:04"));
        QCOMPARE(r.h->tbPos->maximum(), 3);
        QCOMPARE(r.h->PlayerLengthText, QString("0:04"));
        r.tickAt(3004);
        QVERIFY(!r.h->IsPlaying());
        QCOMPARE(r.h->lTime->text(), QString("0:00/0:04"));
    }

    // 600 ms shows as 0:01 but gives maximum 0. The refresh inside the play leaves it running,
    // while the first tick, already at 500 ms, ends it.
    void aTrackShorterThanASecondStopsAtTheFirstTick() {
        Rig r;
        r.select(r.row("blip.wav"));
        r.device->defaultLength = 600;
        r.h->bPlay->click();
        QCOMPARE(r.h->tbPos->maximum(), 0);
        QVERIFY(r.h->IsPlaying()); // the refresh inside the play does not stop it
        r.device->log.clear();
        r.tickAt(500);
        QCOMPARE(r.device->log, QStringList{"rewind"});
        QVERIFY(!r.h->PlayerTimer->isActive());
        QCOMPARE(r.h->lTime->text(), QString("0:00/0:01"));
    }

    // The groove here starts at x=20 and is 289 pixels wide. Idle, x=309 is its far end and gives
    // the idle maximum 10; loaded, x=164 gives 144/289 of 185, about 92, and x=92 gives 72/289 of
    // 185, about 46.
    void seekingWaitsForTheNextTick() {
        Rig r;
        r.select(r.row("a.mp3"));
        // Nothing loaded: the thumb moves, nothing else happens.
        QTest::mouseClick(r.h->tbPos, Qt::LeftButton, {}, QPoint(309, 12));
        QCOMPARE(r.h->tbPos->value(), 10);
        QVERIFY(!r.h->SeekPending);

        r.h->bPlay->click();
        r.tickAt(10000);
        r.device->log.clear();
        // A press with any button jumps to the pointer; a drag pauses once and asks again.
        QTest::mousePress(r.h->tbPos, Qt::RightButton, {}, QPoint(20 + 289 / 2, 12));
        QCOMPARE(r.h->tbPos->value(), 92);
        QTest::mouseRelease(r.h->tbPos, Qt::RightButton, {}, QPoint(20 + 289 / 2, 12));
        MoveOver(r.h->tbPos, QPoint(20, 12), Qt::RightButton); // no left button held: nothing
        QCOMPARE(r.h->tbPos->value(), 92);
        // A drag pauses the device once and marks a pending seek. The next tick seeks, plays and
        // only then moves the label.
        MoveOver(r.h->tbPos, QPoint(20 + 289 / 4, 12), Qt::LeftButton); // a drag follows the pointer
        QCOMPARE(r.h->tbPos->value(), 46);
        QCOMPARE(r.device->log, QStringList{"pause"});
        QVERIFY(r.h->SeekPending);
        QCOMPARE(r.h->lTime->text(), QString("0:10/3:06")); // the label waits for the seek
        r.tickAt(10000);
        QCOMPARE(r.device->log, (QStringList{"pause", "seek 46000", "play"}));
        QVERIFY(!r.h->SeekPending);
        QCOMPARE(r.h->lTime->text(), QString("0:46/3:06"));

        // While paused the request waits for the next play; its first tick seeks.
        r.h->bPause->click();
        r.device->log.clear();
        QTest::mouseClick(r.h->tbPos, Qt::LeftButton, {}, QPoint(20, 12));
        QCOMPARE(r.h->tbPos->value(), 0);
        QVERIFY(r.device->log.isEmpty());
        QVERIFY(!r.h->PlayerTimer->isActive());
        r.h->bPlay->click();
        // The timer slot is run by hand because this play starts the timer without a real tick
        // arriving.
        r.player->PlayerTimerTimer();
        QCOMPARE(r.device->log, (QStringList{"resume", "seek 0", "play"}));

        // The far end of the slider is the end of the track: that tick stops and rewinds.
        r.device->log.clear();
        // x=400 lies past the groove's end and clamps to the maximum 185.
        QTest::mouseClick(r.h->tbPos, Qt::LeftButton, {}, QPoint(400, 12));
        QCOMPARE(r.h->tbPos->value(), 185);
        r.player->PlayerTimerTimer();
        // Seeking to 185000 reaches the end within the same tick, so rewind follows the play.
        QCOMPARE(r.device->log, (QStringList{"pause", "seek 185000", "play", "rewind"}));
        QVERIFY(!r.h->PlayerTimer->isActive());
    }

    // The volume channel starts at x=20 and is 54 pixels wide on a 0..1000 scale: x=47 gives 27/54
    // = 500, and x=21 gives about 19, which the hint shows as 1%. Points outside the channel clamp
    // to 0 or 1000.
    void volumeSliderFollowsThePointer_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("volume");
        QTest::addColumn<QString>("hint");
        QTest::newRow("middle") << 47 << 500 << "Громкость 50% (клавиши +/-) ";
        QTest::newRow("one pixel in") << 21 << 19 << "Громкость 1% (клавиши +/-) ";
        QTest::newRow("right end") << 74 << 1000 << "Громкость 100% (клавиши +/-) ";
        QTest::newRow("past the right end") << 90 << 1000 << "Громкость 100% (клавиши +/-) ";
        QTest::newRow("left of the channel") << 3 << 0 << "Громкость 0% (клавиши +/-) ";
    }
    void volumeSliderFollowsThePointer() {
        QFETCH(int, x);
        QFETCH(int, volume);
        Rig r;
        r.select(r.row("a.mp3"));
        // The right button also jumps to the pointer, and no device is made for it.
        QTest::mouseClick(r.h->tbVolume, Qt::RightButton, {}, QPoint(x, 12));
        QCOMPARE(r.h->tbVolume->value(), volume);
        QTEST(r.h->tbVolume->toolTip(), "hint");
        QCOMPARE(r.device->devicesMade, 0); // the volume alone starts no media framework
        // The first play makes the device at the slider's level; hovering sends the level again.
        r.h->bPlay->click();
        QCOMPARE(r.device->log.first(), QString("volume %1").arg(volume));
        r.device->log.clear();
        // A hover with no button keeps the value but sends the level to the device again.
        MoveOver(r.h->tbVolume, QPoint(60, 12), Qt::NoButton);
        QCOMPARE(r.h->tbVolume->value(), volume);
        QCOMPARE(r.device->log, QStringList{QString("volume %1").arg(volume)});
    }

    // optDblClickRunApp alone does nothing while optDblClick is off: no device and no launch. The
    // later checks show that optDblClickRunApp is enabled with optDblClick and optAutoContinue
    // only with optAutoStop.
    void doubleClickWithTheOptionOffDoesNothing() {
        Rig r;
        r.select(r.row("a.mp3"));
        r.h->optDblClickRunApp->setChecked(true);
        r.h->show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.h.form()));
        const QRect place = r.h->lwFiles->visualItemRect(r.h->lwFiles->topLevelItem(0));
        QTest::mouseDClick(r.h->lwFiles->viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(r.device->devicesMade, 0);
        QVERIFY(r.records->isEmpty());
        // Switched on: the same double-click plays, and keeps the page the user is on.
        r.h->optDblClick->setChecked(true);
        QVERIFY(r.h->optDblClickRunApp->isEnabled());
        r.h->optAutoStop->setChecked(true);
        QVERIFY(r.h->optAutoContinue->isEnabled());
        r.h->optAutoStop->setChecked(false);
        QVERIFY(!r.h->optAutoContinue->isEnabled());
        r.h->PageCon->setCurrentWidget(r.h->tsCopy);
        QTest::mouseDClick(r.h->lwFiles->viewport(), Qt::LeftButton, {}, place.center());
        QVERIFY(r.h->IsPlaying());
        QCOMPARE(r.h->PageCon->currentWidget(), r.h->tsCopy);
    }

    // The second double-click on the same row pauses a file played in place. A preview copy is
    // closed, opened again and played from the start, unless auto-stop is on, in which case it
    // pauses.
    void doubleClickTogglesOrRestarts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("autoStop");
        QTest::addColumn<QStringList>("secondClick");
        QTest::newRow("in place: pause") << "a.mp3"
                                         << "" << false << QStringList{"pause"};
        QTest::newRow("preview copy: again from the start")
            << "f_1"
            << "MP3" << false << QStringList{"close", "open COPY", "play"};
        QTest::newRow("auto-stop: the copy pauses") << "f_1"
                                                    << "MP3" << true << QStringList{"pause"};
    }
    void doubleClickTogglesOrRestarts() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, autoStop);
        QFETCH(QStringList, secondClick);
        Rig r;
        r.select(r.row(name, type));
        r.h->optDblClick->setChecked(true);
        r.h->optAutoStop->setChecked(autoStop);
        r.player->lwFilesDblClick();
        QVERIFY(r.h->IsPlaying());
        r.device->log.clear();
        r.player->lwFilesDblClick();
        // replaceInStrings puts the preview copy's path into the expected log.
        secondClick.replaceInStrings("COPY", r.copyName("mp3"));
        QCOMPARE(r.device->log, secondClick);
    }

    // An SWF cannot be played, so with run-app on it opens through the system's association, with
    // an empty program in the record, and leaves the chosen program as it was. The device playing
    // a.mp3 only gets "stop", while the timer and the pause button stay.
    void doubleClickOpensWhatCannotBePlayed() {
        Rig r;
        r.row("a.mp3");
        r.row("movie.swf");
        r.h->optDblClick->setChecked(true);
        r.h->optDblClickRunApp->setChecked(true);
        r.h->cbPrograms->addItem("/usr/bin/someplayer");
        r.h->cbPrograms->setCurrentIndex(1);
        r.select(0);
        r.player->lwFilesDblClick();
        r.device->log.clear();
        r.select(1);
        r.player->lwFilesDblClick();
        // The associated application, not the chosen one; the device only halts.
        QCOMPARE(*r.records,
                 (QList<LaunchRecord>{{LaunchRecord::Open, {}, FileNameCodec::encode(r.path("movie.swf"))}}));
        QCOMPARE(r.h->cbPrograms->currentIndex(), 1);
        QCOMPARE(r.h->cbPrograms->currentText(), QString("/usr/bin/someplayer"));
        QCOMPARE(r.device->log, QStringList{"stop"});
        QVERIFY(r.h->PlayerTimer->isActive());
        QVERIFY(r.showsPause());

        // No row at all: the open command reports it.
        r.select(-1);
        // Queues the answer for the box that the open command shows with no row selected.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        r.player->lwFilesDblClick();
        QCOMPARE(ShownBoxes(), QStringList{"Вы ничего не выбрали!|Ошибка!"});
    }

    // autoStop stops playback on switching rows and autoContinue then plays the new row; with
    // neither, a.mp3 goes on.
    void switchingRowsHandsPlaybackOver_data() {
        QTest::addColumn<bool>("autoStop");
        QTest::addColumn<bool>("autoContinue");
        QTest::addColumn<QString>("playing"); // the file playing after the step, or empty
        QTest::newRow("stop and continue") << true << true << "b.mp3";
        QTest::newRow("stop") << true << false << "";
        QTest::newRow("neither") << false << false << "a.mp3";
    }
    void switchingRowsHandsPlaybackOver() {
        QFETCH(bool, autoStop);
        QFETCH(bool, autoContinue);
        QFETCH(QString, playing);
        Rig r;
        r.row("a.mp3");
        r.row("b.mp3");
        r.h->optAutoStop->setChecked(autoStop);
        r.h->optAutoContinue->setChecked(autoContinue);
        r.select(0);
        r.h->bPlay->click();
        r.h->PageCon->setCurrentWidget(r.h->tsSearch);
        // bNext moves to the next row without changing the shown page.
        r.h->bNext->click();
        QCOMPARE(r.h->PageCon->currentWidget(), r.h->tsSearch);
        QCOMPARE(r.h->IsPlaying(), !playing.isEmpty());
        if (!playing.isEmpty()) QCOMPARE(r.device->fileName, r.path(playing));
        QCOMPARE(r.h->PlayerLoaded, !playing.isEmpty());
        QCOMPARE(r.showsPause(), !playing.isEmpty());
    }

    // Erasing the playing file closes the device while the file still exists and then deletes it.
    // The length text stays, the position goes to zero.
    void deletingThePlayingFileLetsGoOfItFirst() {
        Rig r;
        r.row("a.mp3");
        r.select(0);
        r.h->bPlay->click();
        r.tickAt(5000);
        r.h->optEnableEraseOption->setChecked(true);
        r.h->optCopyMsg->setChecked(false);
        // Answers Ok to the box the erase shows.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        r.h->bErase->click();
        QVERIFY(!QFile::exists(r.path("a.mp3")));
        QCOMPARE(r.device->fileExistedAtClose, QList<bool>{true});
        QVERIFY(!r.device->open);
        QVERIFY(!r.h->PlayerLoaded);
        QVERIFY(!r.h->PlayerTimer->isActive());
        QVERIFY(r.showsPlay());
        QCOMPARE(r.h->lTime->text(), QString("0:00/3:06"));
    }

    void openingOverThePlayingPreviewCopyLetsGoOfItFirst() {
        Rig r;
        r.h->lwFiles->headerItem()->setText(5, QStringLiteral("Тип"));
        r.select(r.row("f_1", "MP3"));
        r.h->bPlay->click();
        QCOMPARE(r.device->fileName, r.copyName("mp3"));
        // Opening the row in an application closes the device first. The preview copy stays on
        // disk for that application.
        r.h->bOpen->click();
        QCOMPARE(r.device->fileExistedAtClose, QList<bool>{true});
        QVERIFY(!r.h->IsPlaying());
        QVERIFY(r.showsPlay());
        QCOMPARE(r.records->size(), 1);
        QVERIFY(QFile::exists(r.copyName("mp3"))); // the opened copy stays for the application
    }

    // Closing the window sends one stop, and a second close sends nothing.
    void closingTheWindowHaltsPlayback() {
        Rig r;
        r.select(r.row("a.mp3"));
        r.h->show();
        r.h->bPlay->click();
        r.device->log.clear();
        r.h->close();
        QCOMPARE(r.device->log, QStringList{"stop"});
        QVERIFY(!r.h->IsPlaying());
        r.device->log.clear();
        r.h->close(); // nothing plays any more
        QVERIFY(r.device->log.isEmpty());
    }
};

QTEST_MAIN(PlayerTest)
#include "tst_player.moc"
