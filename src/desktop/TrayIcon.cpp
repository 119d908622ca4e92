/*
 * Wraps QSystemTrayIcon behind the component's properties. The system icon is made lazily by
 * systemIcon(), which only AddIcon calls. Until then the setters just store the icon, tool tip and
 * menu, which are applied when the icon is made. setShowApp hides the window into the tray, or
 * minimises it when there is no tray, and records in hidBy_ whether it hid a visible window.
 */
#include "desktop/TrayIcon.h"

#include <QCursor>
#include <QWidget>

TTrayIcon::TTrayIcon(QObject* owner, QWidget* appWindow) : QObject(owner), appWindow_(appWindow) {
    setObjectName(QStringLiteral("TGTrayIcon"));
}

QSystemTrayIcon* TTrayIcon::systemIcon() {
    if (!systemIcon_) {
        systemIcon_ = new QSystemTrayIcon(icon_, this);
        systemIcon_->setToolTip(toolTip_);
        systemIcon_->setContextMenu(popupMenu_);
        connect(systemIcon_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { trayActivated(reason); });
    }
    return systemIcon_;
}

TTrayIcon::~TTrayIcon() {
    // The icon leaves the tray with the program.
    if (active_) RemoveIcon();
}

void TTrayIcon::setActive(bool active) {
    // Setting the same value again does nothing, so the icon is not added or removed twice.
    if (active == active_) return;
    active_ = active;
    if (active)
        AddIcon();
    else
        RemoveIcon();
}

void TTrayIcon::setIcon(const QIcon& icon) {
    icon_ = icon;
    if (systemIcon_) systemIcon_->setIcon(icon);
    UpdateIcon();
}

void TTrayIcon::setToolTip(const QString& tip) {
    // The tip is cut to kToolTipLength: an 80-character tip keeps its first 62 characters.
    toolTip_ = tip.left(kToolTipLength);
    UpdateIcon();
}

void TTrayIcon::setPopupMenu(QMenu* menu) {
    popupMenu_ = menu;
    if (systemIcon_) systemIcon_->setContextMenu(menu);
}

void TTrayIcon::setShowApp(bool show) {
    showApp_ = show;
    if (!appWindow_) return;
    if (show) {
        // Only a window this component hid is shown again.
        if (hidBy_) appWindow_->show();
        hidBy_ = false;
        return;
    }
    if (trayAvailable()) {
        // Once set, hidBy_ stays true across repeated hides, even after the window is already
        // hidden.
        hidBy_ = hidBy_ || appWindow_->isVisible();
        appWindow_->hide();
    } else if (appWindow_->isVisible()) {
        // No tray to come back from: the window stays on the task bar, minimised.
        appWindow_->showMinimized();
    }
}

bool TTrayIcon::AddIcon() {
    if (!trayAvailable()) return false;
    systemIcon()->show();
    return true;
}

bool TTrayIcon::UpdateIcon() {
    if (systemIcon_) systemIcon_->setToolTip(toolTip_);
    // An inactive icon reports success, since there is nothing to show.
    if (!active_) return true;
    return trayAvailable();
}

bool TTrayIcon::RemoveIcon() {
    if (!systemIcon_) return true;
    systemIcon_->hide();
    return trayAvailable();
}

bool TTrayIcon::ShowMessage(const QString& title, const QString& text) {
    // A balloon needs an icon that was made and is shown in an existing tray.
    if (!trayAvailable() || !systemIcon_ || !systemIcon_->isVisible()) return false;
    systemIcon_->showMessage(title, text, QSystemTrayIcon::Information);
    return true;
}

bool TTrayIcon::trayAvailable() const {
    return trayCheck_ ? trayCheck_() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::trayActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger: emit OnClick(); break;
    case QSystemTrayIcon::DoubleClick: emit OnDblClick(); break;
    case QSystemTrayIcon::Context:
        // The tray host has shown PopupMenu by now.
        emit OnRightClick(Qt::RightButton, Qt::NoModifier, QCursor::pos());
        break;
    default: break;
    }
}
