#include "search/TypeAnalysis.h"

#include "analysis/EntryProbe.h"
#include "base/RowText.h"
#include "core/MainForm.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "media/FileContent.h"
#include "media/FileHead.h"
#include "names/FileNames.h"
#include "names/ProposedName.h"
#include "search/IdenticalRows.h"
#include "search/ResultList.h"
#include "search/RowFacts.h"
#include "search/StreamRows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {
constexpr int kTypeColumn = ResultRow::ColumnOf(ResultRow::AttributesOrType);
// The row is the medium: its size, its web address and the files it is read from in the caption's
// tooltip, and for a medium kept only in part how much of it is there in the type cell's tooltip.
void ShowMedium(QTreeWidgetItem* item, const RecognisedContent& content) {
    QStringList tip;
    if (!content.address.isEmpty()) tip << content.address;
    if (content.medium.joinedPieces > 0)
        tip << StreamPiecesText(content.medium);
    else if (content.medium.pieces.size() > 1)
        tip << content.medium.pieces;
    if (!tip.isEmpty()) item->setToolTip(ResultRow::kCaption, tip.join(u'\n'));
    if (content.entry.isEntry()) ResultRow::SetSize(item, content.size);
    QString part;
    if (content.medium.encrypted) {
        part = QCoreApplication::translate("TypeAnalysis", "зашифрованный поток: его части не соединить");
    } else if (!content.whole) {
        const int percent = content.medium.percentStored();
        part = percent < 0 ? QCoreApplication::translate("TypeAnalysis", "частично")
                           : QCoreApplication::translate("TypeAnalysis", "частично, %1%").arg(percent);
    }
    // A new row of a whole medium has no such tooltip to clear (setting one costs the row its data).
    if (!part.isEmpty() || !item->toolTip(kTypeColumn).isEmpty()) item->setToolTip(kTypeColumn, part);
    ResultRow::SetStoredPercent(
        item, content.whole || content.medium.encrypted ? ResultRow::kWhole : content.medium.percentStored());
}

} // namespace

void ReadFailures::report(MainForm& form) const {
    if (count == 0) return;
    QString text = first;
    if (count > 1) text += TypeAnalysis::tr("\n\nНе прочитано файлов: %1. Их тип не определён.").arg(count);
    MessageBox::showError(&form, text);
}

TypeAnalysis::TypeAnalysis(MainForm& form, EventPump& pump) : f_(form), pump_(pump) {
    connect(f_.miTypeAnalyze, &QAction::triggered, this, [this] { miTypeAnalyzeClick(); });
    connect(f_.cbAutoAnalyze, &QCheckBox::toggled, this, [this] { cbAutoAnalyzeClick(); });
}

void TypeAnalysis::AnalyseRowType(int row, ReadFailures& failures, const ContentAnalysis* prepared) {
    QTreeWidgetItem* item = f_.lwFiles->topLevelItem(row);
    if (!item) return;
    analyse(item, row == SelectedRowIndex(f_.lwFiles), failures, prepared);
}

void TypeAnalysis::AnalyseNewRow(QTreeWidgetItem* item, ReadFailures& failures,
                                 const ContentAnalysis* prepared) {
    analyse(item, false, failures, prepared);
}

void TypeAnalysis::analyse(QTreeWidgetItem* item, bool isCurrent, ReadFailures& failures,
                           const ContentAnalysis* prepared) {
    const QString fileName = item->text(ResultRow::kCaption);
    const QString path = f_.SearchRoot + ResultRow::CellText(item, ResultRow::Folder) + fileName;

    // One reader for the row: the recognition, the tag and the comparison with identical media read
    // the same open files (a sparse entry's ranges are checked once). A search that read the entry
    // already hands over what it found, and the file is opened again only to tell identical media apart.
    std::optional<ContentReader> reader;
    ContentAnalysis analysed;
    if (!prepared) {
        reader.emplace(path);
        analysed = AnalyseContent(*reader, path);
        prepared = &analysed;
    }
    const RecognisedContent& content = prepared->content;
    if (!prepared->failure.isEmpty() && failures.count++ == 0) failures.first = prepared->failure;
    ShowMedium(item, content);
    ShowMediaFacts(item, *prepared);

    // A name the row already has (found from a tag during the search, or typed) stays; the command-line
    // extraction proposes through ProposedMediaName, the same steps in one call.
    if (content.type == QStringLiteral("MP3") && ResultRow::CellText(item, ResultRow::NewName).isEmpty()) {
        SetNewNameCell(item, prepared->tagName);
        if (isCurrent) f_.ShowCurrentRow();
    }
    ResultRow::SetCell(item, ResultRow::AttributesOrType, content.type);
    if (!content.type.isEmpty()) {
        const QString earlier = identical_.earlierOf(f_.SearchGeneration, path, content.size,
                                                     reader ? &*reader : nullptr, prepared->print, item);
        if (!earlier.isEmpty()) {
            MarkDuplicateRow(f_.lwFiles, item, f_.SearchRoot, earlier, path, identical_.rowOf(earlier));
            return;
        }
    }
    if (content.type.isEmpty() || !ResultRow::CellText(item, ResultRow::NewName).isEmpty()) return;
    SetNewNameCell(item, prepared->typedName);
    if (isCurrent) f_.ShowCurrentRow();
}

