#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

class EventPump;
class TCacheFindForm;

// Files of one search or one analysis walk that exist but could not be read. They count as unrecognised,
// and the walk goes on; one message reports them when the walk is over.
struct ReadFailures {
    int count = 0;
    QString first;
    void report(TCacheFindForm& form) const;
};

// Recognises the real type of found files from their first bytes and proposes names with the right
// extension (for MP3 files the name from the tag).
class TypeAnalysis final : public QObject {
    Q_DECLARE_TR_FUNCTIONS(TypeAnalysis)

public:
    TypeAnalysis(TCacheFindForm& form, EventPump& pump);

    void AnalyseRowType(int row, ReadFailures& failures);
    void miTypeAnalyzeClick();
    void cbAutoAnalyzeClick();

private:
    TCacheFindForm& f_;
    EventPump& pump_;
};
