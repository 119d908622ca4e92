#pragma once

#include <QObject>
#include <QtGlobal>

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
    // The automatic search, with the page the user is on kept.
    void pressSearchKeepingPage();
    // Boxes and dialogs of the program shown so far.
    quint64 DialogsSoFar() const;

    TCacheFindForm& f_;
    TTrayIcon* TGTrayIcon_;
    HintSwitch* hints_;
    quint64 dialogsShown_ = 0;
    // What was open when the program last lost the activation: an activation that only ends one of the
    // program's own boxes or dialogs starts no automatic search.
    quint64 dialogsAtDeactivation_ = 0;
    bool modalAtDeactivation_ = false;
};
