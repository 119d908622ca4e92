#pragma once

#include <QObject>

class MainForm;

// The rename page: follows the first selected row of the result list and edits that row's new name
// in a name box and an extension box, which are written into the row they were loaded from.
class RenamePage final : public QObject {
public:
    explicit RenamePage(MainForm& form);

    struct Located {
        bool found;
        int index;
        int count;
    };
    Located LocateCurrentRow();
    void ShowCurrentRow();
    void ApplyRenameEdits();

    void bNextClick();
    void bPrevClick();
    void bCurNewClick();
    void bOldNameClick();
    void bClearNameClick();
    void bCopyNameClick();
    void bClearTempNameClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(bool forward);

    MainForm& f_;
    // A step passes through an empty selection; the boxes stay enabled meanwhile, so that the keyboard
    // focus does not leave them.
    bool stepping_ = false;
};
