#pragma once

#include <QObject>
#include <QString>
#include <optional>

// A modal choice of one folder, with a title and a start folder. Execute() is true when the user confirmed
// a folder, which is then in SelectedFolder; on cancel SelectedFolder keeps its previous value.
class TSelectFolderDialog final : public QObject {
public:
    // Where the dialog starts.
    enum TSFBrowseFor { sfbfDesktop, sfbfPersonal, sfbfAppData, sfbfInternetCache };

    explicit TSelectFolderDialog(QObject* owner);

    QString SelectedFolder;
    QString Title = QStringLiteral("Выберите папку:");
    TSFBrowseFor BrowseFor = sfbfDesktop;

    bool Execute();

    // Tests answer the next dialog instead of showing it: a folder confirms it, nullopt cancels.
    static void setNextChoice(std::optional<QString> choice);
    // The title of the last dialog asked for (shown or answered), for tests.
    static QString lastTitle();

private:
    QString startFolder() const;
};
