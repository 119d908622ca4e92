// The picture of videos: the preview's video area on real files (GStreamer plays them; a QVideoSink on the
// widget counts the frames), the area's place at the window's smallest size, the fake device's picture for
// the player's logic, and the frames in the names' tooltips with their bounded cache.
#include "FakeMediaDevice.h"
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "analysis/EntryProbe.h"
#include "core/ResultRow.h"
#include "player/PreviewPlayer.h"
#include "search/ResultList.h"
#include "search/RowFacts.h"
#include "thumbnail/FrameCache.h"
#include "thumbnail/FrameTooltip.h"
#include "thumbnail/Thumbnailer.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {
const QString kOriginals = QStringLiteral(TROVEGLEANER_TEST_DATA "/cache/originals/");

QByteArray Original(const QString& name) {
    QFile file(kOriginals + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A row for a file of the tree, analysed as a video (or not) the way a search's analysis marks it.
int AddRow(FormHarness& h, const QString& name, const QString& type = {}, bool video = false) {
    auto* row = ResultRow::Make(name, {{}, {}, {}, QStringLiteral("1 kb"), type});
    ContentAnalysis analysis;
    analysis.facts.hasVideo = video;
    analysis.facts.durationSeconds = 1.0;
    ShowMediaFacts(row, analysis);
    h->lwFiles->addTopLevelItem(row);
    return h->lwFiles->topLevelItemCount() - 1;
}

void Select(FormHarness& h, int row) {
    h->lwFiles->clearSelection();
    h->lwFiles->setCurrentItem(h->lwFiles->topLevelItem(row));
    h->lwFiles->topLevelItem(row)->setSelected(true);
}

// The window with the real player, the tree of files its rows point to.
class RealRig {
public:
    RealRig() {
        h->SearchRoot = tree.root();
        auto made = std::make_unique<PreviewPlayer>(h.form());
        player = made.get();
        h->setPlayback(std::move(made));
        video = player->video().widget();
        QObject::connect(video->videoSink(), &QVideoSink::videoFrameChanged, video,
                         [this](const QVideoFrame& frame) {
                             if (frame.isValid()) ++frames;
                         });
    }
    int row(const QString& name, const QString& original, const QString& type = {}) {
        tree.file(name, Original(original));
        return AddRow(h, name, type);
    }

    TestTree tree;
    FormHarness h;
    PreviewPlayer* player = nullptr;
    QVideoWidget* video = nullptr;
    int frames = 0;
    UnexpectedBoxCloser closer;
};

// A tooltip event on the name of a row, as the pointer resting there makes it.
bool HoverName(FormHarness& h, int row) {
    QTreeWidget* list = h->lwFiles;
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    const QPoint at = cell.center();
    QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    return QCoreApplication::sendEvent(list->viewport(), &event);
}
} // namespace

class VideoPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (QToolTip::isVisible()) QToolTip::hideText();
    }

    // MP4 and WebM files show their frames in the video area; an audio file keeps it hidden. The play
    // button, Enter on the list and the stop button all work as for audio.
    void realFilesShowTheirPicture() {
        RealRig r;
        r.h.form().resize(583, 398);
        r.h.form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&r.h.form()));
        QVERIFY(r.video->isHidden());
        QCOMPARE(r.video->objectName(), QStringLiteral("vwPreview"));

        const int mp4 = r.row(QStringLiteral("clip.mp4"), QStringLiteral("clip.mp4"));
        // A cache entry without an extension plays through a copy named after its type.
        const int webm =
            r.row(QStringLiteral("0a1b2c3d_0"), QStringLiteral("movie.webm"), QStringLiteral("WEBM"));
        const int audio = r.row(QStringLiteral("tone.ogg"), QStringLiteral("tone.ogg"));

        Select(r.h, mp4);
        r.h->bPlay->click();
        QVERIFY(r.player->IsPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(r.frames >= 3, 10000);
        QVERIFY(!r.video->isHidden());
        r.h->bStop->click();

        Select(r.h, audio);
        r.h->bPlay->click();
        QVERIFY(r.player->IsPlaying());
        QTRY_VERIFY(r.video->isHidden());
        r.h->bStop->click();

        r.frames = 0;
        r.h->optDblClick->setChecked(true);
        Select(r.h, webm);
        r.h->lwFiles->setFocus();
        QTest::keyClick(r.h->lwFiles, Qt::Key_Return);
        QVERIFY(r.player->IsPlaying());
        QCOMPARE(r.h->PreviewCopyExt, QStringLiteral("WEBM"));
        QTRY_VERIFY_WITH_TIMEOUT(r.frames >= 3, 10000);
        QVERIFY(!r.video->isHidden());
        QVERIFY(r.video->videoSink()->videoSize().width() == 160);
    }

    // At the window's smallest size the picture lies over the list's rows, clear of the pages above, the
    // header and the scroll bar; it follows the list when the window grows.
    void placeAtTheSmallestSize() {
        FormHarness h;
        auto state = std::make_shared<FakeDeviceState>();
        auto made = std::make_unique<PreviewPlayer>(
            h.form(), [state] { return std::make_unique<FakeMediaDevice>(state); });
        PreviewPlayer* player = made.get();
        h->setPlayback(std::move(made));
        TestTree tree;
        h->SearchRoot = tree.root();
        tree.file(QStringLiteral("v.webm"), "video");
        state->withVideo << tree.root() + QStringLiteral("v.webm");
        Select(h, AddRow(h, QStringLiteral("v.webm")));
        h.form().resize(583, 398);
        h.form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form()));
        h->bPlay->click();
        QVERIFY(player->IsPlaying());
        QWidget* video = h->findChild<QVideoWidget*>(QStringLiteral("vwPreview"));
        QVERIFY(video && video->isVisible());
        QCOMPARE(state->videoOutput, static_cast<QObject*>(video));
        for (const QSize size : {QSize(583, 398), QSize(1200, 800)}) {
            h.form().resize(size);
            QCoreApplication::processEvents();
            const QRect rows(h->lwFiles->viewport()->mapTo(h->centralWidget(), QPoint(0, 0)),
                             h->lwFiles->viewport()->size());
            QVERIFY2(rows.contains(video->geometry()),
                     qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
            QVERIFY(!video->geometry().intersects(h->PageCon->geometry()));
            QVERIFY(video->width() >= 112 && video->height() >= 63);
            QVERIFY(video->width() < rows.width() / 2);
        }
    }

    // The player's logic over the fake device: the picture shows for a medium with one, also when played
    // by a double-click, stays while paused, and goes when an audio file plays, on a stop, or when the file
    // is let go of.
    void pictureFollowsTheLoadedMedium() {
        FormHarness h;
        auto state = std::make_shared<FakeDeviceState>();
        auto made = std::make_unique<PreviewPlayer>(
            h.form(), [state] { return std::make_unique<FakeMediaDevice>(state); });
        PreviewPlayer* player = made.get();
        h->setPlayback(std::move(made));
        TestTree tree;
        h->SearchRoot = tree.root();
        tree.file(QStringLiteral("film.mp4"), "video");
        tree.file(QStringLiteral("song.mp3"), "audio");
        state->withVideo << tree.root() + QStringLiteral("film.mp4");
        const int film = AddRow(h, QStringLiteral("film.mp4"));
        const int song = AddRow(h, QStringLiteral("song.mp3"));
        h->optDblClick->setChecked(true);

        Select(h, film);
        player->lwFilesDblClick();
        QVERIFY(player->IsPlaying());
        QVERIFY(player->video().isShown());
        player->PausePlayback();
        QVERIFY(player->video().isShown()); // paused: the frame stays
        Select(h, song);
        player->lwFilesDblClick();
        QVERIFY(player->IsPlaying());
        QVERIFY(!player->video().isShown());
        Select(h, film);
        player->lwFilesDblClick();
        QVERIFY(player->video().isShown());
        // Stopped, the list's rows are free again.
        h->bStop->click();
        QVERIFY(!player->video().isShown());
        h->bPlay->click();
        QVERIFY(player->IsPlaying() && player->video().isShown());
        player->ReleaseFile(tree.root() + QStringLiteral("film.mp4"));
        QVERIFY(!player->video().isShown());
    }

    // Pictures used longest ago go first; the bytes never pass the budget; a picture larger than the whole
    // budget is not kept.
    void frameCacheStaysBounded() {
        const QImage picture(100, 50, QImage::Format_RGB32); // 20,000 bytes
        FrameCache cache(3 * picture.sizeInBytes());
        cache.insert("a", picture);
        cache.insert("b", picture);
        cache.insert("c", picture);
        QVERIFY(!cache.find("a").isNull()); // a is now the latest used
        cache.insert("d", picture);
        QVERIFY(!cache.contains("b"));
        QVERIFY(cache.contains("a") && cache.contains("c") && cache.contains("d"));
        QCOMPARE(cache.bytes(), 3 * picture.sizeInBytes());
        cache.insert("a", QImage(100, 100, QImage::Format_RGB32)); // replaced by a larger one
        QVERIFY(cache.bytes() <= cache.budget());
        QVERIFY(cache.contains("a") && !cache.contains("c"));
        cache.insert("huge", QImage(1000, 1000, QImage::Format_RGB32));
        QVERIFY(!cache.contains("huge") && cache.contains("a"));
        // A smaller budget drops the least recently used first.
        cache.setBudget(cache.bytes() - 1);
        QCOMPARE(cache.count(), 1);
        QVERIFY(cache.contains("a"));
        QVERIFY(cache.bytes() <= cache.budget());
    }

    // Hovering a video's name answers at once with the text it has; the frame comes in the background and
    // the tooltip shows it as soon as it is there, if the pointer stays. A cache entry's frame is taken from
    // a copy of its bytes. No more than two frames are made at a time, and the cache keeps its budget.
    void tooltipFrames() {
        FormHarness h;
        UnexpectedBoxCloser closer;
        TestTree tree;
        h->SearchRoot = tree.root();
        h.form().resize(800, 600);
        h.form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.form()));
        Thumbnailer& thumbs = h->resultList().frameTooltip().thumbnailer();

        tree.file(QStringLiteral("clip.mp4"), Original(QStringLiteral("clip.mp4")));
        tree.file(QStringLiteral("song.ogg"), Original(QStringLiteral("tone.ogg")));
        const int clip = AddRow(h, QStringLiteral("clip.mp4"), {}, true);
        const int song = AddRow(h, QStringLiteral("song.ogg"));
        h->lwFiles->topLevelItem(clip)->setToolTip(0, QStringLiteral("https://example.com/clip.mp4"));

        QElapsedTimer answer;
        answer.start();
        QVERIFY(HoverName(h, clip));
        QVERIFY(answer.elapsed() < 1000); // not the frame's time: the hover does not wait for it
        QVERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().contains(QStringLiteral("https://example.com/clip.mp4")));
        QVERIFY(!QToolTip::text().contains(QStringLiteral("<img")));
        QTRY_VERIFY_WITH_TIMEOUT(
            QToolTip::text().contains(QStringLiteral("<img src=\"data:image/png;base64,")), 15000);
        QVERIFY(QToolTip::text().contains(QStringLiteral("example.com/clip.mp4")));
        QCOMPARE(thumbs.cache().count(), 1);

        // An audio row gets no frame.
        QToolTip::hideText();
        HoverName(h, song);
        QCOMPARE(thumbs.running() + thumbs.waiting(), 0);

        // Many videos at once: at most two are made together, and every one comes.
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("%1_0").arg(i);
            const QString original = i % 2 ? QStringLiteral("movie.webm") : QStringLiteral("clip.mp4");
            // Distinct bytes, so that every file is a picture of its own.
            tree.file(name, Original(original) + QByteArray(i + 1, '\0'));
            names << name;
            HoverName(h, AddRow(h, name, {}, true));
        }
        QVERIFY(thumbs.running() <= Thumbnailer::kMaxRunning);
        QTRY_VERIFY_WITH_TIMEOUT(thumbs.running() + thumbs.waiting() == 0, 30000);
        QCOMPARE(thumbs.peakRunning(), Thumbnailer::kMaxRunning);
        QCOMPARE(thumbs.cache().count(), 6);
        for (const QString& name : names)
            QVERIFY(!thumbs.picture(tree.root() + name).isNull());

        // A small budget keeps only the latest.
        const qint64 one = thumbs.picture(tree.root() + names[0]).sizeInBytes();
        thumbs.cache().setBudget(2 * one);
        QVERIFY(thumbs.cache().bytes() <= 2 * one);
        QVERIFY(thumbs.cache().count() <= 2);
    }

    // A medium kept in a cache entry (a body behind the browser's header) gives its frame through a copy
    // of its bytes; a file that is no video gives none and is not tried again.
    void cacheEntryAndFailure() {
        FormHarness h;
        TestTree tree;
        Thumbnailer& thumbs = h->resultList().frameTooltip().thumbnailer();
        QStringList ready;
        thumbs.ready = [&ready](const QString& path) { ready << path; };
        QFile entryFile(
            QStringLiteral(TROVEGLEANER_TEST_DATA "/cache/chromium/Cache_Data/bd103eab1eae1813_0"));
        QVERIFY(entryFile.open(QIODevice::ReadOnly));
        const QString entry = tree.file(QStringLiteral("bd103eab1eae1813_0"), entryFile.readAll());
        QVERIFY(thumbs.picture(entry).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(ready.contains(entry), 15000);
        const QImage frame = thumbs.picture(entry);
        QCOMPARE(frame.size(), QSize(160, 120));
        QVERIFY(!thumbs.failed(entry));

        const QString broken = tree.file(QStringLiteral("broken.mp4"), QByteArray(4096, 'x'));
        QVERIFY(thumbs.picture(broken).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(ready.contains(broken), 15000);
        QVERIFY(thumbs.failed(broken));
        QVERIFY(thumbs.picture(broken).isNull());
        QCOMPARE(thumbs.running() + thumbs.waiting(), 0);
    }
};

QTEST_MAIN(VideoPreviewTest)
#include "tst_video_preview.moc"
