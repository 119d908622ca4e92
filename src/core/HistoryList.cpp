/*
 * Keeps a combo box's items as a recent-entries list behind pinnedLast + 1 fixed entries; a pushed
 * text goes just after them and is selected.
 */
#include "core/HistoryList.h"

#include <QComboBox>

int SelectedPosition(const QComboBox* box) {
    const int index = box->currentIndex();
    if (index < 0 || box->currentText() != box->itemText(index)) return -1;
    return index;
}

void HistoryPush(const QString& text, int pinnedLast, QComboBox* box) {
    // A text that exactly equals a pinned entry leaves the list and the selection as they are.
    for (int i = 0; i <= pinnedLast && i < box->count(); ++i) {
        if (box->itemText(i) == text) return;
    }
    const QString lower = text.toLower();
    // Below the pins, the first entry equal ignoring case is replaced, so "Music" pushed over
    // "music" leaves one entry.
    for (int i = pinnedLast + 1; i < box->count(); ++i) {
        if (box->itemText(i).toLower() == lower) {
            box->removeItem(i);
            break;
        }
    }
    box->insertItem(pinnedLast + 1, text);
    box->setCurrentIndex(pinnedLast + 1);
    box->setEditText(text);
}

void HistoryRemoveCurrent(QComboBox* box) {
    const int i = SelectedPosition(box);
    if (i >= 0) box->removeItem(i);
    box->setCurrentIndex(i - 1 >= 0 ? i - 1 : -1);
    if (box->currentIndex() < 0) box->setEditText(QString());
}
