#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class QTreeWidget;

// What the user made of the rows before an automatic search lists them anew: the new names they typed,
// which rows were selected and which one was current. Rows are known by their file's path, so a file found
// again gets all of it back, wherever it lands in the new list.
class ListMemory final {
public:
    // root is the search root the rows' folder cells are relative to.
    static ListMemory Take(const QTreeWidget* list, const QString& root);

    // Gives the rows of the new list (relative to root) their typed names; the selection and the current
    // row come back with RestoreSelection, after the list has been sorted.
    void RestoreNames(QTreeWidget* list, const QString& root) const;
    // One selection change for the whole list, as a click would make.
    void RestoreSelection(QTreeWidget* list, const QString& root) const;

    bool isEmpty() const { return typedNames_.isEmpty() && selected_.isEmpty() && current_.isEmpty(); }

private:
    QHash<QString, QString> typedNames_; // path → the new-name cell the user left
    QSet<QString> selected_;
    QString current_;
};
