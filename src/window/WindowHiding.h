#pragma once

#include <QObject>

class HintSwitch;
class TCacheFindForm;
class TTrayIcon;

// Hiding the main window in the tray and bringing it back: minimising, closing to the tray, the tray
// icon's click and menu, the auto-search on return and on activation, and the hints switch of the same
// settings page.
class WindowHiding final : public QObject {
public:
    explicit WindowHiding(TCacheFindForm& form);

    TTrayIcon* trayIcon() const { return TGTrayIcon_; }

    void HideToTray();
    void ShowFromTray();
    // Whether the window may close; with both hiding options it goes to the tray instead.
    bool FormCloseQuery();

    void AppEventsMinimize();
    void AppEventsActivate();
    void TGTrayIconClick();
    void miShowClick();
    void miExitClick();
    void optMinToTrayClick();
    void optHideHintsClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void minimiseApplication();
    void pressSearchKeepingPage();

    TCacheFindForm& f_;
    TTrayIcon* TGTrayIcon_;
    HintSwitch* hints_;
};
