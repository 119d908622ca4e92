#pragma once

#include "core/CacheFind.h"

#include <QTemporaryDir>
#include <memory>

class QComboBox;
class QTreeWidget;

// The entries of a history list, top first.
QStringList HistoryOf(const QComboBox* box);
// Answers the next n message boxes with OK.
void Expect(int n);

// The real main window, made in a temporary working folder with the user folders of Qt's test mode.
class FormHarness final {
public:
    FormHarness();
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

private:
    QTemporaryDir workDir_;
    QString previousDir_;
    std::unique_ptr<TCacheFindForm> form_;
};
