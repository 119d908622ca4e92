// A medium the cache keeps only in part, in the window: the list shows it at a glance, the preview plays
// the part that is there, and a drag drops that part as "<name> (partial).<ext>". The drag's files are made
// only when a drop target asks for them, and a cancelled drag leaves nothing behind.
#include "CacheFixtures.h"
#include "FakeMediaDevice.h"
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "fileops/RowDrag.h"
#include "player/PreviewPlayer.h"
#include "search/TypeCellDelegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

namespace {
using CacheFixtures::Data;

QString AddressOf(const QTreeWidgetItem* row) {
    return QUrl(row->toolTip(ResultRow::kCaption).section(u'\n', 0, 0)).path();
}

// The window over the played Chromium cache, analysed: tone.wav is there in part (its first 2000 bytes,
// 75% of it), clip.mp4 whole.
class PlayedCache {
public:
    PlayedCache() {
        h.setPath(Data("chromium-played/Cache_Data/"));
        h->cbAutoAnalyze->setChecked(true);
        h->cbHideUnknown->setChecked(true);
        h.search();
    }
    QTreeWidgetItem* row(const QString& address) {
        for (int i = 0; i < h->lwFiles->topLevelItemCount(); ++i) {
            if (AddressOf(h->lwFiles->topLevelItem(i)) == address) return h->lwFiles->topLevelItem(i);
        }
        return nullptr;
    }
    void selectOnly(const QStringList& addresses) {
        h->lwFiles->clearSelection();
        for (const QString& address : addresses) {
            if (QTreeWidgetItem* r = row(address)) r->setSelected(true);
        }
    }
    QString shownType(const QString& address) {
        QTreeWidgetItem* r = row(address);
        const int column = ResultRow::ColumnOf(ResultRow::AttributesOrType);
        return TypeCellDelegate::ShownText(
            h->lwFiles->model()->index(h->lwFiles->indexOfTopLevelItem(r), column));
    }

    UnexpectedBoxCloser closer;
    FormHarness h;
};

// The temporary folders named after the program (a drag's, and the tests' own) in the temporary folder.
QStringList DragFolders(const QString& tmp) {
    return QDir(tmp).entryList({QStringLiteral("Trovegleaner-*")}, QDir::AllEntries | QDir::Hidden);
}

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

class PartialMediaTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The drag's folders go to a temporary folder of this test's own, so that what is left is seen.
        QVERIFY(tmp_.isValid());
        qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
        QVERIFY(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
    }
    void init() { MessageBox::clearShown(); }

    // The type cell says how much is there; the cell's text stays the type the program reads.
    void theTypeCellShowsThePart() {
        PlayedCache c;
        QTreeWidgetItem* tone = c.row("/tone.wav");
        QVERIFY(tone);
        QCOMPARE(ResultRow::CellText(tone, ResultRow::AttributesOrType), QString("WAV"));
        QCOMPARE(c.shownType("/tone.wav"), QString("WAV · 75%"));
        QVERIFY(c.row("/clip.mp4"));
        QCOMPARE(c.shownType("/clip.mp4"), QString("MP4"));
        // The list draws the cell through the delegate.
        QVERIFY(dynamic_cast<TypeCellDelegate*>(
            c.h->lwFiles->itemDelegateForColumn(ResultRow::ColumnOf(ResultRow::AttributesOrType))));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // Enter on the row plays its start, up to the first gap, from a preview copy; no box.
    void thePreviewPlaysThePartThatIsThere() {
        PlayedCache c;
        auto device = std::make_shared<FakeDeviceState>();
        c.h->setPlayback(std::make_unique<PreviewPlayer>(
            c.h.form(), [device] { return std::make_unique<FakeMediaDevice>(device); }));
        c.h->optDblClick->setChecked(true);
        c.selectOnly({"/tone.wav"});
        c.h->lwFiles->setFocus();
        QTest::keyClick(c.h->lwFiles, Qt::Key_Return);
        QVERIFY2(MessageBox::shown().isEmpty(), qPrintable(MessageBox::shown().value(0).text));
        const QString copy = c.h->AppDataDir + "TG_temp.wav";
        QVERIFY(device->log.contains("open " + copy));
        QCOMPARE(device->mode, MediaDevice::Mode::Playing);
        QCOMPARE(ReadAll(copy), ReadAll(Data("originals/tone.wav")).left(2000));
        c.h->StopPlayback();
        QVERIFY(!QFile::exists(copy));
    }

    // Alone or with a whole medium, the part drops as "<name> (partial).<ext>" holding the bytes there are.
    void aDragDropsThePart_data() {
        QTest::addColumn<QStringList>("dragged");
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("alone") << QStringList{"/tone.wav"} << QStringList{"tone (partial).wav"};
        QTest::newRow("with a whole one")
            << QStringList{"/tone.wav", "/clip.mp4"} << QStringList{"clip.mp4", "tone (partial).wav"};
    }
    void aDragDropsThePart() {
        QFETCH(QStringList, dragged);
        QFETCH(QStringList, dropped);
        PlayedCache c;
        c.selectOnly(dragged);
        const QStringList before = DragFolders(tmp_.path()); // the test's own working folders
        const std::unique_ptr<QMimeData> data(c.h->rowDrag().MakeDragData());
        QVERIFY(data);
        QVERIFY(data->hasUrls());
        // Nothing is made before a drop target asks.
        QVERIFY(c.h->rowDrag().folder().isEmpty());
        QCOMPARE(DragFolders(tmp_.path()), before);
        const QList<QUrl> urls = data->urls();
        const QString folder = c.h->rowDrag().folder();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(FilesIn(folder), dropped);
        QCOMPARE(urls.size(), dropped.size());
        QCOMPARE(ReadAll(folder + "/tone (partial).wav"), ReadAll(Data("originals/tone.wav")).left(2000));
        // Asked again, the same files: nothing is copied twice.
        QCOMPARE(data->urls(), urls);
        QCOMPARE(FilesIn(folder), dropped);
        QVERIFY(MessageBox::shown().isEmpty());

        // The drag ends without a drop: its folder goes.
        c.h->rowDrag().DragEnded(Qt::IgnoreAction);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(DragFolders(tmp_.path()), before);
    }

    // A real drag out of the list, cancelled with Escape while it runs, leaves no file and no folder.
    void aCancelledDragLeavesNothing() {
        PlayedCache c;
        c.h->show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.h.form()));
        c.selectOnly({"/clip.mp4"});
        QTreeWidgetItem* clip = c.row("/clip.mp4");
        const QStringList before = DragFolders(tmp_.path()); // the test's own working folders
        const QPoint at = c.h->lwFiles->visualItemRect(clip).center();
        QWidget* viewport = c.h->lwFiles->viewport();
        bool ran = false;
        QTimer::singleShot(100, viewport, [&] {
            ran = true;
            // The drag's own event loop runs now: a drop target would ask for the data; Escape cancels.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : viewport,
                                    &escape);
        });
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(40, 0)),
                         viewport->mapToGlobal(QPointF(at + QPoint(40, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTRY_VERIFY(ran);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + QPoint(40, 0));
        QVERIFY(c.h->rowDrag().folder().isEmpty());
        QCOMPARE(DragFolders(tmp_.path()), before);
    }

private:
    QTemporaryDir tmp_;
    QTemporaryDir home_;
};

QTEST_MAIN(PartialMediaTest)
#include "tst_partial_media.moc"
