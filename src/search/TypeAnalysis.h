#pragma once

#include "search/IdenticalRows.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <vector>

class EventPump;
struct ContentAnalysis;
class QTreeWidgetItem;
class MainForm;

// Files of one search or one analysis walk that exist but could not be read. They count as unrecognised,
// and the walk goes on; one message reports them when the walk is over.
struct ReadFailures {
    int count = 0;
    QString first;
    void report(MainForm& form) const;
};

// Recognises the real type of found files from their first bytes and proposes names with the right
// extension (for MP3 files the name from the tag).
class TypeAnalysis final : public QObject {
    Q_DECLARE_TR_FUNCTIONS(TypeAnalysis)

public:
    TypeAnalysis(MainForm& form, EventPump& pump);

    // prepared, when given, is the analysis of the row's content made as the search read it.
    void AnalyseRowType(int row, ReadFailures& failures, const ContentAnalysis* prepared = nullptr);
    // The same for a row the search is about to add to the list (its cells are set before the list shows
    // it).
    void AnalyseNewRow(QTreeWidgetItem* item, ReadFailures& failures, const ContentAnalysis* prepared);
    // "Анализировать тип": the selected rows, walked like a search (progress, "Стоп"); with "Отсеивать
    // неопределившиеся" the analysed rows whose type stayed unknown leave the list in one batch at the end.
    void miTypeAnalyzeClick();
    void cbAutoAnalyzeClick();

private:
    void analyse(QTreeWidgetItem* item, bool isCurrent, ReadFailures& failures,
                 const ContentAnalysis* prepared = nullptr);
    // Finds the rows of targets[from..] again after the list changed; -1 for a row no longer listed.
    void relocate(const std::vector<QTreeWidgetItem*>& targets, std::vector<int>& rows, int from);

    MainForm& f_;
    EventPump& pump_;
    IdenticalRows identical_;
};

// The status text while "Анализировать тип" walks the selected rows.
QString AnalysisProgressText(int done, int total);
