#pragma once

#include <QCoreApplication>
#include <QObject>

class QAction;
class QProgressBar;
class MainForm;

// One more file of a copy or deletion run done: the bar moves and is painted at once (the run does not
// let the event loop run).
void AdvanceCopyProgress(QProgressBar* bar);

// The copy page: the destination history (cbFolders with its plus and minus buttons), the copy run that
// copies every selected row under its new name, and the "Копировать в" submenu of the result list that
// mirrors the history.
class CopyPage final : public QObject {
    Q_DECLARE_TR_FUNCTIONS(CopyPage)

public:
    explicit CopyPage(MainForm& form);

    void bCopyClick();
    void bPlusClick();
    void bMinusClick();
    void miCopyToVariantOnClick(QAction* item);
    // Builds the submenu anew from the history. Safe while the handler of one of the old items runs:
    // the old items are taken out of the menu at once but destroyed only once control is back in the
    // event loop.
    void RebuildCopyToMenu();

    // Files copied by the last run.
    int CopiedCount = 0;

private:
    MainForm& f_;
};
