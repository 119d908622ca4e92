#include "desktop/SelectFolderDialog.h"

#include <QDir>
#include <QFileDialog>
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

QString TSelectFolderDialog::startFolder() const {
    QStandardPaths::StandardLocation location = QStandardPaths::DesktopLocation;
    switch (BrowseFor) {
    case sfbfDesktop:
        location = QStandardPaths::DesktopLocation;
        break;
    case sfbfPersonal:
        location = QStandardPaths::DocumentsLocation;
        break;
    case sfbfAppData:
        location = QStandardPaths::GenericDataLocation;
        break;
    case sfbfInternetCache:
        location = QStandardPaths::GenericCacheLocation;
        break;
    }
    const QString folder = QStandardPaths::writableLocation(location);
    return QDir(folder).exists() ? folder : QDir::homePath();
}

bool TSelectFolderDialog::Execute() {
    LastTitle() = Title;
    std::optional<QString> choice;
    if (!QueuedChoices().empty()) {
        choice = QueuedChoices().front();
        QueuedChoices().pop_front();
    } else {
        const QString folder = QFileDialog::getExistingDirectory(OwnerWindow(parent()), Title, startFolder(),
                                                                 QFileDialog::ShowDirsOnly);
        if (!folder.isEmpty()) choice = folder;
    }
    if (!choice) return false;
    SelectedFolder = *choice;
    return true;
}

void TSelectFolderDialog::setNextChoice(std::optional<QString> choice) {
    QueuedChoices().push_back(std::move(choice));
}

QString TSelectFolderDialog::lastTitle() { return LastTitle(); }
