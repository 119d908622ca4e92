#include "fileops/CopyPage.h"

#include "media/FileContent.h"
#include "media/FileHead.h"
#include "names/FileNames.h"
#include "media/Medium.h"
#include "base/RowText.h"
#include "names/TagFromName.h"
#include "core/MainForm.h"
#include "core/EnterKey.h"
#include "core/HistoryList.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "desktop/SelectFolderDialog.h"
#include "fileops/ShellFileOps.h"
#include "names/NameSanitizer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {
struct CopyJob {
    QString source;
    QString name;
};

// What of a row's medium the copy saves: all of it, or, for a medium the cache keeps only in part, its
// start (up to the first gap) under "<name> (partial).<ext>" when the user agrees. A medium of which no
// part can be saved goes to the copy whole, which refuses it with its message.
struct CopiedPart {
    MediumPart part = MediumPart::Whole;
    QString name;
    bool skip = false; // the user declined the part
};

CopiedPart PartToCopy(QWidget* parent, const CopyJob& job) {
    CopiedPart chosen{MediumPart::Whole, job.name, false};
    RecognisedContent content;
    try {
        content = RecogniseContent(job.source);
    } catch (const FileReadError&) {
        return chosen; // the copy reports what cannot be read
    }
    if (content.whole || !PartOfMediumCanBeSaved(content)) return chosen;
    const QString partName = PartialMediumName(job.name);
    const int percent = content.medium.percentStored();
    const QString share = percent < 0 ? QString() : CopyPage::tr(" (%1%)").arg(percent);
    const QString question =
        CopyPage::tr("В кэше есть только часть файла \"%1\"%2. Скопировать эту часть (%3) как \"%4\"?")
            .arg(job.name, share, SizeText(content.size), partName);
    if (MessageBox::show(parent, question, CopyPage::tr("Часть файла"), MessageBox::Buttons::OkCancel) !=
        MessageBox::Answer::Ok) {
        chosen.skip = true;
        return chosen;
    }
    return {MediumPart::UpToFirstGap, partName, false};
}

} // namespace

void AdvanceCopyProgress(QProgressBar* bar) {
    bar->setValue(bar->value() + 1);
    bar->repaint();
}

CopyPage::CopyPage(MainForm& form) : f_(form) {
    connect(f_.bCopy, &QAbstractButton::clicked, this, [this] { bCopyClick(); });
    connect(f_.bPlus, &QAbstractButton::clicked, this, [this] { bPlusClick(); });
    connect(f_.bMinus, &QAbstractButton::clicked, this, [this] { bMinusClick(); });
    // Enter in the destination box copies.
    PressOnEnter(this, {f_.cbFolders}, [this] { bCopyClick(); });
}

