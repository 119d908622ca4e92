/*
 * Tests how the result list sorts, selects and clears rows, through a form driven by FormHarness.
 * Rows are either put straight into lwFiles with Fill, so that sizes and dates exist only as cell
 * texts, or found by a real search over a TestTree, so that each row also carries its byte count
 * and modification time. Header clicks arrive as real mouse clicks through ClickHeader or as
 * direct lwFilesColumnClick calls. The tests then read the rows back as texts and check
 * SortColumn, SortAscending, the header's sort indicator, the selection and the status text.
 */
#include "FormHarness.h"
#include "TestTree.h"
#include "base/RowText.h"
#include "core/ResultRow.h"
#include "search/ResultList.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {
// Fills the list directly with rows (caption, folder, date, size) in this order.
void Fill(TCacheFindForm& form, const QList<QStringList>& rows) {
    // Each row r gives caption r[0] in column 0, then an empty new name, folder r[1], date r[2],
    // size r[3] and an empty last column, so columns 2, 3 and 4 below mean folder, date and size.
    for (const QStringList& r : rows)
        form.lwFiles->addTopLevelItem(ResultRow::Make(r[0], {"", r[1], r[2], r[3], ""}));
}
// At midnight DateTimeText writes the date alone, so these cells carry no time of day.
QString Day(int year, int month, int day) {
    return DateTimeText(QDateTime(QDate(year, month, day), QTime(0, 0)));
}
// Rows made without their numbers, as texts only: sizes and dates are read from the cells.
const QList<QStringList> kRows = {
    {"b.mp3", "x/", Day(2010, 3, 12), "12 kb"},
    {"a.mp3", "", Day(2011, 5, 1), "100 kb"},
    {"c.flv", "x/y/", Day(2009, 1, 30), "9 kb"},
    {"a.mp3", "z/", Day(2008, 7, 15), "9 kb"},
};
// Reads each row back as caption|folder, e.g. "a.mp3|z/", so that the two a.mp3 rows can be told
// apart and their relative order checked.
QStringList Rows(TCacheFindForm& form) {
    QStringList out;
    for (int i = 0; i < form.lwFiles->topLevelItemCount(); ++i) {
        const auto* item = form.lwFiles->topLevelItem(i);
        out << item->text(0) + "|" + item->text(2);
    }
    return out;
}
// Clicks 5 pixels inside the section's left edge, halfway down, on the header's viewport, so that
// the header's own mouse handling runs as it would for a user.
void ClickHeader(TCacheFindForm& form, int column) {
    QHeaderView* header = form.lwFiles->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}
} // namespace

