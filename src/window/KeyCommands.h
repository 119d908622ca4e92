#pragma once

#include <QObject>

class QAbstractButton;
class QKeyEvent;
class TCacheFindForm;

// The window-wide keyboard commands. They work while one of the main input controls has the focus (the
// window has no key handling of its own), and the focused control still gets the key afterwards. The
// result list adds its own keys for removing rows, playing, seeking and the volume.
class KeyCommands final : public QObject {
public:
    explicit KeyCommands(TCacheFindForm& form);

    void HandleCommandKey(const QKeyEvent& key);
    void lwFilesKeyDown(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the button's click handler, as the commands do whether or not the button is enabled or shown.
    static void press(QAbstractButton* button);
    // Presses the button with the page the user is on kept.
    void pressKeepingPage(QAbstractButton* button);
    void ctrlQ();
    void ctrlS();
    void ctrlU();
    void moveSlider(bool position, int steps);

    TCacheFindForm& f_;
};
