// The duration and site columns after the six designed ones: their texts, their order by value, the
// header's menu that shows and hides columns, and the settings that keep the columns over a restart.
#include "FormHarness.h"
#include "TestTree.h"
#include "UnexpectedBoxCloser.h"
#include "analysis/EntryProbe.h"
#include "core/ResultRow.h"
#include "core/HeaderMenu.h"
#include "search/ResultList.h"
#include "search/RowFacts.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

Q_DECLARE_METATYPE(ContentAnalysis)

namespace {
constexpr int kDuration = ResultRow::ColumnOf(ResultRow::Duration);
constexpr int kSite = ResultRow::ColumnOf(ResultRow::Site);
constexpr int kPath = ResultRow::ColumnOf(ResultRow::Folder);

ContentAnalysis Analysis(std::optional<double> seconds, const QString& site, bool video = false,
                         int width = 0, int height = 0, const QString& codec = {}) {
    ContentAnalysis analysis;
    analysis.facts.durationSeconds = seconds;
    analysis.facts.hasVideo = video;
    analysis.facts.width = width;
    analysis.facts.height = height;
    analysis.facts.videoCodec = codec;
    analysis.site = site;
    return analysis;
}

QTreeWidgetItem* RowWith(const QString& name, const ContentAnalysis& analysis) {
    QTreeWidgetItem* row = ResultRow::Make(name, {{}, {}, {}, QStringLiteral("1 kb"), QStringLiteral("MP4")});
    ShowMediaFacts(row, analysis);
    return row;
}

QMenu* HeaderPopup(FormHarness& h) {
    QHeaderView* header = h->lwFiles->header();
    emit header->customContextMenuRequested(QPoint(5, 5));
    auto* menu = h->lwFiles->findChild<QMenu*>(QStringLiteral("lwFilesHeaderPopup"));
    if (menu) menu->hide();
    return menu;
}

QAction* ColumnItem(QMenu* menu, int column) {
    return menu->findChild<QAction*>(QStringLiteral("miColumn%1").arg(column));
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class MediaColumnsTest : public QObject {
    Q_OBJECT
private slots:
    // The two columns come after the six designed ones, which keep their captions and widths.
    void columnsAfterTheDesignedOnes() {
        FormHarness h;
        const QStringList captions{"Имя",    "Новое имя", "Путь",         "Дата",
                                   "Размер", "Атрибуты",  "Длительность", "Сайт"};
        QCOMPARE(h->lwFiles->columnCount(), captions.size());
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(h->lwFiles->headerItem()->text(i), captions[i]);
            QVERIFY(!h->lwFiles->isColumnHidden(i));
        }
        QCOMPARE(kDuration, 6);
        QCOMPARE(kSite, 7);
    }

    void cellsFromTheAnalysis_data() {
        QTest::addColumn<ContentAnalysis>("analysis");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("video");
        QTest::newRow("video with size and codec")
            << Analysis(187.4, "example.com", true, 1280, 720, "VP9") << "3:07" << QString("1280 × 720, VP9")
            << "example.com" << true;
        QTest::newRow("hours") << Analysis(3735, "b.example") << "1:02:15" << QString() << "b.example"
                               << false;
        QTest::newRow("video, size only") << Analysis(5, {}, true, 640, 360) << "0:05"
                                          << "640 × 360"
                                          << "" << true;
        QTest::newRow("video, codec only") << Analysis(5, {}, true, 0, 0, "H.264") << "0:05"
                                           << "H.264"
                                           << "" << true;
        QTest::newRow("unknown duration") << Analysis(std::nullopt, "c.example", true) << ""
                                          << ""
                                          << "c.example" << true;
        QTest::newRow("no file of a cache") << Analysis(61, {}) << "1:01"
                                            << ""
                                            << "" << false;
    }
    void cellsFromTheAnalysis() {
        QFETCH(ContentAnalysis, analysis);
        std::unique_ptr<QTreeWidgetItem> row(RowWith(QStringLiteral("x"), analysis));
        QTEST(row->text(kDuration), "duration");
        QTEST(row->toolTip(kDuration), "picture");
        QTEST(row->text(kSite), "site");
        QTEST(row->data(ResultRow::kCaption, ResultRow::kVideoRole).toBool(), "video");
        // Analysed again as audio (the file changed), the row is no video any more.
        ShowMediaFacts(row.get(), Analysis(1, {}));
        QVERIFY(!row->data(ResultRow::kCaption, ResultRow::kVideoRole).toBool());
        QVERIFY(row->toolTip(kDuration).isEmpty());
    }

    // An analysing search fills the cells from the real files: the originals a browser fetched (no cache
    // entries: no site) and the Chromium cache that holds them (the page's site).
    void filledByTheAnalysingSearch() {
        TestTree tree;
        const QString data = QStringLiteral(TROVEGLEANER_TEST_DATA "/cache/");
        for (const QString& name : {"clip.mp4", "movie.webm", "tone.ogg"})
            QVERIFY(QFile::copy(data + "originals/" + name, tree.root() + name));
        tree.folder(QStringLiteral("chromium"));
        QFile::copy(data + "chromium/Cache_Data/2638cf3c2ee8df5e_0",
                    tree.root() + "chromium/2638cf3c2ee8df5e_0");
        FormHarness h;
        UnexpectedBoxCloser closer;
        h.setPath(tree.root());
        h->cbSubDirs->setChecked(true);
        h->cbAutoAnalyze->setChecked(true);
        h.search();
        const auto row = [&h](const QString& name) -> QTreeWidgetItem* {
            const int at = int(h.captions().indexOf(name));
            return at < 0 ? nullptr : h->lwFiles->topLevelItem(at);
        };
        QTreeWidgetItem* clip = row(QStringLiteral("clip.mp4"));
        QTreeWidgetItem* movie = row(QStringLiteral("movie.webm"));
        QTreeWidgetItem* tone = row(QStringLiteral("tone.ogg"));
        QVERIFY(clip && movie && tone);
        QCOMPARE(clip->text(kDuration), QStringLiteral("0:01"));
        QCOMPARE(movie->text(kDuration), QStringLiteral("0:01"));
        QVERIFY(!tone->text(kDuration).isEmpty());
        QVERIFY(clip->toolTip(kDuration).startsWith(QStringLiteral("160 × 120")));
        QVERIFY(movie->toolTip(kDuration).startsWith(QStringLiteral("160 × 120")));
        QVERIFY(tone->toolTip(kDuration).isEmpty());
        QVERIFY(clip->data(0, ResultRow::kVideoRole).toBool() &&
                !tone->data(0, ResultRow::kVideoRole).toBool());
        for (QTreeWidgetItem* plain : {clip, movie, tone})
            QVERIFY(plain->text(kSite).isEmpty());
        // The cache entry of the same clip is one row with the file (identical media) or a row of its own
        // with the page's site.
        if (QTreeWidgetItem* entry = row(QStringLiteral("2638cf3c2ee8df5e_0")))
            QVERIFY(entry->text(kSite).contains(QStringLiteral("127.0.0.1")));
    }

    // By value: "1:05" before "1:02:15" before "10:00" (their texts would sort otherwise); an unknown
    // duration first; the order turns on a second click.
    void durationSortsByValue() {
        FormHarness h;
        h->lwFiles->addTopLevelItem(RowWith("ten minutes", Analysis(600, "a")));
        h->lwFiles->addTopLevelItem(RowWith("hour", Analysis(3735, "b")));
        h->lwFiles->addTopLevelItem(RowWith("unknown", Analysis(std::nullopt, "c")));
        h->lwFiles->addTopLevelItem(RowWith("minute", Analysis(65, "d")));
        h->lwFiles->addTopLevelItem(RowWith("seconds", Analysis(9.6, "e")));
        h->resultList().lwFilesColumnClick(kDuration);
        QCOMPARE(h.captions(), (QStringList{"unknown", "seconds", "minute", "ten minutes", "hour"}));
        h->resultList().lwFilesColumnClick(kDuration);
        QCOMPARE(h.captions(), (QStringList{"hour", "ten minutes", "minute", "seconds", "unknown"}));
        // The site sorts as text.
        h->resultList().lwFilesColumnClick(kSite);
        QCOMPARE(h.column(kSite), (QStringList{"a", "b", "c", "d", "e"}));
    }

    // The header's menu hides and shows columns; the name column always stays; a column shown again has
    // its width back.
    void headerMenuHidesAndShows() {
        FormHarness h;
        QMenu* menu = HeaderPopup(h);
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 8);
        QCOMPARE(ColumnItem(menu, kSite)->text(), QStringLiteral("Сайт"));
        QVERIFY(!ColumnItem(menu, 0)->isEnabled());
        for (int i = 0; i < 8; ++i)
            QVERIFY(ColumnItem(menu, i)->isChecked());

        h->lwFiles->setColumnWidth(kSite, 155);
        ColumnItem(menu, kSite)->trigger();
        ColumnItem(menu, kPath)->trigger();
        QVERIFY(h->lwFiles->isColumnHidden(kSite) && h->lwFiles->isColumnHidden(kPath));
        QCOMPARE(ListColumns::WidthOf(h->lwFiles, kSite), 155);
        menu = HeaderPopup(h);
        QVERIFY(!ColumnItem(menu, kSite)->isChecked() && ColumnItem(menu, kDuration)->isChecked());

        ColumnItem(menu, kSite)->trigger();
        QVERIFY(!h->lwFiles->isColumnHidden(kSite));
        QCOMPARE(h->lwFiles->columnWidth(kSite), 155);
        // The last designed column's caption follows the header ("Тип" after an analysis).
        h->lwFiles->headerItem()->setText(5, QStringLiteral("Тип"));
        QCOMPARE(ColumnItem(HeaderPopup(h), 5)->text(), QStringLiteral("Тип"));
    }