class ResultListTest : public QObject {
    Q_OBJECT
private slots:
    // Worked example for size: the texts are 12, 100, 9 and 9 kb; by number c.flv comes before
    // a.mp3|z/ (both 9, c.flv was earlier), then 12 and 100, where text order would put "100 kb"
    // first. Clicking the same column again reverses the direction, and a new column starts
    // ascending.
    void sortsByClickedColumn_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<bool>("ascending");
        QTest::newRow("name ascending, equal names keep order")
            << QList<int>{0} << QStringList{"a.mp3|", "a.mp3|z/", "b.mp3|x/", "c.flv|x/y/"} << 0 << true;
        QTest::newRow("name twice: descending")
            << QList<int>{0, 0} << QStringList{"c.flv|x/y/", "b.mp3|x/", "a.mp3|", "a.mp3|z/"} << 0 << false;
        QTest::newRow("size by number: 9 before 12 before 100")
            << QList<int>{4} << QStringList{"c.flv|x/y/", "a.mp3|z/", "b.mp3|x/", "a.mp3|"} << 4 << true;
        QTest::newRow("date by time after name")
            << QList<int>{0, 3} << QStringList{"a.mp3|z/", "c.flv|x/y/", "b.mp3|x/", "a.mp3|"} << 3 << true;
        QTest::newRow("date twice: newest first")
            << QList<int>{3, 3} << QStringList{"a.mp3|", "b.mp3|x/", "c.flv|x/y/", "a.mp3|z/"} << 3 << false;
        QTest::newRow("folder descending")
            << QList<int>{2, 2} << QStringList{"a.mp3|z/", "c.flv|x/y/", "b.mp3|x/", "a.mp3|"} << 2 << false;
    }
    void sortsByClickedColumn() {
        QFETCH(QList<int>, clicks);
        FormHarness h;
        // Shown so that the header has a size and section positions for ClickHeader to aim at.
        h->show();
        Fill(h.form(), kRows);
        for (int column : clicks)
            ClickHeader(h.form(), column);
        QTEST(Rows(h.form()), "expected");
        QTEST(h->SortColumn, "sortColumn");
        QTEST(h->SortAscending, "ascending");
        QFETCH(int, sortColumn);
        QFETCH(bool, ascending);
        // The header's indicator must show the same column and direction as SortColumn and
        // SortAscending.
        QVERIFY(h->lwFiles->header()->isSortIndicatorShown());
        QCOMPARE(h->lwFiles->header()->sortIndicatorSection(), sortColumn);
        QCOMPARE(h->lwFiles->header()->sortIndicatorOrder(),
                 ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }

    // Found files sort by their size in bytes and their modification time, not by the cells' texts;
    // equal values keep their order.
    void sortsFoundFilesBySizeAndTime_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("expected");
        // Worked example: c has 1025 bytes and d has 2048, both shown as "2 kb", yet c sorts first
        // by bytes, followed by a (16 kb), e (74 kb) and b (100 kb). Each list starts with a click
        // on column 0, so the rows begin in name order whatever order the search found them in.
        QTest::newRow("size ascending, bytes within one kb")
            << QList<int>{0, 4} << QStringList{"c", "d", "a", "e", "b"};
        QTest::newRow("size descending") << QList<int>{0, 4, 4} << QStringList{"b", "e", "a", "d", "c"};
        // c and d share a modification time, so c stays before d in both directions.
        QTest::newRow("date ascending, equal times keep their order")
            << QList<int>{0, 3} << QStringList{"e", "b", "c", "d", "a"};
        QTest::newRow("date descending: newest first")
            << QList<int>{0, 3, 3} << QStringList{"a", "c", "d", "b", "e"};
        QTest::newRow("name keeps text order") << QList<int>{4, 0} << QStringList{"a", "b", "c", "d", "e"};
    }
    void sortsFoundFilesBySizeAndTime() {
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, expected);
        TestTree tree;
        const struct {
            const char* name;
            qint64 size;
            QDateTime modified;
        } files[] = {
            {"a", 16 * 1024, QDateTime(QDate(2025, 4, 1), QTime(10, 0))},
            {"b", 100 * 1024, QDateTime(QDate(2024, 4, 1), QTime(10, 0))},
            {"c", 1025, QDateTime(QDate(2024, 4, 10), QTime(10, 0))},
            {"d", 2048, QDateTime(QDate(2024, 4, 10), QTime(10, 0))},
            {"e", 74 * 1024, QDateTime(QDate(2023, 12, 31), QTime(23, 0))},
        };
        for (const auto& f : files) {
            tree.sizedFile(f.name, f.size);
            tree.setModified(f.name, f.modified);
        }
        FormHarness h;
        h->show();
        // "*" lists every file in the tree, so all five rows are found, each with its bytes and
        // time.
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        QCOMPARE(h->lwFiles->topLevelItemCount(), 5);
        for (int column : clicks)
            ClickHeader(h.form(), column);
        QCOMPARE(h.captions(), expected);
        QVERIFY(h->lwFiles->header()->isSortIndicatorShown());
        // A new search lists the rows as found: the header no longer claims an order.
        h.search();
        QVERIFY(!h->lwFiles->header()->isSortIndicatorShown());
    }

    void rowsMovedUpLoseTheirSelection() {
        FormHarness h;
        Fill(h.form(), kRows);
        // Select b (slides down only) and a.mp3|z/ (moved up past b and c).
        h->lwFiles->topLevelItem(0)->setSelected(true);
        h->lwFiles->topLevelItem(3)->setSelected(true);
        // Only rows that moved up during the sort lose their selection, so b keeps it and a.mp3|z/
        // loses it.
        h->resultList().lwFilesColumnClick(0);
        QCOMPARE(h->RenameRow, 2); // reset, then the page follows the first selected row again
        QStringList selected;
        for (int i = 0; i < h->lwFiles->topLevelItemCount(); ++i)
            if (h->lwFiles->topLevelItem(i)->isSelected()) selected << Rows(h.form())[i];
        QCOMPARE(selected, QStringList{"b.mp3|x/"});
        QCOMPARE(h.status(), QString("Выделено 1 из 4 файлов"));
        // The full path shown is the folder cell followed by the caption of the one selected row.
        QCOMPARE(h->lFullPath->text(), QString("x/b.mp3"));

        // A sorted list moves nothing: every selection survives.
        h->miSelectAll->trigger();
        // Clearing SortColumn makes this click on column 0 count as a first, ascending click
        // rather than a second one that would reverse the already sorted list.
        h->SortColumn = -1;
        h->resultList().lwFilesColumnClick(0);
        QCOMPARE(int(h->lwFiles->selectedItems().size()), 4);
    }

    void shortListOnlyTogglesTheDirection() {
        FormHarness h;
        // With a single row nothing can be reordered: the clicks change only SortColumn and
        // SortAscending.
        Fill(h.form(), {kRows[0]});
        h->resultList().lwFilesColumnClick(1);
        h->resultList().lwFilesColumnClick(1);
        QCOMPARE(h->SortColumn, 1);
        QCOMPARE(h->SortAscending, false);
        QCOMPARE(h->lwFiles->topLevelItemCount(), 1);
    }

    void selectAllCountAndPopupItems() {
        FormHarness h;
        Fill(h.form(), kRows);
        // Actions that need a selected row: all eight start disabled with nothing selected and
        // follow the selection both ways.
        const QList<QAction*> followers{h->N1,    h->miClear, h->miCopy,    h->miOpen,
                                        h->nPlay, h->miErase, h->miUseDate, h->miTypeAnalyze};
        for (QAction* a : followers)
            QVERIFY(!a->isEnabled());
        h->miSelectAll->trigger();
        QCOMPARE(h.status(), QString("Выделено 4 из 4 файлов"));
        for (QAction* a : followers) // a hidden item (deletion switched off) counts as disabled in Qt
            QVERIFY2(a->isEnabled() || !a->isVisible(), qPrintable(a->objectName()));
        h->lwFiles->clearSelection();
        QCOMPARE(h.status(), QString("Выделено 0 из 4 файлов"));
        for (QAction* a : followers)
            QVERIFY(!a->isEnabled());
        // These three stay enabled whatever the selection.
        for (QAction* a : {h->miSelectAll, h->miFolder, h->miSearchAgain})
            QVERIFY(a->isEnabled());
    }

    void clearRemovesSelectedRowsOnly_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("button") << false;
        QTest::newRow("menu keeps the page") << true;
    }
    void clearRemovesSelectedRowsOnly() {
        QFETCH(bool, fromMenu);
        TestTree tree;
        for (const char* name : {"one", "two", "three", "four"})
            tree.file(name, name);
        FormHarness h;
        h.setPath(tree.root());
        h->cbExt->setEditText("*");
        h.search();
        const QStringList before = h.captions();
        // Rows 1 and 3 are removed, and rows 0 and 2 stay in their order.
        h->lwFiles->topLevelItem(1)->setSelected(true);
        h->lwFiles->topLevelItem(3)->setSelected(true);
        // The rename page is made current first, so that the clear can be seen to leave it in
        // place.
        h->PageCon->setCurrentWidget(h->tsRename);
        if (fromMenu)
            h->miClear->trigger();
        else
            h->bClear->click();
        QCOMPARE(h.captions(), (QStringList{before[0], before[2]}));
        QCOMPARE(h->PageCon->currentWidget(), h->tsRename);
        // Clearing touches only the list: every file remains on disk.
        for (const char* name : {"one", "two", "three", "four"})
            QVERIFY(QFile::exists(tree.root() + name));
        QCOMPARE(h->RenameRow, -1);
    }

    void sortingManyRowsKeepsEveryRow() {
        FormHarness h;
        QList<QStringList> rows;
        for (int i = 0; i < 5000; ++i)
            rows << QStringList{QString::number((i * 7919) % 5000), "", "", ""};
        Fill(h.form(), rows);
        // The captions are sorted as text, e.g. "10" before "9", which std::is_sorted with
        // QString's operator< checks for these digit-only names.
        h->resultList().lwFilesColumnClick(0);
        const QStringList sorted = h.captions();
        QCOMPARE(sorted.size(), 5000);
        QVERIFY(std::is_sorted(sorted.begin(), sorted.end()));
    }
};

QTEST_MAIN(ResultListTest)
#include "tst_result_list.moc"
