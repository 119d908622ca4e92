#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

// The notification-area icon of a window. Active puts the icon into the tray; ShowApp false takes the
// window off the task bar (it is hidden), true brings it back. A left click, a double click and a right
// click on the icon are reported; a right click shows PopupMenu first (the desktop's tray host shows it).
//
// Where the desktop has no tray, the component keeps its state as if there were one, but a window that
// ShowApp false would hide is minimised instead, so the user can always get it back.
class TTrayIcon final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(QIcon Icon READ Icon WRITE setIcon)
    Q_PROPERTY(bool ShowApp READ ShowApp WRITE setShowApp)
    Q_PROPERTY(QString ToolTip READ ToolTip WRITE setToolTip)
    Q_PROPERTY(QMenu* PopupMenu READ PopupMenu WRITE setPopupMenu)

public:
    // The tray can hold 63 characters and the closing zero of the original notification record.
    static constexpr int kToolTipLength = 62;

    TTrayIcon(QObject* owner, QWidget* appWindow);
    ~TTrayIcon() override;

    bool Active() const { return active_; }
    void setActive(bool active);
    QIcon Icon() const { return icon_; }
    void setIcon(const QIcon& icon);
    bool ShowApp() const { return showApp_; }
    // Shows or hides the window even when the value does not change.
    void setShowApp(bool show);
    QString ToolTip() const { return toolTip_; }
    void setToolTip(const QString& tip);
    QMenu* PopupMenu() const { return popupMenu_; }
    void setPopupMenu(QMenu* menu);

    // Whether the icon reached a tray; without one the calls succeed at nothing and say so.
    bool AddIcon();
    bool UpdateIcon();
    bool RemoveIcon();

    // A balloon message at the icon; false when the icon is in no tray (the caller tells it otherwise).
    bool ShowMessage(const QString& title, const QString& text);
    // Whether the desktop has a tray: the system's answer unless a test pretends otherwise.
    bool trayAvailable() const;
    void setTrayAvailableCheck(std::function<bool()> check) { trayCheck_ = std::move(check); }

    // What the tray reports about the mouse on the icon; the system icon's activations come here.
    void trayActivated(QSystemTrayIcon::ActivationReason reason);

signals:
    void OnClick();
    void OnDblClick();
    void OnRightClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);

private:
    // Made when the icon is first needed: it asks the desktop (over D-Bus) what kind of tray it has,
    // which the start of the program need not wait for.
    QSystemTrayIcon* systemIcon();

    QWidget* appWindow_;
    QSystemTrayIcon* systemIcon_ = nullptr;
    std::function<bool()> trayCheck_;
    bool active_ = false;
    bool showApp_ = true;
    // The window was hidden by ShowApp false and is shown again by ShowApp true; a window that was never
    // shown is not shown by the component.
    bool hidBy_ = false;
    QIcon icon_;
    QString toolTip_;
    QPointer<QMenu> popupMenu_;
};
