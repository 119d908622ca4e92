/*
 * Picks a folder with a QFileDialog in directory mode. When tests have queued answers, it takes
 * the oldest one without showing anything. StartFolder maps BrowseFor to a folder of this desktop,
 * found through QStandardPaths or fixed system paths, and falls back to the home folder. Execute
 * stores Title in a static slot before anything else, so lastTitle reports it whether the dialog
 * was shown or answered from the queue.
 */
#include "desktop/SelectFolderDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>
#include <deque>

namespace {
std::deque<std::optional<QString>>& QueuedChoices() {
    static std::deque<std::optional<QString>> choices;
    return choices;
}
QString& LastTitle() {
    static QString title;
    return title;
}

QWidget* OwnerWindow(QObject* owner) {
    for (QObject* o = owner; o; o = o->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(o)) return widget->window();
    }
    return nullptr;
}
} // namespace

TSelectFolderDialog::TSelectFolderDialog(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("sfd"));
}

QString TSelectFolderDialog::StartFolder() const {
    const auto writable = [](QStandardPaths::StandardLocation location) {
        return QStandardPaths::writableLocation(location);
    };
    QString folder;
    switch (BrowseFor) {
    case sfbfDesktop:
    case sfbfDesktopDirectory: folder = writable(QStandardPaths::DesktopLocation); break;
    case sfbfPersonal: folder = writable(QStandardPaths::DocumentsLocation); break;
    case sfbfPrograms:
    case sfbfStartMenu: folder = writable(QStandardPaths::ApplicationsLocation); break;
    case sfbfCommonPrograms:
    // The "common" kinds map to the system-wide folders, not to the user's own.
    case sfbfCommonStartMenu: folder = QStringLiteral("/usr/share/applications"); break;
    case sfbfStartup:
    case sfbfAltStartUp:
        // The user's autostart folder under the config location, typically ~/.config/autostart.
        folder = writable(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
        break;
    case sfbfCommonStartUp:
    case sfbfCommonAltStartUp: folder = QStringLiteral("/etc/xdg/autostart"); break;
    case sfbfBitBucket:
        // The freedesktop trash, typically ~/.local/share/Trash.
        folder = writable(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
        break;
    case sfbfDrives: folder = QStringLiteral("/"); break;
    case sfbfFonts: folder = writable(QStandardPaths::FontsLocation); break;
    case sfbfTemplates: folder = writable(QStandardPaths::TemplatesLocation); break;
    case sfbfAppData: folder = writable(QStandardPaths::GenericDataLocation); break;
    case sfbfInternetCache: folder = writable(QStandardPaths::GenericCacheLocation); break;
    // Network places, printers, the control panel, browser favourites, cookies and history, the shared
    // desktop: nothing of that meaning on this system.
    case sfbfInternet:
    case sfbfControls:
    case sfbfPrinters:
    case sfbfFavorites:
    case sfbfRecent:
    case sfbfSendto:
    case sfbfNetwork:
    case sfbfNethood:
    case sfbfCommonDesktopDirectory:
    case sfbfPrintHood:
    case sfbfCommonFavorites:
    case sfbfCookies:
    // These kinds leave folder empty, so the home folder is used.
    case sfbfHistory: break;
    }
    // A folder that is named but does not exist, such as an autostart folder not made yet, also
    // gives the home folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

bool TSelectFolderDialog::Execute() {
    // The title is recorded before the queue is checked, so a queued answer still leaves it for
    // lastTitle.
    LastTitle() = Title;
    std::optional<QString> choice;
    if (!QueuedChoices().empty()) {
        // A queued nullopt is taken and acts as a cancel.
        choice = QueuedChoices().front();
        QueuedChoices().pop_front();
    } else {
        // The folder comes back as chosen: a link to a folder is not replaced by the folder it leads to.
        QFileDialog::Options options = QFileDialog::DontResolveSymlinks;
        // Of Options, only sfdoBrowseIncludeFiles is read: it lets files be listed alongside
        // folders.
        if (!Options.contains(sfdoBrowseIncludeFiles)) options |= QFileDialog::ShowDirsOnly;
        // Hidden folders are shown: every browser keeps its cache in one (~/.cache, ~/.mozilla).
        QFileDialog dialog(OwnerWindow(parent()), Title, StartFolder());
        dialog.setObjectName(QStringLiteral("sfdDialog"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOptions(options);
        // Hidden entries are added to the dialog's existing filter rather than replacing that
        // filter.
        dialog.setFilter(dialog.filter() | QDir::Hidden);
        // An accepted dialog with no selection, or with an empty path, counts as a cancel.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            const QString folder = dialog.selectedFiles().constFirst();
            if (!folder.isEmpty()) choice = folder;
        }
    }
    if (!choice) return false;
    SelectedFolder = *choice;
    return true;
}

void TSelectFolderDialog::setNextChoice(std::optional<QString> choice) {
    QueuedChoices().push_back(std::move(choice));
}

QString TSelectFolderDialog::lastTitle() {
    return LastTitle();
}
