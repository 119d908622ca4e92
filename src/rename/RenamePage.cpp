/*
 * Ties the name and extension boxes to one row of the result list, whose index the form keeps in
 * RenameRow (-1 for none). LocateCurrentRow finds the selected row. When that differs from
 * RenameRow, it first writes the boxes back into the old row through ApplyRenameEdits.
 * ShowCurrentRow then loads the new row's path, original name and proposed new name. The step
 * buttons move the selection with wrap-around, and a box losing focus also writes its edits back.
 */
#include "rename/RenamePage.h"

#include "names/FileNames.h"
#include "core/MainForm.h"
#include "core/EnterKey.h"
#include "core/ResultRow.h"
#include "search/ResultList.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QTreeWidget>

namespace {
QString NothingChosen() {
    return QCoreApplication::translate("RenamePage", "<не выбрано>");
}
}

RenamePage::RenamePage(MainForm& form) : f_(form) {
    connect(f_.bNext, &QAbstractButton::clicked, this, [this] { bNextClick(); });
    connect(f_.bPrev, &QAbstractButton::clicked, this, [this] { bPrevClick(); });
    connect(f_.bCurNew, &QAbstractButton::clicked, this, [this] { bCurNewClick(); });
    connect(f_.bOldName, &QAbstractButton::clicked, this, [this] { bOldNameClick(); });
    connect(f_.bClearName, &QAbstractButton::clicked, this, [this] { bClearNameClick(); });
    connect(f_.bCopyName, &QAbstractButton::clicked, this, [this] { bCopyNameClick(); });
    connect(f_.bClearTempName, &QAbstractButton::clicked, this, [this] { bClearTempNameClick(); });
    // Enter in a name box steps on; in the template box it copies the template into the name box.
    PressOnEnter(this, {f_.eNewName, f_.eNewExt}, [this] { f_.bNext->click(); });
    PressOnEnter(this, {f_.eTempNewName}, [this] { f_.bCopyName->click(); });
    f_.eNewName->installEventFilter(this);
    f_.eNewExt->installEventFilter(this);
    // Disabled until ShowCurrentRow finds a row to load.
    f_.eNewName->setEnabled(false);
    f_.eNewExt->setEnabled(false);
}

bool RenamePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // A pop-up menu or another window taking the keyboard for a while does not leave the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Any other loss of focus writes the boxes into RenameRow at once.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) ApplyRenameEdits();
    }
    return QObject::eventFilter(watched, event);
}

RenamePage::Located RenamePage::LocateCurrentRow() {
    const int count = f_.lwFiles->topLevelItemCount();
    const int selected = SelectedRowIndex(f_.lwFiles);
    // No selection maps to count, so index < count means found: with 5 rows and none selected,
    // index is 5 and RenameRow becomes -1.
    const int index = selected < 0 ? count : selected;
    // The row being left gets what the boxes hold, whatever becomes current next.
    if (f_.RenameRow != -1 && f_.RenameRow != index) ApplyRenameEdits();
    const bool found = index < count;
    f_.RenameRow = found ? index : -1;
    f_.resultList().EnablePopupItems(found);
    return {found, index, count};
}

void RenamePage::ShowCurrentRow() {
    const Located current = LocateCurrentRow();
    if (!current.found) {
        f_.lFullPath->clear();
        f_.eNewName->setText(NothingChosen());
        f_.eNewExt->clear();
        if (!stepping_) {
            f_.eNewName->setEnabled(false);
            f_.eNewExt->setEnabled(false);
        }
        return;
    }
    const QTreeWidgetItem* row = f_.lwFiles->topLevelItem(current.index);
    const QString fileName = row->text(ResultRow::kCaption);
    f_.eNewName->setEnabled(true);
    f_.eNewExt->setEnabled(true);
    const SplitName original = SplitFileName(fileName);
    f_.OrigBaseName = original.baseName;
    f_.OrigExt = original.extension;
    f_.lFullPath->setText(ResultRow::CellText(row, ResultRow::Folder) + fileName);
    const SplitName proposed = SplitFileName(ResultRow::CellText(row, ResultRow::NewName));
    f_.eNewName->setText(proposed.baseName);
    f_.eNewExt->setText(proposed.extension);
    // Playback that ApplyRenameEdits stopped for the row being left resumes on this row only with
    // both auto options on; the flag is cleared either way, so it covers one switch.
    if (f_.WasPlayingOnSwitch && f_.optAutoContinue->isChecked() && f_.optAutoStop->isChecked()) {
        f_.RememberActivePage();
        f_.PlayCurrent();
        f_.RestoreActivePage();
    }
    f_.WasPlayingOnSwitch = false;
}

