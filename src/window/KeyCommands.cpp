#include "window/KeyCommands.h"

#include "window/CacheFind.h"
#include "search/ResultList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Shift is not looked at: Ctrl+Shift+1 is Ctrl+1, although the key then reports its shifted character.
// (Under Ctrl the desktop already reports the Latin letter of a key whatever the layout.)
int UnshiftedKey(int key) {
    switch (key) {
    case Qt::Key_Exclam: return Qt::Key_1;   // Shift+1
    case Qt::Key_At: return Qt::Key_2;       // Shift+2, Latin layout
    case Qt::Key_QuoteDbl: return Qt::Key_2; // Shift+2, Russian layout
    default: return key;
    }
}

constexpr int kSeekStep = 5;    // seconds of the position slider
constexpr int kVolumeStep = 50; // 5 per cent of the volume slider's 0..1000
} // namespace

KeyCommands::KeyCommands(TCacheFindForm& form) : f_(form) {
    // The controls whose keys reach the commands; an editable combo box hands keys to its line edit
    // directly, so both are watched.
    const QList<QWidget*> controls{f_.cbPath,        f_.cbPath->lineEdit(),
                                   f_.cbExt,         f_.cbExt->lineEdit(),
                                   f_.cbSubDirs,     f_.cbSize,
                                   f_.eSize,         f_.cbDate,
                                   f_.cbAutoAnalyze, f_.eNewName,
                                   f_.eNewExt,       f_.eTempNewName,
                                   f_.bCopyName,     f_.bClearTempName,
                                   f_.cbFolders,     f_.cbFolders->lineEdit(),
                                   f_.lwFiles};
    for (QWidget* control : controls)
        control->installEventFilter(this);
}

bool KeyCommands::eventFilter(QObject* watched, QEvent* event) {
    // A combo box hands its keys to its line edit without events, so a key is seen here once.
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (watched == f_.lwFiles)
            lwFilesKeyDown(key);
        else
            HandleCommandKey(key);
    }
    return QObject::eventFilter(watched, event); // the control still gets its key
}

void KeyCommands::press(QAbstractButton* button) {
    if (button->isEnabled())
        button->click();
    else
        emit button->clicked(button->isChecked());
}

void KeyCommands::pressKeepingPage(QAbstractButton* button) {
    f_.RememberActivePage();
    press(button);
    f_.RestoreActivePage();
}

void KeyCommands::HandleCommandKey(const QKeyEvent& key) {
    switch (key.key()) { // any modifiers
    case Qt::Key_F1: pressKeepingPage(f_.bHelp); return;
    case Qt::Key_F2:
        if (f_.eNewName->isEnabled()) {
            f_.PageCon->setCurrentWidget(f_.tsRename);
            f_.eNewName->setFocus();
        }
        return;
    case Qt::Key_F4:
        f_.PageCon->setCurrentWidget(f_.tsCopy);
        f_.cbFolders->setFocus();
        return;
    default: break;
    }
    if (!(key.modifiers() & Qt::ControlModifier)) return;
    switch (UnshiftedKey(key.key())) {
    case Qt::Key_1: press(f_.bPrev); break;
    case Qt::Key_2: press(f_.bNext); break;
    case Qt::Key_A:
        // One selection change for all rows: the page and the count end as row-by-row selecting leaves
        // them, without a refresh per row.
        f_.lwFiles->selectAll();
        break;
    case Qt::Key_D:
        if (f_.miUseDate->isEnabled()) f_.miUseDate->trigger();
        break;
    case Qt::Key_E: pressKeepingPage(f_.bOpenFolder); break;
    case Qt::Key_F: pressKeepingPage(f_.bSearch); break;
    case Qt::Key_H: pressKeepingPage(f_.bHelp); break;
    case Qt::Key_N: press(f_.bPlus); break;
    case Qt::Key_O:
    case Qt::Key_R: pressKeepingPage(f_.bOpen); break;
    case Qt::Key_P: f_.PageCon->setCurrentWidget(f_.tsOptions); break;
    case Qt::Key_Q: ctrlQ(); break;
    case Qt::Key_S: ctrlS(); break;
    case Qt::Key_U: ctrlU(); break;
    case Qt::Key_X: pressKeepingPage(f_.bStop); break;
    case Qt::Key_Z: pressKeepingPage(f_.IsPlaying() ? f_.bPause : f_.bPlay); break;
    default: break;
    }
}

void KeyCommands::lwFilesKeyDown(const QKeyEvent& key) {
    HandleCommandKey(key);
    switch (key.key()) { // any modifiers
    case Qt::Key_Return:
    case Qt::Key_Enter: f_.lwFilesDblClick(); break;
    case Qt::Key_Left: moveSlider(true, -kSeekStep); break;
    case Qt::Key_Right: moveSlider(true, kSeekStep); break;
    case Qt::Key_Delete:
        if ((key.modifiers() & Qt::ShiftModifier) && f_.optEnableEraseOption->isChecked())
            pressKeepingPage(f_.bErase);
        else
            f_.resultList().bClearClick();
        break;
    case Qt::Key_Plus:  // the numeric pad's, or Shift with the main keyboard's "=" key
    case Qt::Key_Equal: // the main keyboard's "=" and "+" key
        moveSlider(false, kVolumeStep);
        break;
    case Qt::Key_Minus:      // the numeric pad's or the main keyboard's
    case Qt::Key_Underscore: // Shift with the main keyboard's "-" key
        moveSlider(false, -kVolumeStep);
        break;
    default: break;
    }
}

void KeyCommands::moveSlider(bool position, int steps) {
    // The slider keeps its value within its range; at an end the value is applied all the same.
    QSlider* slider = position ? f_.tbPos : f_.tbVolume;
    slider->setValue(slider->value() + steps);
    if (position)
        f_.SeekToSlider();
    else
        f_.ApplyVolume();
}

void KeyCommands::ctrlQ() {
    f_.showMinimized();
    if (f_.optMinToTray->isChecked()) {
        f_.HideToTray();
        return;
    }
    // Hiding needs the option; it is set for the moment (its dependants follow it there and back).
    f_.optMinToTray->setChecked(true);
    f_.HideToTray();
    f_.optMinToTray->setChecked(false);
}

void KeyCommands::ctrlS() {
    if (f_.PageCon->currentWidget() == f_.tsCopy) {
        press(f_.bCopy);
        return;
    }
    if (f_.eNewName->isEnabled()) f_.ApplyRenameEdits();
    f_.PageCon->setCurrentWidget(f_.tsCopy);
    f_.cbFolders->setFocus();
}

void KeyCommands::ctrlU() {
    // The template-name box: its three controls are shown or hidden together.
    const bool show = f_.bCopyName->isHidden();
    f_.bCopyName->setVisible(show);
    f_.eTempNewName->setVisible(show);
    f_.bClearTempName->setVisible(show);
}
