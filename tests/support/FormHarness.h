#pragma once

#include "window/CacheFind.h"

#include <QFont>
#include <QTemporaryDir>
#include <memory>

class QComboBox;
class QTreeWidget;

// The entries of a history list, top first.
QStringList HistoryOf(const QComboBox* box);
// Answers the next n message boxes with OK.
void Expect(int n);

// The desktop's font at the given size while it lives (the window takes its font and its scale from it as it
// is made); the font before comes back after.
class DesktopFontSize final {
public:
    explicit DesktopFontSize(double points);
    ~DesktopFontSize();
    DesktopFontSize(const DesktopFontSize&) = delete;
    DesktopFontSize& operator=(const DesktopFontSize&) = delete;

private:
    QFont previous_;
};

// A settings file that starts the window as designed: every check box unchecked, no extension lists
// beyond "*", an empty path box, and no first start.
extern const QByteArray kDesignedSettings;

// The real main window, made in a temporary working folder with the user folders of Qt's test mode. The
// folder holds a settings file with the given text, which the window reads as it is made. The desktop's
// font is the design's 8 pt unless another size is given.
class FormHarness final {
public:
    explicit FormHarness(const QByteArray& settings = kDesignedSettings, double desktopPoints = 8);
    ~FormHarness();
    TCacheFindForm& form() { return *form_; }
    TCacheFindForm* operator->() { return form_.get(); }

    // Types a path into the path box, like the user.
    void setPath(const QString& path);
    void search(); // clicks the search button
    // Captions (column 0) of the result list, top to bottom.
    QStringList captions() const;
    QStringList column(int column) const;
    QString status() const;
    // The working folder and the settings file in it.
    QString workDir() const { return workDir_.path(); }
    QString settingsFile() const;
    // Destroys the window (which saves its settings); form() is gone afterwards.
    void destroyForm() { form_.reset(); }

private:
    QTemporaryDir workDir_;
    QString previousDir_;
    DesktopFontSize font_;
    std::unique_ptr<TCacheFindForm> form_;
};
