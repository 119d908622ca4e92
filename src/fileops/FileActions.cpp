#include "fileops/FileActions.h"

#include "base/FileNameCodec.h"
#include "core/EnterKey.h"
#include "core/HistoryList.h"
#include "core/MainForm.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "desktop/OpenFileDialog.h"
#include "fileops/CopyPage.h"
#include "fileops/ShellFileOps.h"
#include "fileops/StreamDeletion.h"
#include "media/AssembledMedia.h"
#include "media/FileContent.h"
#include "names/FileNames.h"
#include "search/ResultList.h"
#include "ui/AnchorLayout.h"
#include "ui/InterfaceScale.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

QString RowPath(const MainForm& f, const QTreeWidgetItem* row) {
    return f.SearchRoot + ResultRow::CellText(row, ResultRow::Folder) + row->text(ResultRow::kCaption);
}

} // namespace

FileActions::FileActions(MainForm& form, CopyPage& copy) : f_(form), copy_(copy) {
    od1 = new TOpenDialog(&f_);
    od1->setObjectName(QStringLiteral("od1"));
    // Linux applications carry no extension of their own, so the application filter takes every file.
    od1->Filter = tr("Приложения (*)");

    connect(f_.bErase, &QAbstractButton::clicked, this, [this] { bEraseClick(); });
    connect(f_.miErase, &QAction::triggered, this, [this] { miEraseClick(); });
    connect(f_.optEnableEraseOption, &QCheckBox::toggled, this, [this] { optEnableEraseOptionClick(); });
    connect(f_.bOpen, &QAbstractButton::clicked, this, [this] { bOpenClick(); });
    connect(f_.miOpen, &QAction::triggered, this, [this] { miOpenClick(); });
    connect(f_.bProgramsPlus, &QAbstractButton::clicked, this, [this] { bProgramsPlusClick(); });
    connect(f_.bProgramsMinus, &QAbstractButton::clicked, this, [this] { bProgramsMinusClick(); });
    connect(f_.bOpenPath, &QAbstractButton::clicked, this, [this] { bOpenPathClick(); });
    connect(f_.bFileFolderOpen, &QAbstractButton::clicked, this, [this] { bFileFolderOpenClick(); });
    connect(f_.miFolder, &QAction::triggered, this, [this] { miFolderClick(); });
    connect(f_.bOpenFolder, &QAbstractButton::clicked, this, [this] { bOpenFolderClick(); });
    // Enter in the application box opens.
    PressOnEnter(this, {f_.cbPrograms}, [this] { bOpenClick(); });
    // The designed layout is the one of the unchecked option; this also disables the hidden button.
    optEnableEraseOptionClick();
}

FileActions::~FileActions() = default;

void FileActions::bEraseClick() {
    QTreeWidget* list = f_.lwFiles;
    const std::vector<bool> selected = SelectedRowFlags(list);
    const int count = int(std::count(selected.begin(), selected.end(), true));
    if (count == 0) {
        MessageBox::show(&f_, tr("Ничего не выделено!"), tr("Ошибка"));
        return;
    }
    if (MessageBox::show(&f_, tr("Вы действительно хотите физически удалить с диска выделенные файлы?"),
                         tr("Подтверждение"), MessageBox::Buttons::OkCancel) != MessageBox::Answer::Ok) {
        return;
    }
    f_.prBarCopy->setValue(0);
    f_.RenameRow = -1;
    f_.prBarCopy->setMaximum(count);

    std::vector<bool> deleted(selected.size(), false);
    bool aborted = false;
    int removedFiles = 0;
    for (int i = 0; i < int(selected.size()) && !aborted; ++i) {
        if (!selected[i]) continue;
        const QString path = RowPath(f_, list->topLevelItem(i));
        // A stream's row stands for all its pieces; declined, the row and its files stay.
        const QStringList files = StreamDeletion::FilesOfRow(&f_, path);
        if (files.isEmpty()) {
            AdvanceCopyProgress(f_.prBarCopy);
            continue;
        }
        f_.ReleasePlayerFile(path);
        for (const QString& file : files) {
            // A piece the browser removed meanwhile is gone already.
            if (file != path && !QFileInfo::exists(file)) continue;
            if (!ShellDeleteFile(&f_, file)) {
                MessageBox::show(&f_, tr("Удаление прервано"), tr("Ошибка!"));
                aborted = true;
                break;
            }
            ++removedFiles;
        }
        if (aborted) break;
        if (files.size() > 1) AssembledMedia::remove(path);
        deleted[i] = true;
        AdvanceCopyProgress(f_.prBarCopy);
    }
    f_.prBarCopy->setValue(0);
    // Only the rows whose files are gone leave the list: the file that could not be deleted, and those
    // after it, are still on disk and keep their selected rows.
    RemoveFlaggedRows(list, deleted);
    f_.resultList().lwFilesSelectItem();
    if (!aborted && f_.optCopyMsg->isChecked()) {
        MessageBox::show(&f_, tr("Было удалено %n файлов", "", removedFiles), tr("Удаление завершено"));
    }
}

