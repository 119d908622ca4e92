/*
 * Asks for one existing file with Qt's static open dialog, unless tests have queued answers.
 * Execute takes the oldest queued answer instead, and shows the dialog only while the queue is
 * empty. The queue is static, so every instance shares it.
 */
#include "desktop/OpenFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>
#include <deque>

namespace {
std::deque<std::optional<QString>>& QueuedFileChoices() {
    static std::deque<std::optional<QString>> choices;
    return choices;
}

QWidget* DialogOwner(QObject* owner) {
    // Climbs the owner chain to the first widget and uses that widget's window as the dialog's
    // parent. With no widget the dialog has no parent.
    for (QObject* o = owner; o; o = o->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(o)) return widget->window();
    }
    return nullptr;
}
} // namespace

TOpenDialog::TOpenDialog(QObject* owner) : QObject(owner) {}

bool TOpenDialog::Execute() {
    std::optional<QString> choice;
    if (!QueuedFileChoices().empty()) {
        choice = QueuedFileChoices().front();
        QueuedFileChoices().pop_front();
    } else {
        // Starts in the folder of the previous choice. An empty FileName leaves the start folder
        // to Qt.
        const QString start = FileName.isEmpty() ? QString() : QFileInfo(FileName).absolutePath();
        const QString file = QFileDialog::getOpenFileName(DialogOwner(parent()), Title, start, Filter);
        if (!file.isEmpty()) choice = file;
    }
    if (!choice) return false;
    FileName = *choice;
    return true;
}

void TOpenDialog::setNextChoice(std::optional<QString> choice) {
    QueuedFileChoices().push_back(std::move(choice));
}
