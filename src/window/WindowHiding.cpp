#include "window/WindowHiding.h"

#include "desktop/ProgramIdentity.h"
#include "window/CacheFind.h"
#include "core/MessageBox.h"
#include "desktop/HintSwitch.h"
#include "desktop/TrayIcon.h"
#include "search/SearchPage.h"

#include <QAction>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QToolButton>
#include <QToolTip>
#include <QWindowStateChangeEvent>

WindowHiding::WindowHiding(TCacheFindForm& form)
    : f_(form), TGTrayIcon_(new TTrayIcon(&form, &form)), hints_(new HintSwitch(this)) {
    // With the task-bar entry shown and no icon in the tray, which is where the start-up (ShowFromTray)
    // leaves the component anyway; putting the icon up here would only make it flicker.
    TGTrayIcon_->setIcon(ProgramIcon());
    TGTrayIcon_->setShowApp(true);
    TGTrayIcon_->setPopupMenu(f_.tgTrayIconPopup);
    dialogsAtDeactivation_ = DialogsSoFar();
    connect(TGTrayIcon_, &TTrayIcon::OnClick, this, [this] { TGTrayIconClick(); });
    connect(f_.miShow, &QAction::triggered, this, [this] { miShowClick(); });
    connect(f_.miExit, &QAction::triggered, this, [this] { miExitClick(); });
    connect(f_.optMinToTray, &QCheckBox::toggled, this, [this] { optMinToTrayClick(); });
    connect(f_.optHideHints, &QCheckBox::toggled, this, [this] { optHideHintsClick(); });
    f_.installEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
}

bool WindowHiding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &f_ && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool wasMinimised = change->oldState() & Qt::WindowMinimized;
        if (f_.isMinimized() && !wasMinimised) {
            // After the minimise has finished: showMinimized() shows the window again once the state
            // has changed, which would undo a hiding done here.
            QMetaObject::invokeMethod(
                this, [this] { AppEventsMinimize(); }, Qt::QueuedConnection);
        } else if (!f_.isMinimized() && wasMinimised && f_.isVisible() && !TGTrayIcon_->ShowApp()) {
            // Without a tray the window waits minimised on the task bar; restoring it there is the way
            // back that a click on the icon would be.
            TGTrayIconClick();
        }
    } else if (event->type() == QEvent::Show) {
        // A dialog of the program's own (a box, a file or folder picker, the about window) takes the
        // activation away from the main window; coming back from it is no activation of the program.
        if (auto* widget = qobject_cast<QWidget*>(watched);
            widget && widget->isWindow() && widget != &f_ && qobject_cast<QDialog*>(widget))
            ++dialogsShown_;
    } else if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationStateChange) {
        const Qt::ApplicationState state =
            static_cast<QApplicationStateChangeEvent*>(event)->applicationState();
        if (state == Qt::ApplicationActive) {
            const bool fromOwnDialog = dialogsAtDeactivation_ != DialogsSoFar() || modalAtDeactivation_ ||
                                       QApplication::activeModalWidget();
            dialogsAtDeactivation_ = DialogsSoFar();
            modalAtDeactivation_ = false;
            if (!fromOwnDialog) AppEventsActivate();
        } else if (state == Qt::ApplicationInactive) {
            modalAtDeactivation_ = QApplication::activeModalWidget() != nullptr;
            dialogsAtDeactivation_ = DialogsSoFar();
        }
    }
    return QObject::eventFilter(watched, event);
}

quint64 WindowHiding::DialogsSoFar() const {
    return dialogsShown_ + MessageBox::serial();
}

void WindowHiding::HideToTray() {
    if (!f_.optMinToTray->isChecked()) return;
    TGTrayIcon_->setActive(true);
    TGTrayIcon_->setShowApp(false);
}

void WindowHiding::ShowFromTray() {
    // A window hidden while minimised would be shown iconic again (X11 maps it in the state it has), and
    // with the icon gone from the tray it would be out of reach: it leaves the minimised state before it
    // is shown, keeping its other state (a maximised window comes back maximised).
    if (f_.isHidden() && f_.isMinimized()) f_.setWindowState(f_.windowState() & ~Qt::WindowMinimized);
    TGTrayIcon_->setShowApp(true);
    if (f_.isMinimized()) f_.setWindowState(f_.windowState() & ~Qt::WindowMinimized);
    if (f_.isVisible()) {
        f_.raise();
        f_.activateWindow();
    }
    TGTrayIcon_->setActive(false);
}

bool WindowHiding::FormCloseQuery() {
    if (!f_.optMinToTray->isChecked() || !f_.optCloseToTray->isChecked()) return true;
    const bool canClose = !TGTrayIcon_->ShowApp();
    minimiseApplication();
    return canClose;
}

void WindowHiding::minimiseApplication() {
    if (f_.isVisible())
        f_.showMinimized();
    else // a window in the tray stays hidden
        f_.setWindowState(f_.windowState() | Qt::WindowMinimized);
}

void WindowHiding::AppEventsMinimize() {
    if (TGTrayIcon_->ShowApp()) HideToTray();
}

void WindowHiding::AppEventsActivate() {
    if (f_.optActivateAutoSearch->isChecked()) pressSearchKeepingPage();
}

void WindowHiding::TGTrayIconClick() {
    f_.miShow->trigger();
}

void WindowHiding::miShowClick() {
    ShowFromTray();
    if (f_.optTrayAutoSearch->isChecked()) pressSearchKeepingPage();
}

void WindowHiding::miExitClick() {
    f_.close();
}

void WindowHiding::optMinToTrayClick() {
    const bool on = f_.optMinToTray->isChecked();
    f_.optCloseToTray->setEnabled(on);
    f_.optTrayAutoSearch->setEnabled(on);
}

void WindowHiding::optHideHintsClick() {
    const bool shown = !f_.optHideHints->isChecked();
    hints_->setHintsShown(shown);
    if (!shown) QToolTip::hideText();
}

void WindowHiding::pressSearchKeepingPage() {
    f_.RememberActivePage();
    f_.search().AutomaticSearch();
    f_.RestoreActivePage();
}
