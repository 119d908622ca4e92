#pragma once

#include <QCoreApplication>
#include <QObject>

class MainForm;

// The result list's own commands: sorting by a column, the selection count, select all, removing rows,
// the pop-up menu.
class ResultList final : public QObject {
    Q_DECLARE_TR_FUNCTIONS(ResultList)

public:
    explicit ResultList(MainForm& form);

    void lwFilesColumnClick(int column);
    void lwFilesSelectItem();
    void miSelectAllClick();
    void bClearClick();
    void miClearClick();
    // Items 1 to 8 of the pop-up menu follow whether a row is selected.
    void EnablePopupItems(bool anySelected);

private:
    MainForm& f_;
};
