#include "desktop/KeyCommands.h"

#include "core/CacheFind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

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
    if (event->type() == QEvent::KeyPress) HandleCommandKey(*static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event); // the control still gets its key
}

void KeyCommands::HandleCommandKey(const QKeyEvent& key) {
    if (!(key.modifiers() & Qt::ControlModifier)) return;
    switch (key.key()) {
    case Qt::Key_S: ctrlS(); break;
    default: break;
    }
}

void KeyCommands::ctrlS() {
    if (f_.PageCon->currentWidget() == f_.tsCopy) {
        f_.bCopy->click();
        return;
    }
    if (f_.eNewName->isEnabled()) f_.ApplyRenameEdits();
    f_.PageCon->setCurrentWidget(f_.tsCopy);
    f_.cbFolders->setFocus();
}
