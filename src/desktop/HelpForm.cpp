/*
 * Runs the about window as one reused dialog. OK, Escape and the close box all end in bOKClick,
 * which enables the main window again and hides the dialog rather than closing it. Each show not
 * caused by the window system resets the normal look and reseeds random_ from the clock.
 * eventFilter turns hovering the link label into an underline and a pointing cursor, and a left
 * release on it into opening the readme. A Ctrl+Shift left press on the logo calls
 * SetJokeMode(true), which starts DodgeTimer, and each tick of that timer steps the window about.
 */
#include "desktop/HelpForm.h"

#include "names/FileNames.h"
#include "config/InterfaceLanguage.h"
#include "core/MessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace {
// The readme in the interface's language.
QString ReadmeName() {
    // Only the English interface gets readme_en.txt; every other language gets readme.txt.
    return CurrentInterfaceLanguage() == InterfaceLanguage::English ? QStringLiteral("readme_en.txt")
                                                                    : QStringLiteral("readme.txt");
}

QStringList DefaultReadmeFallbacks() {
    // The path is taken relative to the executable and cleaned, so a program in /opt/tg/bin looks
    // for /opt/tg/share/trovegleaner/readme.txt.
    QStringList fallbacks{QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/../share/trovegleaner/") + ReadmeName())};
#ifdef TROVEGLEANER_SOURCE_DIR
    // Exists only in builds that define TROVEGLEANER_SOURCE_DIR; it is appended after the
    // installed copy, so it is tried last.
    fallbacks << QStringLiteral(TROVEGLEANER_SOURCE_DIR "/data/") + ReadmeName();
#endif
    return fallbacks;
}
} // namespace

// With no parent the dialog is a top-level window of its own. startDir is held by reference, so
// bReadmeClick's change reaches the caller's string.
THelpForm::THelpForm(QWidget* mainWindow, QString& startDir)
    : QDialog(nullptr), readmeFallbacks(DefaultReadmeFallbacks()), mainWindow_(mainWindow),
      startDir_(startDir) {
    setObjectName(QStringLiteral("HelpForm"));
    setupUi(this);
    connect(bOK, &QAbstractButton::clicked, this, [this] { bOKClick(); });
    connect(bReadme, &QAbstractButton::clicked, this, [this] { bReadmeClick(); });
    connect(DodgeTimer, &QTimer::timeout, this, [this] { DodgeTimerTimer(); });
    // The label and the logo are not buttons, so their mouse events are caught here through
    // eventFilter.
    lLink->installEventFilter(this);
    Img->installEventFilter(this);
    // Puts the window in its normal look, and also stops DodgeTimer.
    SetJokeMode(false);
}

QString THelpForm::jokeCaption() {
    return tr("Программа захв0чена знаменитостью!");
}
QString THelpForm::jokeLinkText() {
    return tr("Сообщество");
}

void THelpForm::bOKClick() {
    mainWindow_->setEnabled(true);
    hide();
}

void THelpForm::reject() {
    bOKClick();
}

// The close is ignored so that the widget is only hidden, just as OK hides it.
void THelpForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    bOKClick();
}

void THelpForm::hideEvent(QHideEvent* event) {
    // Whatever hides the window gives the main window back; a minimise by the desktop (spontaneous)
    // leaves the window open.
    if (!event->spontaneous()) mainWindow_->setEnabled(true);
    QDialog::hideEvent(event);
}

void THelpForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        SetJokeMode(false);
        // A new seed on each opening gives every joke a different path across the screen.
        random_.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
    }
    QDialog::showEvent(event);
}

void THelpForm::bReadmeClick() {
    // The normalised folder is written back into the shared string; openReadme then appends the
    // readme's name to it directly.
    startDir_ = WithTrailingBackslash(startDir_);
    openReadme();
}

void THelpForm::openReadme() {
    // The start folder is tried first, then readmeFallbacks in their order; the first one that is
    // a regular file is opened.
    QStringList candidates{startDir_ + ReadmeName()};
    candidates += readmeFallbacks;
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            launcher_->openByAssociation(QFile::encodeName(candidate));
            return;
        }
    }
    // The message names only the start folder, although the fallbacks were tried as well.
    MessageBox::show(this, tr("Файл %1 не найден в папке %2").arg(ReadmeName(), startDir_), tr("Ошибка!"));
}

void THelpForm::lLinkClick() {
    // The link names the program; its page is the readme (no address of the web is given out).
    openReadme();
    // Clicking the link while in joke mode stops the window from moving.
    DodgeTimer->stop();
}

bool THelpForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lLink) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            const bool over = event->type() == QEvent::Enter;
            QFont font = lLink->font();
            font.setUnderline(over);
            lLink->setFont(font);
            // The cursor is set on the whole dialog, and it is unset when the mouse leaves the
            // label.
            if (over)
                setCursor(Qt::PointingHandCursor);
            else
                unsetCursor();
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            lLinkClick();
            // The release is consumed, so the label itself never sees it.
            return true;
        }
    } else if (watched == Img && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers secret = Qt::ControlModifier | Qt::ShiftModifier;
        // The mask test needs both Ctrl and Shift but allows other modifiers: Ctrl+Shift+Alt also
        // starts the joke.
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & secret) == secret) SetJokeMode(true);
    }
    return QDialog::eventFilter(watched, event);
}

void THelpForm::SetJokeMode(bool on) {
    imgSurprise->setVisible(on);
    // The timer is stopped in either mode, so turning the joke on again restarts it from a full
    // interval.
    DodgeTimer->stop();
    if (on) DodgeTimer->start();
    lText->setVisible(!on);
    lLink->setText(on ? jokeLinkText() : linkText());
    Img->setVisible(!on);
    square->setVisible(!on);
    setWindowTitle(on ? jokeCaption() : tr("О программе"));
    bReadme->setVisible(!on);
    eWMR->setVisible(!on);
    if (on) {
        MessageBox::show(this, tr("Появилась знаменитость! 0__0\n\nЯ на измене, я на измене!!"),
                         tr("Rud народ!"));
    }
}

void THelpForm::DodgeTimerTimer() {
    // Each step moves by -30 to +19 pixels on each axis; off the top or the left the window comes back
    // half a screen further in.
    const QRect screenArea = screen()->geometry();
    // bounded(50) gives 0 to 49, so a step is -30 to +19 and the window drifts up and left on
    // average. For example, y 100 with a draw of 10 gives 80.
    int top = y() + int(random_.bounded(50)) - 30;
    int left = x() + int(random_.bounded(50)) - 30;
    // On a screen 1080 high, a top of -12 becomes -12 + 540 = 528.
    if (top < 0) top += screenArea.height() / 2;
    if (left < 0) left += screenArea.width() / 2;
    move(left, top);
}
