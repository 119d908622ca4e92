#include "search/TypeAnalysis.h"

#include "base/FileContent.h"
#include "base/FileHead.h"
#include "base/FileNames.h"
#include "base/ProposedName.h"
#include "core/CacheFind.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QTreeWidget>

namespace {
QString TypeCaption() {
    return QCoreApplication::translate("MainWindowUi", "Тип");
}
constexpr int kTypeColumn = ResultRow::ColumnOf(ResultRow::AttributesOrType);
} // namespace

void ReadFailures::report(TCacheFindForm& form) const {
    if (count == 0) return;
    QString text = first;
    if (count > 1) text += TypeAnalysis::tr("\n\nНе прочитано файлов: %1. Их тип не определён.").arg(count);
    MessageBox::showError(&form, text);
}

TypeAnalysis::TypeAnalysis(TCacheFindForm& form, EventPump& pump) : f_(form), pump_(pump) {
    connect(f_.miTypeAnalyze, &QAction::triggered, this, [this] { miTypeAnalyzeClick(); });
    connect(f_.cbAutoAnalyze, &QCheckBox::toggled, this, [this] { cbAutoAnalyzeClick(); });
}

void TypeAnalysis::AnalyseRowType(int row, ReadFailures& failures) {
    QTreeWidget* list = f_.lwFiles;
    const int current = SelectedRowIndex(list);
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item) return;
    const QString fileName = item->text(ResultRow::kCaption);
    const QString path = f_.SearchRoot + ResultRow::CellText(item, ResultRow::Folder) + fileName;

    RecognisedContent content;
    try {
        content = RecogniseContent(path);
    } catch (const FileReadError& error) {
        if (failures.count++ == 0) failures.first = error.message();
    }
    if (!content.address.isEmpty()) item->setToolTip(ResultRow::kCaption, content.address);

    // A name the row already has (found from a tag during the search, or typed) stays; the command-line
    // extraction proposes through ProposedMediaName, the same steps in one call.
    if (content.type == QStringLiteral("MP3") && ResultRow::CellText(item, ResultRow::NewName).isEmpty()) {
        SetNewNameCell(item, TagProposedName(*f_.TagHandle, path));
        if (row == current) f_.ShowCurrentRow();
    }
    ResultRow::SetCell(item, ResultRow::AttributesOrType, content.type);
    if (content.type.isEmpty() || !ResultRow::CellText(item, ResultRow::NewName).isEmpty()) return;
    SetNewNameCell(item, TypedFileName(fileName, content.address, content.type));
    if (row == current) f_.ShowCurrentRow();
}

void TypeAnalysis::miTypeAnalyzeClick() {
    QTreeWidget* list = f_.lwFiles;
    if (list->headerItem()->text(kTypeColumn) != TypeCaption()) {
        list->headerItem()->setText(kTypeColumn, TypeCaption());
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setText(kTypeColumn, QString());
    }
    if (SelectedRowIndex(list) < 0) return;

    // The list may change while the walk pumps events: the row count is read again before every row,
    // and a new search ends the walk.
    const quint64 generation = f_.SearchGeneration;
    ReadFailures failures;
    int i = 0;
    while (i < list->topLevelItemCount() && f_.SearchGeneration == generation) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isSelected()) AnalyseRowType(i, failures);
        if (f_.cbHideUnknown->isChecked() && item->text(kTypeColumn).isEmpty()) {
            f_.RenameRow = -1;
            delete list->takeTopLevelItem(i);
        } else {
            ++i;
        }
        pump_.pump();
    }
    failures.report(f_);
}

void TypeAnalysis::cbAutoAnalyzeClick() {
    const bool on = f_.cbAutoAnalyze->isChecked();
    if (on) f_.cbExt->setCurrentIndex(0);
    f_.cbExt->setEnabled(!on);
    f_.bExtPlus->setEnabled(!on);
    f_.bExtMinus->setEnabled(!on);
}