void RenamePage::ApplyRenameEdits() {
    // RenameRow is -1 with no row loaded, and may point past a list that has since shrunk.
    if (f_.RenameRow < 0 || f_.RenameRow >= f_.lwFiles->topLevelItemCount()) return;
    const bool autoStop = f_.optAutoStop->isChecked();
    if (f_.IsPlaying()) {
        f_.WasPlayingOnSwitch = true;
        if (autoStop) {
            f_.RememberActivePage();
            f_.StopPlayback();
            f_.RestoreActivePage();
        }
    }
    if (autoStop) f_.PlayerLoaded = false;

    const QString name = f_.eNewName->text();
    const QString ext = f_.eNewExt->text();
    QString newName;
    if (!name.isEmpty()) {
        // An empty box takes the original part: name "song" with no extension and OrigExt "mp3"
        // gives "song.mp3"; no name with extension "ogg" and OrigBaseName "track" gives
        // "track.ogg"; both empty leave newName empty.
        newName = name + u'.' + (ext.isEmpty() ? f_.OrigExt : ext);
    } else if (!ext.isEmpty()) {
        newName = f_.OrigBaseName + u'.' + ext;
    }
    SanitizeFileName(newName);
    SetNewNameCell(f_.lwFiles, f_.RenameRow, newName);
}

void RenamePage::step(bool forward) {
    // The rollback resets stepping_ on every return, the early ones included.
    const QScopedValueRollback keepBoxes(stepping_, true);
    const Located current = LocateCurrentRow();
    QTreeWidget* list = f_.lwFiles;
    if (current.count == 0) return;
    if (!current.found) {
        // Nothing current yet: forward starts at the first row, backward at the last.
        list->topLevelItem(forward ? 0 : current.count - 1)->setSelected(true);
        return;
    }
    int next = current.index + (forward ? 1 : -1);
    // With 4 rows, forward from index 3 gives 4, which wraps to 0; backward from 0 gives -1, which
    // wraps to 3.
    const bool wraps = next < 0 || next >= current.count;
    if (wraps) next = forward ? 0 : current.count - 1;
    list->topLevelItem(current.index)->setSelected(false);
    list->topLevelItem(next)->setSelected(true);
    if (!wraps) ShowCurrentRow();
}

void RenamePage::bNextClick() {
    step(true);
}
void RenamePage::bPrevClick() {
    step(false);
}
void RenamePage::bCurNewClick() {
    ShowCurrentRow();
}

void RenamePage::bOldNameClick() {
    if (f_.RenameRow < 0 || f_.RenameRow >= f_.lwFiles->topLevelItemCount()) return;
    // The original name is taken afresh from the row's caption cell.
    const SplitName original =
        SplitFileName(f_.lwFiles->topLevelItem(f_.RenameRow)->text(ResultRow::kCaption));
    f_.eNewName->setText(original.baseName);
    f_.eNewExt->setText(original.extension);
}

void RenamePage::bClearNameClick() {
    f_.eNewName->clear();
    f_.eNewExt->clear();
}

void RenamePage::bCopyNameClick() {
    // Only while the name box is enabled, so the template does not replace the placeholder of an
    // empty page.
    if (f_.eNewName->isEnabled()) f_.eNewName->setText(f_.eTempNewName->text());
}

void RenamePage::bClearTempNameClick() {
    // Focus goes back to the template box, ready for a new template.
    f_.eTempNewName->clear();
    f_.eTempNewName->setFocus();
}
