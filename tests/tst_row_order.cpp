/*
 * Checks SortRowsByKey and CompareCodePoints against simple references. PassByPass repeats
 * neighbour-swapping passes until none swaps, and records the final order of old indexes and which
 * rows were ever swapped upward. matchesThePasses requires SortRowsByKey to give the same order
 * and the same marks in both directions. codePointOrder pins the comparison to Unicode code point
 * order, which is also the byte order of UTF-8.
 */
#include "search/RowOrder.h"

#include <QRandomGenerator>
#include <QTest>

namespace {
// The neighbour-swapping passes themselves: the reference the fast derivation must agree with.
RowOrder PassByPass(const QStringList& keys, bool ascending) {
    struct Row {
        QString key;
        int oldIndex;
    };
    std::vector<Row> rows;
    for (int i = 0; i < int(keys.size()); ++i)
        rows.push_back({keys[i], i});
    RowOrder result;
    result.movedUp.assign(keys.size(), false);
    // Passes repeat until one swaps nothing. Only strictly out-of-order neighbours swap, so equal
    // keys keep their order; descending swaps on c < 0 instead.
    for (bool moved = true; moved;) {
        moved = false;
        for (int j = 0; j + 1 < int(rows.size()); ++j) {
            const int c = CompareCodePoints(rows[j].key, rows[j + 1].key);
            if (ascending ? c > 0 : c < 0) {
                // The row that moves up one place is marked by its old index; a row that only
                // slides down stays unmarked.
                result.movedUp[rows[j + 1].oldIndex] = true;
                std::swap(rows[j], rows[j + 1]);
                moved = true;
            }
        }
    }
    // order[i] is the old index of the row that now stands at position i.
    for (const Row& r : rows)
        result.order.push_back(r.oldIndex);
    return result;
}
} // namespace

class RowOrderTest : public QObject {
    Q_OBJECT
private slots:
    void matchesThePasses_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("sizes as text") << QStringList{"9 kb", "100 kb", "12 kb"};
        QTest::newRow("already sorted") << QStringList{"a", "b", "c"};
        QTest::newRow("reversed") << QStringList{"c", "b", "a"};
        QTest::newRow("equal keys") << QStringList{"x", "a", "x", "a", "x"};
        // Code point order puts a prefix first: "" before "a" before "ab".
        QTest::newRow("prefix first") << QStringList{"abc", "ab", "a", ""};
        QTest::newRow("case matters") << QStringList{"b", "B", "a", "A"};
        QTest::newRow("cyrillic") << QStringList{"Яблоко", "арбуз", "Арбуз", "ёж"};
        QTest::newRow("one row") << QStringList{"z"};
        QTest::newRow("empty") << QStringList{};
        // Random lists with many duplicates, where stability and the moved-up marks are easy to get wrong.
        QRandomGenerator random(20261216);
        for (int n : {7, 30, 200}) {
            for (int round = 0; round < 5; ++round) {
                QStringList keys;
                for (int i = 0; i < n; ++i)
                    keys << QString::number(random.bounded(n / 3 + 1));
                QTest::newRow(qPrintable(QString("random %1/%2").arg(n).arg(round))) << keys;
            }
        }
    }
    void codePointOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("equal") << "abc"
                               << "abc" << 0;
        QTest::newRow("prefix first") << "ab"
                                      << "abc" << -1;
        QTest::newRow("capitals first") << "B"
                                        << "a" << -1;
        QTest::newRow("cyrillic after latin") << "z"
                                              << "а" << -1;
        QTest::newRow("yo after ya") << "я"
                                     << "ё" << -1;
        // U+1F600 is stored as a surrogate pair whose first UTF-16 unit lies below U+E000 and
        // U+FF21, so these rows fail if the comparison goes by UTF-16 units instead of code
        // points.
        QTest::newRow("emoji after private use")
            << QString::fromUtf16(u"\U0001F600") << QString::fromUtf16(u"\uE000") << 1;
        QTest::newRow("emoji after fullwidth")
            << QString::fromUtf16(u"\U0001F600") << QString::fromUtf16(u"\uFF21") << 1;
    }
    void codePointOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        QCOMPARE(CompareCodePoints(a, b), sign);
        QCOMPARE(CompareCodePoints(b, a), -sign);
        // The same order as the UTF-8 bytes.
        const int bytes = a.toUtf8() < b.toUtf8() ? -1 : (a.toUtf8() == b.toUtf8() ? 0 : 1);
        QCOMPARE(bytes, sign);
    }

    void matchesThePasses() {
        QFETCH(QStringList, keys);
        // Both directions must match, since descending also keeps equal keys in order and marks
        // its own moved-up rows.
        for (bool ascending : {true, false}) {
            const RowOrder expected = PassByPass(keys, ascending);
            const RowOrder fast = SortRowsByKey(keys, ascending);
            QCOMPARE(fast.order, expected.order);
            QCOMPARE(fast.movedUp, expected.movedUp);
        }
    }
};

// No application object is created, because these functions run without one.
QTEST_APPLESS_MAIN(RowOrderTest)
#include "tst_row_order.moc"
