// The sort section: sorting 100,000 result rows by clicking a column header, against a plain
// std::stable_sort of the same keys (the least any stable sort of these texts has to do).

#include "BenchSupport.h"
#include "Sections.h"

#include "core/ResultRow.h"
#include "search/ResultList.h"
#include "search/RowOrder.h"
#include "window/CacheFind.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <algorithm>
#include <memory>
#include <numeric>

namespace {
// Rows like a browser cache gives: hex names, a few folders, dates of a few days, sizes of all kinds.
QList<QStringList> MakeRows(int count) {
    // A fixed seed gives the same rows on every run of the bench, so separate runs sort the same
    // data.
    QRandomGenerator random(1216);
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Six hex digits drawn for each of up to 100,000 rows can repeat, so equal names can
        // occur, and the order of equal keys depends on the sort being stable.
        const QString name = QStringLiteral("f_%1").arg(random.bounded(0x1000000), 6, 16, QLatin1Char('0'));
        const QString folder = QStringLiteral("%1/").arg(random.bounded(256), 2, 16, QLatin1Char('0'));
        const QString date = QStringLiteral("%1.12.2026 %2:%3:%4")
                                 .arg(1 + random.bounded(16), 2, 10, QLatin1Char('0'))
                                 .arg(random.bounded(24), 2, 10, QLatin1Char('0'))
                                 .arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                                 .arg(random.bounded(60), 2, 10, QLatin1Char('0'));
        // Sizes run from 0 to 19,999 followed by " kb".
        const QString size = QString::number(random.bounded(20000)) + QStringLiteral(" kb");
        rows.append({name, folder, date, size});
    }
    return rows;
}

qint64 SizeBytes(const QString& sizeText) {
    // Takes the text before the first space, so "1234 kb" gives 1234 * 1024 = 1,263,616 bytes;
    // text that is not a number gives 0.
    return sizeText.section(u' ', 0, 0).toLongLong() * 1024;
}

void Fill(TCacheFindForm& form, const QList<QStringList>& rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    // A found file's row keeps its size in bytes, which the size column sorts by.
    for (const QStringList& r : rows)
        items << ResultRow::Make(r[0], {QString(), r[1], r[2], r[3], QString()}, SizeBytes(r[3]),
                                 ResultRow::kUnknownTime);
    // All items go in with one call, and filling happens before the timer starts, so a run's
    // figure holds only the click.
    form.lwFiles->addTopLevelItems(items);
}

bool IsSorted(QTreeWidget* list, int column) {
    // The size column is compared by the number the row keeps, because as text "900 kb" would come
    // after "1000 kb".
    if (column == ResultRow::ColumnOf(ResultRow::Size)) {
        for (int i = 1; i < list->topLevelItemCount(); ++i) {
            if (ResultRow::SortNumber(list->topLevelItem(i - 1), column) >
                ResultRow::SortNumber(list->topLevelItem(i), column))
                return false;
        }
        return true;
    }
    for (int i = 1; i < list->topLevelItemCount(); ++i) {
        // Other columns compare by code points, the same order the reference sort uses; equal
        // neighbours pass.
        if (CompareCodePoints(list->topLevelItem(i - 1)->text(column), list->topLevelItem(i)->text(column)) >
            0)
            return false;
    }
    return true;
}
} // namespace

bool RunSortSection(const BenchOptions& options) {
    // The scale changes the row count but never takes it below 100: scale 0.01 gives 1,000 rows,
    // and 0.0005 gives 100 instead of 50.
    const int count = std::max(100, int(100000 * options.scale));
    const QList<QStringList> rows = MakeRows(count);
    FigureTable table(QStringLiteral("sort"));
    bool ok = true;

    struct Case {
        const char* name;
        int column; // 0 the name (text order), 4 the size (bytes)
    };
    for (const Case& c : {Case{"name", 0}, Case{"size", 4}}) {
        const QString figureName = QStringLiteral("sort.") + QLatin1String(c.name);
        const QString referenceName = figureName + QStringLiteral("_stable_sort");
        // A case is skipped only when neither its figure nor its reference was asked for.
        if (!options.wants(figureName) && !options.wants(referenceName)) continue;

        // The reference: the same keys, read out of a filled list, sorted by std::stable_sort.
        std::vector<double> reference = MeasureRuns(options.repeats, [&] {
            // The index order is rebuilt in each run, so every run sorts from the unsorted order.
            std::vector<int> order(count);
            std::iota(order.begin(), order.end(), 0);
            QElapsedTimer timer;
            if (c.column == 0) {
                QStringList keys;
                keys.reserve(count);
                for (const QStringList& r : rows)
                    keys << r[0];
                // The timer starts after the keys are copied out, so the reference counts the sort
                // alone.
                timer.start();
                std::stable_sort(order.begin(), order.end(),
                                 [&](int a, int b) { return CompareCodePoints(keys[a], keys[b]) < 0; });
            } else {
                std::vector<qint64> keys;
                keys.reserve(size_t(count));
                for (const QStringList& r : rows)
                    keys.push_back(SizeBytes(r[c.column - 1]));
                timer.start();
                std::stable_sort(order.begin(), order.end(),
                                 [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
            }
            return double(timer.nsecsElapsed()) / 1e6;
        });
        table.add({referenceName, count, QStringLiteral("rows"), reference, QStringLiteral("reference")});

        // Every run: a fresh window with the rows, a quarter of them selected, one click on the header.
        std::vector<double> runs = MeasureRuns(options.repeats, [&] {
            // A fresh window for each run, so no run starts from the order a previous click left
            // behind.
            auto form = std::make_unique<TCacheFindForm>();
            form->show();
            Fill(*form, rows);
            QItemSelection quarter;
            // Every fourth row from row 0 is selected, 25,000 of 100,000, so the click also has to
            // carry a selection through the reordering.
            for (int i = 0; i < count; i += 4) {
                const QModelIndex index = form->lwFiles->model()->index(i, 0);
                quarter.select(index, index);
            }
            form->lwFiles->selectionModel()->select(quarter,
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QElapsedTimer timer;
            // Only the header click is timed; making, showing, filling and selecting come before
            // it.
            timer.start();
            form->resultList().lwFilesColumnClick(c.column);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            // The checks run after the time is read, so they are not counted; Check is called
            // before ok is tested, so every run is checked and a failure stays in ok.
            ok = Check(form->lwFiles->topLevelItemCount() == count,
                       figureName + QStringLiteral(": rows lost")) &&
                 ok;
            ok = Check(IsSorted(form->lwFiles, c.column), figureName + QStringLiteral(": not sorted")) && ok;
            return ms;
        });
        Figure figure{figureName, count, QStringLiteral("rows"), runs, {}};
        // The reference times are wrapped in a Figure only to reuse bestMs; the note then compares
        // the two best times, for example 30 ms against 10 ms.
        figure.note = QStringLiteral("ratio ") +
                      RatioText(figure.bestMs(), Figure{{}, 0, {}, reference, {}}.bestMs()) +
                      QStringLiteral(" std::stable_sort");
        table.add(figure);
    }
    table.print();
    PrintLine(
        QStringLiteral("sort.cases  a click on the column header of a list of %1 rows with every fourth row "
                       "selected (keys read, order and lost selections derived, rows moved, selection "
                       "restored) vs. std::stable_sort of the same keys alone")
            .arg(count));
    // False when any check in any run failed; the table and the case line are printed either way.
    return ok;
}