void TypeAnalysis::miTypeAnalyzeClick() {
    QTreeWidget* list = f_.lwFiles;
    const std::vector<bool> selected = SelectedRowFlags(list);
    const int total = int(std::count(selected.begin(), selected.end(), true));
    // With nothing to analyse the list keeps what it shows (the attribute letters of every row too).
    if (total == 0) return;
    if (list->headerItem()->text(kTypeColumn) != ResultRow::TypeCaption()) {
        list->headerItem()->setText(kTypeColumn, ResultRow::TypeCaption());
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setText(kTypeColumn, QString());
    }
    if (f_.Searching) return;

    // The rows to analyse, in list order; their places are found again whenever the list changes while
    // the walk lets the window run (a row removed, the list sorted).
    std::vector<QTreeWidgetItem*> targets;
    std::vector<int> rows;
    targets.reserve(size_t(total));
    rows.reserve(size_t(total));
    for (int i = 0; i < int(selected.size()); ++i) {
        if (!selected[i]) continue;
        targets.push_back(list->topLevelItem(i));
        rows.push_back(i);
    }
    bool listChanged = false; // since the rows were last found
    bool everChanged = false; // at all during the walk
    QAbstractItemModel* model = list->model();
    const auto changed = [&listChanged, &everChanged] { listChanged = everChanged = true; };
    const QMetaObject::Connection watches[] = {
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
        connect(model, &QAbstractItemModel::rowsInserted, this, changed),
        connect(model, &QAbstractItemModel::layoutChanged, this, changed),
        connect(model, &QAbstractItemModel::modelReset, this, changed),
    };

    // The walk runs like a search: "Стоп" ends it, and a new search ends it too.
    f_.SetSearchRunning(true);
    f_.ProgressTimer->stop();
    const quint64 generation = ++f_.SearchGeneration;
    const int designedMaximum = f_.progressBar->maximum();
    f_.progressBar->setRange(0, total);
    f_.progressBar->setValue(0);
    f_.sbPanel0->setText(AnalysisProgressText(0, total));
    const int current = SelectedRowIndex(list);

    ReadFailures failures;
    std::vector<bool> unknown(targets.size(), false); // analysed, and the type stayed unknown
    const auto stillRunning = [&] { return f_.Searching && f_.SearchGeneration == generation; };
    int done = 0;
    for (; done < int(targets.size()) && stillRunning(); ++done) {
        if (listChanged) {
            relocate(targets, rows, done);
            listChanged = false;
        }
        if (rows[done] < 0) continue; // removed from the list meanwhile
        QTreeWidgetItem* item = targets[size_t(done)];
        analyse(item, rows[done] == current, failures);
        unknown[size_t(done)] = ResultRow::CellText(item, ResultRow::AttributesOrType).isEmpty();
        if (pump_.due()) {
            f_.progressBar->setValue(done + 1);
            f_.sbPanel0->setText(AnalysisProgressText(done + 1, total));
            pump_.pumpNow();
        }
    }
    for (const QMetaObject::Connection& watch : watches)
        disconnect(watch);

    // A newer search owns the list and the controls now.
    if (f_.SearchGeneration != generation) {
        failures.report(f_);
        return;
    }
    if (f_.Searching) f_.SetSearchRunning(false);
    f_.progressBar->setRange(0, designedMaximum);
    f_.progressBar->setValue(0);
    // The rows analysed before a change have moved too.
    if (everChanged) relocate(targets, rows, 0);
    if (f_.cbHideUnknown->isChecked()) {
        std::vector<bool> remove(size_t(list->topLevelItemCount()), false);
        bool any = false;
        for (size_t k = 0; k < targets.size(); ++k) {
            if (!unknown[k] || rows[k] < 0) continue;
            remove[size_t(rows[k])] = true;
            any = true;
        }
        if (any) {
            f_.RenameRow = -1;
            RemoveFlaggedRows(list, remove);
        }
    }
    f_.resultList().lwFilesSelectItem();
    failures.report(f_);
}

void TypeAnalysis::relocate(const std::vector<QTreeWidgetItem*>& targets, std::vector<int>& rows, int from) {
    std::unordered_map<const QTreeWidgetItem*, int> place;
    for (int i = 0; i < f_.lwFiles->topLevelItemCount(); ++i)
        place.emplace(f_.lwFiles->topLevelItem(i), i);
    for (size_t k = size_t(from); k < targets.size(); ++k) {
        const auto at = place.find(targets[k]);
        rows[k] = at == place.end() ? -1 : at->second;
    }
}

QString AnalysisProgressText(int done, int total) {
    return QCoreApplication::translate("TypeAnalysis", "Анализ типа файлов: %1 из %2").arg(done).arg(total);
}

void TypeAnalysis::cbAutoAnalyzeClick() {
    const bool on = f_.cbAutoAnalyze->isChecked();
    if (on) f_.cbExt->setCurrentIndex(0);
    f_.cbExt->setEnabled(!on);
    f_.bExtPlus->setEnabled(!on);
    f_.bExtMinus->setEnabled(!on);
}