void FileActions::miEraseClick() {
    f_.RememberActivePage();
    f_.bErase->click();
    f_.RestoreActivePage();
}

void FileActions::optEnableEraseOptionClick() {
    const bool on = f_.optEnableEraseOption->isChecked();
    f_.miErase->setVisible(on);
    // The designed places, which the page's layout widens with the window.
    const auto place = [](QWidget* w, const QRect& designed) {
        if (AnchorLayout* layout = AnchorLayout::of(w))
            layout->setDesignedGeometry(w, designed);
        else
            w->setGeometry(InterfaceScale::Scaled(designed));
    };
    place(f_.bClear, QRect(on ? 112 : 8, 72, 97, 33));
    place(f_.bErase, QRect(8, 72, 97, 33));
    f_.bErase->setEnabled(on);
    f_.bErase->setVisible(on);
    place(f_.prBarCopy, QRect(on ? 224 : 120, 72, on ? 217 : 321, 32));
}

void FileActions::bOpenClick() {
    const int current = SelectedRowIndex(f_.lwFiles);
    if (current < 0) {
        MessageBox::show(&f_, tr("Вы ничего не выбрали!"), tr("Ошибка!"));
        return;
    }
    // The file is the one the rename page shows; only the recognised type is read from the row.
    const QString shown = f_.lFullPath->text();
    const QString path = f_.SearchRoot + shown;

    const QTreeWidgetItem* row = f_.lwFiles->topLevelItem(current);
    const QString type = ResultRow::CellText(row, ResultRow::AttributesOrType);
    const QString sixthCaption =
        f_.lwFiles->headerItem()->text(ResultRow::ColumnOf(ResultRow::AttributesOrType));
    const bool typed = sixthCaption == ResultRow::TypeCaption() && !type.isEmpty();
    // A browser's cache entry is opened through its preview copy, which holds just the body, so that
    // any application gets the file the server sent.
    const bool entry = typed && ContentReader(path).entry().isEntry();

    const QString program = f_.cbPrograms->currentText();
    if (SelectedPosition(f_.cbPrograms) != 0 && program != f_.cbPrograms->itemText(0)) {
        if (!entry) {
            launcher_->startApplication(FileNameCodec::encode(program), FileNameCodec::encode(path));
            return;
        }
        const QString copy = PreviewCopyName(f_.AppDataDir, type);
        if (ShellCopyFile(&f_, path, copy, false))
            launcher_->startApplication(FileNameCodec::encode(program), FileNameCodec::encode(copy));
        return;
    }
    // The extension is the file's own: a dot in a folder name (a browser profile) does not count.
    if (!entry && !SplitFileName(shown.mid(shown.lastIndexOf(u'/') + 1)).extension.isEmpty()) {
        launcher_->openByAssociation(FileNameCodec::encode(path));
        return;
    }
    // Without an extension the desktop cannot tell the type; a copy named after the recognised type can.
    if (!typed) return;
    const QString copy = PreviewCopyName(f_.AppDataDir, type);
    f_.ReleasePlayerFile(copy);
    // A failed copy was reported by the copy itself; an older preview copy must not be opened instead.
    if (ShellCopyFile(&f_, path, copy, false)) launcher_->openByAssociation(FileNameCodec::encode(copy));
}

void FileActions::miOpenClick() {
    f_.RememberActivePage();
    f_.bOpen->click();
    f_.RestoreActivePage();
}

void FileActions::bProgramsPlusClick() {
    if (od1->Execute()) HistoryPush(od1->FileName, 0, f_.cbPrograms);
}

void FileActions::bProgramsMinusClick() {
    if (SelectedPosition(f_.cbPrograms) != 0) HistoryRemoveCurrent(f_.cbPrograms);
}

void FileActions::bOpenPathClick() {
    const int i = SelectedPosition(f_.cbPath);
    if (i < 0) return;
    launcher_->showFolder(FileNameCodec::encode(f_.cbPath->itemText(i)));
}

void FileActions::bFileFolderOpenClick() {
    // The folder of the file the rename page shows; the search root itself when it shows none.
    const QString shown = f_.lFullPath->text();
    const QString folder = f_.SearchRoot + shown.left(shown.lastIndexOf(u'/') + 1);
    if (folder.isEmpty()) return;
    launcher_->showFolder(FileNameCodec::encode(folder));
}

void FileActions::miFolderClick() {
    f_.RememberActivePage();
    f_.bFileFolderOpen->click();
    f_.RestoreActivePage();
}

void FileActions::bOpenFolderClick() {
    const QString folder = f_.cbFolders->currentText();
    if (folder.isEmpty()) {
        MessageBox::show(&f_, tr("Введите путь!"), tr("Ошибка!"));
        return;
    }
    if (!EnsureFolder(&f_, folder)) return;
    HistoryPush(folder, -1, f_.cbFolders);
    copy_.RebuildCopyToMenu();
    launcher_->showFolder(FileNameCodec::encode(folder));
}
