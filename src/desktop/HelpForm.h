#pragma once

#include "ui/AboutWindowUi.h"

#include <QDialog>

// The about window. Shown without being modal over a disabled main window; dismissing it (OK or the
// close box) enables the main window again.
class THelpForm final : public QDialog, public AboutWindowUi {
public:
    explicit THelpForm(QWidget* mainWindow);

    void bOKClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* mainWindow_;
};