void CopyPage::bCopyClick() {
    const QString folder = f_.cbFolders->currentText();
    if (folder.isEmpty()) {
        MessageBox::show(&f_, tr("Введите путь для копирования!"), tr("Ошибка!"));
        return;
    }
    f_.prBarCopy->setValue(0);
    // Selection read from its ranges: asking every row whether it is selected costs a pass over the
    // ranges per row.
    const std::vector<bool> flagsBefore = SelectedRowFlags(f_.lwFiles);
    const int selected = int(std::count(flagsBefore.begin(), flagsBefore.end(), true));
    // The destination is checked, and perhaps created, before the selection is looked at.
    if (!EnsureFolder(&f_, folder)) return;
    if (selected == 0) {
        MessageBox::show(&f_, tr("Ничего не выделено!"), tr("Ошибка"));
        return;
    }
    f_.ApplyRenameEdits();
    f_.RenameRow = -1;
    f_.prBarCopy->setMaximum(selected);
    CopiedCount = 0;

    QList<CopyJob> jobs;
    const std::vector<bool> flags = SelectedRowFlags(f_.lwFiles);
    for (int i = 0; i < int(flags.size()); ++i) {
        if (!flags[i]) continue;
        const QTreeWidgetItem* row = f_.lwFiles->topLevelItem(i);
        const QString caption = row->text(ResultRow::kCaption);
        const QString newName = ResultRow::CellText(row, ResultRow::NewName);
        jobs.append({f_.SearchRoot + ResultRow::CellText(row, ResultRow::Folder) + caption,
                     newName.isEmpty() ? caption : newName});
    }

    const QString targetDir = WithTrailingBackslash(folder);
    bool aborted = false;
    // What this run wrote: a later file proposing the same name gets " (2)", " (3)", ... instead of
    // replacing it; the question stays for files that were there before.
    QSet<QString> written;
    for (const CopyJob& job : jobs) {
        bool copied = false;
        if (IsPlainFileName(job.name)) {
            const CopiedPart chosen = PartToCopy(&f_, job);
            if (chosen.skip) {
                AdvanceCopyProgress(f_.prBarCopy);
                continue;
            }
            const QString& name = chosen.name;
            QString target = targetDir + name;
            if (written.contains(target)) target = targetDir + FreeFileName(targetDir, name, written);
            // The tag goes into the copy before it has its name: never into a file that took that name meanwhile.
            CopyFinisher writeTag;
            if (f_.optWriteID3->isChecked() && SplitFileName(job.name).extension == QStringLiteral("mp3")) {
                writeTag = [this, &job](int fd) { return WriteTagFromNameInto(*f_.TagHandle, fd, job.name); };
            }
            copied = ShellCopyFile(&f_, job.source, target, true, writeTag, chosen.part);
            if (copied) written.insert(target);
        } else {
            MessageBox::showError(&f_, tr("Недопустимое имя файла: \"%1\"").arg(job.name));
        }
        if (!copied && f_.optBreakCopy->isChecked()) {
            MessageBox::show(&f_, tr("Копирование прервано"), tr("Ошибка!"));
            aborted = true;
            break;
        }
        if (copied) ++CopiedCount;
        AdvanceCopyProgress(f_.prBarCopy);
    }
    f_.prBarCopy->setValue(0);

    HistoryPush(folder, -1, f_.cbFolders);
    RebuildCopyToMenu();
    if (!aborted && f_.optCopyMsg->isChecked()) {
        MessageBox::show(&f_, tr("Было скопировано %n файлов", "", CopiedCount),
                         tr("Копирование успешно завершено"));
    }
}

void CopyPage::bPlusClick() {
    if (!f_.sfd->Execute()) return;
    HistoryPush(f_.sfd->SelectedFolder, -1, f_.cbFolders);
    RebuildCopyToMenu();
}

void CopyPage::bMinusClick() {
    HistoryRemoveCurrent(f_.cbFolders);
    RebuildCopyToMenu();
}

void CopyPage::miCopyToVariantOnClick(QAction* item) {
    const int k = int(f_.miCopyMenu->actions().indexOf(item));
    if (k < 0) return;
    if (k < f_.cbFolders->count()) {
        f_.cbFolders->setCurrentIndex(k);
        f_.cbFolders->setEditText(f_.cbFolders->itemText(k));
    } else {
        f_.RememberActivePage();
        f_.bPlus->click();
        f_.RestoreActivePage();
    }
    f_.RememberActivePage();
    f_.bCopy->click();
    f_.RestoreActivePage();
}

void CopyPage::RebuildCopyToMenu() {
    QMenu* menu = f_.miCopyMenu;
    const QList<QAction*> old = menu->actions();
    for (QAction* item : old) {
        menu->removeAction(item);
        item->deleteLater();
    }
    const auto addItem = [this, menu](QString caption) {
        // "&" would mark a shortcut letter in a menu; the folder shows as it is written.
        QAction* item = menu->addAction(caption.replace(u'&', QStringLiteral("&&")));
        connect(item, &QAction::triggered, this, [this, item] { miCopyToVariantOnClick(item); });
    };
    for (int i = 0; i < f_.cbFolders->count(); ++i)
        addItem(f_.cbFolders->itemText(i));
    menu->addSeparator();
    addItem(tr("другую папку..."));
}
