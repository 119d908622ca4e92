#include "window/WindowHiding.h"

#include "desktop/ProgramIdentity.h"
#include "window/CacheFind.h"
#include "desktop/HintSwitch.h"
#include "desktop/TrayIcon.h"

#include <QAction>
#include <QApplicationStateChangeEvent>
#include <QCheckBox>
#include <QCoreApplication>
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
    } else if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationStateChange) {
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive)
            AppEventsActivate();
    }
    return QObject::eventFilter(watched, event);
}

void WindowHiding::HideToTray() {
    if (!f_.optMinToTray->isChecked()) return;
    TGTrayIcon_->setActive(true);
    TGTrayIcon_->setShowApp(false);
}

void WindowHiding::ShowFromTray() {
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
    f_.bSearch->click();
    f_.RestoreActivePage();
}
