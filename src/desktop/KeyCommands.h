#pragma once

#include <QObject>

class QKeyEvent;
class TCacheFindForm;

// The window-wide keyboard commands. They work while one of the main input controls has the focus (the
// window has no key handling of its own), and the focused control still gets the key afterwards.
class KeyCommands final : public QObject {
public:
    explicit KeyCommands(TCacheFindForm& form);

    void HandleCommandKey(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ctrlS();

    TCacheFindForm& f_;
};