    // Widths and visibility are written to the settings file and read at the next start.
    void keptOverARestart() {
        auto h = std::make_unique<FormHarness>();
        h->form().lwFiles->setColumnWidth(kDuration, 91);
        h->form().lwFiles->setColumnWidth(kSite, 144);
        h->form().lwFiles->setColumnWidth(kPath, 222);
        QMenu* menu = HeaderPopup(*h);
        ColumnItem(menu, kSite)->trigger();
        ColumnItem(menu, kPath)->trigger();
        const QString file = h->settingsFile();
        h->destroyForm();
        const QByteArray saved = ReadFile(file);
        QVERIFY(saved.contains("lwFiles.Columns[7].Width=144"));
        QVERIFY(saved.contains("lwFiles.Columns[7].Visible=0"));

        FormHarness again(saved);
        QTreeWidget* list = again->lwFiles;
        QVERIFY(list->isColumnHidden(kSite) && list->isColumnHidden(kPath));
        QVERIFY(!list->isColumnHidden(kDuration) && !list->isColumnHidden(0));
        QCOMPARE(list->columnWidth(kDuration), 91);
        QCOMPARE(ListColumns::WidthOf(list, kSite), 144);
        ColumnItem(HeaderPopup(again), kPath)->trigger();
        QCOMPARE(list->columnWidth(kPath), 222);
    }

