/*
 * Builds the real main window inside a temporary working folder, drives it the way a user would,
 * and reads back its result list and status panel. The constructor runs in a fixed order: test
 * mode, then the working folder, then the settings file, then the cleared message-box record, then
 * the window. The desktop font member is declared before the window, so the font is already set
 * when the window is made. The destructor removes the window before restoring the previous folder.
 */
#include "FormHarness.h"

#include "core/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

const QByteArray kDesignedSettings = QByteArrayLiteral("[Values]\n"
                                                       "cbPath.Text=\n"
                                                       "cbSubDirs.Checked=0\n"
                                                       "cbHideUnknown.Checked=0\n"
                                                       "[Extensions]\n"
                                                       "cbExt.Items.Count=1\n"
                                                       "[Options]\n"
                                                       "FirstStart=0\n"
                                                       "optDblClick.Checked=0\n"
                                                       "optDblClickRunApp.Checked=0\n"
                                                       "optBreakCopy.Checked=0\n"
                                                       "optCopyMsg.Checked=0\n"
                                                       "optTrayAutoSearch.Checked=0\n"
                                                       "optWriteID3.Checked=0\n");

// The current application font is kept so that the destructor can put it back exactly.
DesktopFontSize::DesktopFontSize(double points) : previous_(QApplication::font()) {
    QFont desktop = previous_;
    desktop.setPointSizeF(points);
    QApplication::setFont(desktop);
}

DesktopFontSize::~DesktopFontSize() {
    QApplication::setFont(previous_);
}

FormHarness::FormHarness(const QByteArray& settings, double desktopPoints)
    : previousDir_(QDir::currentPath()), font_(desktopPoints) {
    QStandardPaths::setTestModeEnabled(true);
    QDir::setCurrent(workDir_.path());
    QFile file(settingsFile());
    // A failed open or a short write stops the whole test run, so the window never starts with
    // partial settings.
    if (!file.open(QIODevice::WriteOnly) || file.write(settings) != settings.size())
        qFatal("cannot write settings");
    file.close();
    // Clearing this before the window exists means a test sees only the message boxes shown by
    // this window.
    MessageBox::clearShown();
    form_ = std::make_unique<TCacheFindForm>();
}

FormHarness::~FormHarness() {
    // The window saves its settings as it is destroyed, so it must go while the temporary folder
    // is still the current one.
    form_.reset();
    QDir::setCurrent(previousDir_);
}

QString FormHarness::settingsFile() const {
    return workDir_.filePath(QStringLiteral("TG_config.ini"));
}

void FormHarness::setPath(const QString& path) {
    form_->cbPath->lineEdit()->clear();
    // The text is typed key by key after clearing, so the edit box sends the same signals it would
    // for a user.
    QTest::keyClicks(form_->cbPath->lineEdit(), path);
}

void FormHarness::search() {
    form_->bSearch->click();
}

QStringList FormHarness::column(int column) const {
    QStringList out;
    // Only top-level rows are read; child rows are not included.
    for (int i = 0; i < form_->lwFiles->topLevelItemCount(); ++i) {
        out << form_->lwFiles->topLevelItem(i)->text(column);
    }
    return out;
}

QStringList FormHarness::captions() const {
    return column(0);
}

QString FormHarness::status() const {
    return form_->sbPanel0->text();
}

QStringList HistoryOf(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

void Expect(int n) {
    // Each call queues one OK answer, so n at zero or below queues nothing.
    for (int i = 0; i < n; ++i)
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
}
