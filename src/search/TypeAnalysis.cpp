#include "search/TypeAnalysis.h"

#include "base/FileContent.h"
#include "base/FileHead.h"
#include "base/FileNames.h"
#include "base/ProposedName.h"
#include "base/RowText.h"
#include "core/CacheFind.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "search/IdenticalRows.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QTreeWidget>

namespace {
const QString kTypeCaption = QStringLiteral("Тип");
constexpr int kTypeColumn = ResultRow::ColumnOf(ResultRow::AttributesOrType);
// The row is the medium: its size, its web address and the files it is read from in the caption's
// tooltip, and for a medium kept only in part how much of it is there in the type cell's tooltip.
void ShowMedium(QTreeWidgetItem* item, const RecognisedContent& content) {
    QStringList tip;
    if (!content.address.isEmpty()) tip << content.address;
    if (content.medium.pieces.size() > 1) tip << content.medium.pieces;
    if (!tip.isEmpty()) item->setToolTip(ResultRow::kCaption, tip.join(u'\n'));
    if (content.entry.isEntry()) ResultRow::SetCell(item, ResultRow::Size, SizeText(content.size));
    QString part;
    if (!content.whole) {
        const int percent = content.medium.percentStored();
        part = percent < 0 ? QCoreApplication::translate("TypeAnalysis", "частично")
                           : QCoreApplication::translate("TypeAnalysis", "частично, %1%").arg(percent);
    }
    item->setToolTip(kTypeColumn, part);
}

} // namespace

void ReadFailures::report(TCacheFindForm& form) const {
    if (count == 0) return;
    QString text = first;
    if (count > 1) text += QStringLiteral("\n\nНе прочитано файлов: %1. Их тип не определён.").arg(count);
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
    ShowMedium(item, content);

    // A name the row already has (found from a tag during the search, or typed) stays; the command-line
    // extraction proposes through ProposedMediaName, the same steps in one call.
    if (content.type == QStringLiteral("MP3") && ResultRow::CellText(item, ResultRow::NewName).isEmpty()) {
        SetNewNameCell(item, TagProposedName(*f_.TagHandle, path));
        if (row == current) f_.ShowCurrentRow();
    }
    ResultRow::SetCell(item, ResultRow::AttributesOrType, content.type);
    if (!content.type.isEmpty()) {
        const QString earlier = identical_.earlierOf(f_.SearchGeneration, path, content.size);
        if (!earlier.isEmpty()) {
            MarkDuplicateRow(list, item, f_.SearchRoot, earlier, path);
            return;
        }
    }
    if (content.type.isEmpty() || !ResultRow::CellText(item, ResultRow::NewName).isEmpty()) return;
    SetNewNameCell(item, TypedFileName(fileName, content.address, content.type));
    if (row == current) f_.ShowCurrentRow();
}

void TypeAnalysis::miTypeAnalyzeClick() {
    QTreeWidget* list = f_.lwFiles;
    if (list->headerItem()->text(kTypeColumn) != kTypeCaption) {
        list->headerItem()->setText(kTypeColumn, kTypeCaption);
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