    // A settings file of an earlier version (no keys for the new columns, none for visibility) shows every
    // column, the designed ones at their stored widths and the new ones at their own; a damaged file
    // cannot hide the name column or bring a column back at no width.
    void earlierSettingsFile() {
        FormHarness h("[Options]\nFirstStart=0\n[Position]\nlwFiles.Columns[0].Width=111\n"
                      "lwFiles.Columns[5].Width=66\n");
        QTreeWidget* list = h->lwFiles;
        for (int i = 0; i < 8; ++i)
            QVERIFY(!list->isColumnHidden(i));
        QCOMPARE(list->columnWidth(0), 111);
        QCOMPARE(list->columnWidth(5), 66);
        QCOMPARE(list->columnWidth(kDuration), 100);
        QCOMPARE(list->columnWidth(kSite), 120);

        FormHarness damaged("[Options]\nFirstStart=0\n[Position]\nlwFiles.Columns[0].Visible=0\n"
                            "lwFiles.Columns[6].Width=0\nlwFiles.Columns[6].Visible=0\n");
        QVERIFY(!damaged->lwFiles->isColumnHidden(0));
        QVERIFY(damaged->lwFiles->isColumnHidden(kDuration));
        ColumnItem(HeaderPopup(damaged), kDuration)->trigger();
        QCOMPARE(damaged->lwFiles->columnWidth(kDuration), 100);
    }
};

QTEST_MAIN(MediaColumnsTest)
#include "tst_media_columns.moc"
