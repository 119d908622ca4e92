#pragma once

#include "platform/DesktopLauncher.h"
#include "ui/AboutWindowUi.h"

#include <QDialog>
#include <QRandomGenerator>
#include <QStringList>
#include <memory>

// The about window. Shown without being modal over a disabled main window; however it is dismissed
// (OK, the close box, Escape) the main window is enabled again. It opens the readme through the desktop
// and hides a joke: a Ctrl+Shift+click on the logo changes its look and sends it running about the screen.
class THelpForm final : public QDialog, public AboutWindowUi {
    Q_DECLARE_TR_FUNCTIONS(THelpForm)

public:
    // startDir is the program's start folder, shared with the main window; the readme button gives it a
    // trailing "/".
    THelpForm(QWidget* mainWindow, QString& startDir);

    void bOKClick();
    void bReadmeClick();
    void lLinkClick();
    void SetJokeMode(bool on);
    void DodgeTimerTimer();

    // Where the readme is looked for after the start folder: the installed copy beside the program's
    // data, then the source tree's (a program run from its build folder).
    QStringList readmeFallbacks;
    // Tests put a recorder here; the desktop's own handlers otherwise.
    void setLauncher(std::unique_ptr<DesktopLauncher> launcher) { launcher_ = std::move(launcher); }
    QRandomGenerator& random() { return random_; }

    static QString jokeCaption();
    static QString jokeLinkText();

public:
    // Escape: dismissed like OK.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openReadme();

    QWidget* mainWindow_;
    QString& startDir_;
    std::unique_ptr<DesktopLauncher> launcher_ = MakeSystemLauncher();
    QRandomGenerator random_;
};
