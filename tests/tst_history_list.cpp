/*
 * Checks the two history helpers, HistoryPush and HistoryRemoveCurrent, against editable combo
 * boxes, one table row per case. Each test function builds a fresh box with Box, calls the helper
 * once, and compares the item list, the selected position and the edit text with the row's
 * expectations. The push cases cover an empty history, duplicates that differ only in case, a
 * pinned top part of the list and empty text. The removal cases cover the last, first and only
 * item, no selection, and text the user typed by hand, read back through SelectedPosition.
 */
#include "core/HistoryList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {
// An editable box holding the given items with the given one selected (-1: none).
std::unique_ptr<QComboBox> Box(const QStringList& items, int selected) {
    auto box = std::make_unique<QComboBox>();
    box->setEditable(true);
    // NoInsert stops the box from adding typed text as an item by itself, so the item list changes
    // only through the helpers under test.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    // An index of -1 leaves no item selected and the edit text empty.
    box->setCurrentIndex(selected);
    return box;
}
QStringList Items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}
} // namespace

class HistoryListTest : public QObject {
    Q_OBJECT
private slots:
    void push_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pinnedLast");
        QTest::addColumn<QStringList>("expectedItems");
        QTest::addColumn<int>("expectedSelected");
        QTest::addColumn<QString>("expectedText");

        QTest::newRow("empty history") << QStringList{} << -1 << "/c" << -1 << QStringList{"/c"} << 0 << "/c";
        // With no pinned part, a match that differs only in case is dropped and the pushed
        // spelling goes on top: "/cache/" leaves the list and "/CACHE/" is selected at 0.
        QTest::newRow("case-only duplicate replaced")
            << QStringList{"/a", "/b", "/d", "/cache/"} << 1 << "/CACHE/" << -1
            << QStringList{"/CACHE/", "/a", "/b", "/d"} << 0 << "/CACHE/";
        // With pinnedLast 0 the first item stays on top, so "flv" goes in at position 1, below
        // "*", and becomes the selection.
        QTest::newRow("below pinned")
            << QStringList{"*", "mp3"} << 0 << "flv" << 0 << QStringList{"*", "flv", "mp3"} << 1 << "flv";
        // Pushing text that equals a pinned item leaves both the list and the selection alone, so
        // "mp3" at 1 stays selected.
        QTest::newRow("pinned exact: nothing changes")
            << QStringList{"*", "mp3"} << 1 << "*" << 0 << QStringList{"*", "mp3"} << 1 << "mp3";
        QTest::newRow("duplicate moves up") << QStringList{"*", "mp3", "flv"} << 0 << "flv" << 0
                                            << QStringList{"*", "flv", "mp3"} << 1 << "flv";
        // A pinned item that matches only by case is kept, and the pushed text goes in below it as
        // an entry of its own.
        QTest::newRow("pinned is never deleted by case match")
            << QStringList{"<по-умолчанию>", "/usr/bin/vlc"} << 0 << "<ПО-УМОЛЧАНИЮ>" << 0
            << QStringList{"<по-умолчанию>", "<ПО-УМОЛЧАНИЮ>", "/usr/bin/vlc"} << 1 << "<ПО-УМОЛЧАНИЮ>";
        QTest::newRow("empty text pushed")
            << QStringList{"*"} << 0 << "" << 0 << QStringList{"*", ""} << 1 << "";
    }
    void push() {
        QFETCH(QStringList, items);
        QFETCH(int, selected);
        QFETCH(QString, text);
        QFETCH(int, pinnedLast);
        auto box = Box(items, selected);
        HistoryPush(text, pinnedLast, box.get());
        QTEST(Items(*box), "expectedItems");
        QTEST(box->currentIndex(), "expectedSelected");
        QTEST(box->currentText(), "expectedText");
    }

    void removeCurrent_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("typed"); // text typed after selecting, empty for none
        QTest::addColumn<QStringList>("expectedItems");
        QTest::addColumn<int>("expectedSelected");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("middle selects above")
            << QStringList{"a", "b", "c"} << 2 << "" << QStringList{"a", "b"} << 1 << "b";
        QTest::newRow("first clears") << QStringList{"a", "b"} << 0 << "" << QStringList{"b"} << -1 << "";
        QTest::newRow("only entry clears") << QStringList{"a"} << 0 << "" << QStringList{} << -1 << "";
        QTest::newRow("nothing selected")
            << QStringList{"a", "b"} << -1 << "" << QStringList{"a", "b"} << -1 << "";
        // Once text has been typed there is no selection, so nothing is removed, yet the edit
        // still ends up empty.
        QTest::newRow("typed text removes nothing")
            << QStringList{"a", "b"} << 1 << "typed" << QStringList{"a", "b"} << -1 << "";
    }
    void removeCurrent() {
        QFETCH(QStringList, items);
        QFETCH(int, selected);
        QFETCH(QString, typed);
        auto box = Box(items, selected);
        if (!typed.isEmpty()) {
            // The edit still holds the selected item's text and keyClicks appends to it, so it is
            // cleared first.
            box->lineEdit()->clear();
            QTest::keyClicks(box->lineEdit(), typed);
            QCOMPARE(SelectedPosition(box.get()), -1);
        }
        HistoryRemoveCurrent(box.get());
        QTEST(Items(*box), "expectedItems");
        QTEST(SelectedPosition(box.get()), "expectedSelected");
        QTEST(box->currentText(), "expectedText");
    }
};

QTEST_MAIN(HistoryListTest)
#include "tst_history_list.moc"
