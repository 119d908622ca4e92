/*
 * Runs a search from the search page's criteria and keeps the page's controls in step with it.
 * Search checks the path and folder and clears the list. It builds SearchCriteria from the date,
 * size and extension fields and runs a FolderScan, which returns when the scan finishes or stops.
 * An automatic search reports only to the status bar and never stops a running search. It also
 * takes the user's typed names, selection and sort before clearing and gives them back afterwards.
 * The remaining handlers fill the date fields, enable controls and manage the path and extension
 * histories.
 */
#include "search/SearchPage.h"

#include "base/FileNameCodec.h"
#include "base/RowText.h"
#include "cache/FirefoxCacheStorage.h"
#include "core/EnterKey.h"
#include "core/HistoryList.h"
#include "core/MainForm.h"
#include "core/MessageBox.h"
#include "core/ResultRow.h"
#include "desktop/SelectFolderDialog.h"
#include "media/AssembledMedia.h"
#include "media/ContentCopy.h"
#include "names/FileNames.h"
#include "platform/FolderListing.h"
#include "search/FolderScan.h"
#include "search/ListMemory.h"
#include "search/ResultList.h"
#include "search/TypeAnalysis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cerrno>

namespace {
QString TypeCaption() {
    return QCoreApplication::translate("MainWindowUi", "Тип");
}
QString AttributesCaption() {
    return QCoreApplication::translate("MainWindowUi", "Атрибуты");
}
// A fixed moment that bFarAwayClick puts into the date and time fields.
const QDateTime kFarAway(QDate(1983, 6, 19), QTime(23, 59, 59));
} // namespace

SearchPage::SearchPage(MainForm& form, EventPump& pump) : f_(form), pump_(pump) {
    connectControls();
}

void SearchPage::connectControls() {
    connect(f_.bSearch, &QAbstractButton::clicked, this, [this] { bSearchClick(); });
    connect(f_.ProgressTimer, &QTimer::timeout, this, [this] { ProgressTimerTimer(); });
    connect(f_.cbDate, &QCheckBox::toggled, this, [this] { cbDateClick(); });
    connect(f_.cbSize, &QCheckBox::toggled, this, [this] { cbSizeClick(); });
    connect(f_.bFarAway, &QAbstractButton::clicked, this, [this] { bFarAwayClick(); });
    connect(f_.bNow, &QAbstractButton::clicked, this, [this] { bNowClick(); });
    connect(f_.miUseDate, &QAction::triggered, this, [this] { miUseDateClick(); });
    connect(f_.miSearchAgain, &QAction::triggered, this, [this] { miSearchAgainClick(); });
    connect(f_.bPathMinus, &QAbstractButton::clicked, this, [this] { bPathMinusClick(); });
    connect(f_.bPathPlus, &QAbstractButton::clicked, this, [this] { bPathPlusClick(); });
    connect(f_.bExtMinus, &QAbstractButton::clicked, this, [this] { bExtMinusClick(); });
    connect(f_.bExtPlus, &QAbstractButton::clicked, this, [this] { bExtPlusClick(); });
    // Enter in a criteria field presses the search button.
    PressOnEnter(this, {f_.cbPath, f_.cbExt, f_.eSize, f_.dtpDate, f_.dtpTime},
                 [this] { f_.bSearch->click(); });
}

void SearchPage::SetSearchRunning(bool running) {
    f_.Searching = running;
    if (running) {
        f_.bSearch->setText(tr("Стоп"));
        // The status starts at zero found, the timer steps the bar, and the hide-unknown box is
        // locked while the search runs.
        f_.sbPanel0->setText(FolderScan::tr("Подождите, выполняется поиск файлов. Найдено %n файлов", "", 0));
        f_.ProgressTimer->start();
        f_.cbHideUnknown->setEnabled(false);
    } else {
        // The caption is taken from the form's own translation context.
        f_.bSearch->setText(QCoreApplication::translate("MainWindowUi", "Найти"));
        f_.ProgressTimer->stop();
        f_.progressBar->setValue(0);
        f_.cbHideUnknown->setEnabled(true);
    }
}

void SearchPage::bSearchClick() {
    Search(SearchKind::User);
}

void SearchPage::AutomaticSearch() {
    Search(SearchKind::Automatic);
}

void SearchPage::Report(SearchKind kind, const QString& text) {
    // Nobody asked for an automatic search: it never raises a box (whose answer would activate the
    // window and start the next one), the status bar says what is wrong.
    if (kind == SearchKind::Automatic)
        f_.sbPanel0->setText(text);
    else
        MessageBox::showError(&f_, text);
}

void SearchPage::Search(SearchKind kind) {
    const bool automatic = kind == SearchKind::Automatic;
    // With no path a user search gets a message box and an automatic one only a status message;
    // the list is not cleared.
    if (f_.cbPath->currentText().isEmpty()) {
        if (automatic)
            f_.sbPanel0->setText(tr("Нет пути!"));
        else
            MessageBox::show(&f_, tr("Нет пути!"), tr("Ошибка!"));
        return;
    }
    // While a search runs, a user press only turns the controls back to idle and clears Searching;
    // it starts nothing new.
    if (f_.Searching) {
        // An automatic search never stops the one that runs.
        if (!automatic) SetSearchRunning(false);
        return;
    }
    if (!FolderCanBeSearched(kind)) return;
    // When stopping playback succeeded, the search page is brought to the front.
    if (stopPlaybackIfPlaying && stopPlaybackIfPlaying()) f_.PageCon->setCurrentWidget(f_.tsSearch);

    const auto clearList = [this] {
        f_.RenameRow = -1;
        f_.lwFiles->clear();
        // The streams of the last search are joined afresh from what the cache holds now.
        AssembledMedia::clear();
        // The new rows come in the order they are found: no column's order is shown any more.
        f_.lwFiles->header()->setSortIndicatorShown(false);
        const QString sixthCaption = f_.cbAutoAnalyze->isChecked() ? TypeCaption() : AttributesCaption();
        // The type column is captioned Type when analysis runs during the scan and Attributes
        // otherwise; it is rewritten only when it differs.
        if (f_.lwFiles->headerItem()->text(ResultRow::ColumnOf(ResultRow::AttributesOrType)) !=
            sixthCaption) {
            f_.lwFiles->headerItem()->setText(ResultRow::ColumnOf(ResultRow::AttributesOrType), sixthCaption);
        }
    };
    // A search the user asked for starts from an empty list, also when its criteria turn out wrong; an
    // automatic one keeps the list until it knows what it searches (and takes the user's work first).
    if (!automatic) clearList();

    SearchCriteria criteria;
    if (f_.cbDate->isChecked()) {
        // The bound is in seconds since the epoch, taken from the date and time fields as local
        // time.
        criteria.boundSecs = QDateTime(f_.dtpDate->date(), f_.dtpTime->time()).toSecsSinceEpoch();
    }
    if (f_.cbSize->isChecked()) {
        qint64 kilobytes = 0;
        // The field is in kilobytes, and both bounds keep kilobytes * 1024 inside qint64; "500"
        // gives 512000 bytes, and a value beyond them is reported like one that does not parse.
        if (!ParseWholeNumber(f_.eSize->text(), kilobytes) ||
            kilobytes > std::numeric_limits<qint64>::max() / 1024 ||
            kilobytes < std::numeric_limits<qint64>::min() / 1024) {
            Report(kind, NotAnIntegerMessage(f_.eSize->text()));
            return;
        }
        criteria.minimumSize = kilobytes * 1024;
    }
    criteria.extensionList = f_.cbExt->currentText();
    criteria.withSubfolders = f_.cbSubDirs->isChecked();

    // An automatic search lists the files anew and gives back what the user made of those found again.
    ListMemory memory;
    // The sort is read now because clearList hides the indicator; an automatic search reapplies it
    // afterwards.
    const bool sorted = f_.lwFiles->header()->isSortIndicatorShown() && f_.SortColumn >= 0;
    const int sortColumn = f_.SortColumn;
    const bool sortAscending = f_.SortAscending;
    if (automatic) {
        // Pending rename edits are applied first so names still being typed are remembered too.
        f_.ApplyRenameEdits();
        memory = ListMemory::Take(f_.lwFiles, f_.SearchRoot);
    }

    // Cleared only after the memory is taken, since Take reads the old rows.
    if (automatic) clearList();

    if (searchStarted) searchStarted();
    SetSearchRunning(true);
    // The generation is raised before the scan, so the checks after it can tell whether a newer
    // search has started since.
    ++f_.SearchGeneration;
    f_.SearchRoot = WithTrailingBackslash(f_.cbPath->currentText());
    HistoryPush(f_.cbPath->currentText(), -1, f_.cbPath);
    if (!f_.cbExt->currentText().isEmpty()) HistoryPush(f_.cbExt->currentText(), 0, f_.cbExt);
    f_.AnalyseDuringScan = f_.cbAutoAnalyze->isChecked();

    ReadFailures failures;
    // failures collects read errors during the scan; they are reported after it, fully for a user
    // search and briefly for an automatic one.
    FolderScan scan({f_.lwFiles, f_.sbPanel0, f_.cbHideUnknown, f_, pump_, analyseRow, failures});
    const quint64 generation = f_.SearchGeneration;
    bool finished = false;
    try {
        // Runs only when the scan completes; finished tells the code after run whether it stopped
        // early instead.
        scan.run(criteria, [this, &scan, &finished, &criteria] {
            finished = true;
            SetSearchRunning(false);
            f_.sbPanel0->setText(tr("Всего было найдено %n файлов", "", f_.lwFiles->topLevelItemCount()));
            AppendUnreadableFolders(scan.unreadableFolders());
            if (searchFinished) searchFinished(criteria);
        });
        // Stopped: the status tells what was found until then (a newer search owns the status).
        if (!finished && f_.SearchGeneration == generation) {
            f_.sbPanel0->setText(QCoreApplication::translate(
                "SearchPage", "Поиск остановлен. Найдено %n файлов", "", f_.lwFiles->topLevelItemCount()));
            AppendUnreadableFolders(scan.unreadableFolders());
        }
        // Called on the normal path here and on the exception path below.
        FirefoxCacheStorageForget();
    } catch (const std::exception& error) {
        FirefoxCacheStorageForget();
        // The rows found so far stay; the controls return to idle, since nothing runs any more.
        SetSearchRunning(false);
        Report(kind, QString::fromLocal8Bit(error.what()));
        return;
    }
    // Restores only if no newer search started and none runs now: names first, then the old sort,
    // then the selection on the sorted rows; the saved status is put back, since the sort may
    // overwrite it.
    if (automatic && f_.SearchGeneration == generation && !f_.Searching) {
        const QString status = f_.sbPanel0->text();
        memory.RestoreNames(f_.lwFiles, f_.SearchRoot);
        if (sorted) f_.resultList().SortBy(sortColumn, sortAscending);
        memory.RestoreSelection(f_.lwFiles, f_.SearchRoot);
        f_.sbPanel0->setText(status);
    }
    if (automatic) {
        // An automatic search appends only the first failure to the status bar and never raises a
        // box.
        if (failures.count > 0)
            f_.sbPanel0->setText(f_.sbPanel0->text() + QStringLiteral("; ") + failures.first);
        return;
    }
    failures.report(f_);
}

bool SearchPage::FolderCanBeSearched(SearchKind kind) {
    const QString folder = f_.cbPath->currentText();
    // The folder is opened up front, so a missing or unreadable one is reported before a user
    // search clears the list.
    const int error = FolderOpenError(FileNameCodec::encode(WithTrailingBackslash(folder)));
    if (error == 0) return true;
    const QString reason = SystemReason(error);
    // ENOENT and ENOTDIR count as not found, any other error as not openable; both messages carry
    // the system's reason.
    if (error == ENOENT || error == ENOTDIR) {
        Report(kind,
               QCoreApplication::translate("SearchPage", "Папка \"%1\" не найдена: %2").arg(folder, reason));
    } else {
        Report(kind, QCoreApplication::translate("SearchPage", "Не удалось открыть папку \"%1\": %2")
                         .arg(folder, reason));
    }
    return false;
}

void SearchPage::AppendUnreadableFolders(int count) {
    // Zero unreadable folders leave the status text unchanged.
    if (count == 0) return;
    f_.sbPanel0->setText(f_.sbPanel0->text() + QCoreApplication::translate("SearchPage",
                                                                           "; не удалось прочитать папок: %n",
                                                                           "", count));
}

void SearchPage::ProgressTimerTimer() {
    int position = f_.progressBar->value() + 1;
    // The bar cycles without a known total: reaching the maximum wraps back to the minimum.
    if (position >= f_.progressBar->maximum()) position = f_.progressBar->minimum();
    f_.progressBar->setValue(position);
}

void SearchPage::cbDateClick() {
    const bool on = f_.cbDate->isChecked();
    // The date and time fields and both of their buttons follow the checkbox.
    for (QWidget* w : {static_cast<QWidget*>(f_.bFarAway), static_cast<QWidget*>(f_.bNow),
                       static_cast<QWidget*>(f_.dtpDate), static_cast<QWidget*>(f_.dtpTime)}) {
        w->setEnabled(on);
    }
}

void SearchPage::cbSizeClick() {
    f_.eSize->setEnabled(f_.cbSize->isChecked());
    f_.lKbytes->setEnabled(f_.cbSize->isChecked());
}

void SearchPage::bFarAwayClick() {
    f_.dtpTime->setTime(kFarAway.time());
    f_.dtpDate->setDate(kFarAway.date());
}

void SearchPage::bNowClick() {
    const QDateTime now = QDateTime::currentDateTime();
    f_.dtpTime->setTime(now.time());
    f_.dtpDate->setDate(now.date());
}

void SearchPage::miUseDateClick() {
    // Uses the selected row's date; a date that does not parse leaves the fields as they were but
    // still turns the filter on and searches.
    const int row = SelectedRowIndex(f_.lwFiles);
    if (row < 0) return;
    const QDateTime moment =
        ParseDateTimeText(ResultRow::CellText(f_.lwFiles->topLevelItem(row), ResultRow::Date));
    if (moment.isValid()) {
        f_.dtpDate->setDate(moment.date());
        f_.dtpTime->setTime(moment.time());
    }
    f_.RememberActivePage();
    f_.cbDate->setChecked(true);
    f_.bSearch->click();
    f_.RestoreActivePage();
}

void SearchPage::miSearchAgainClick() {
    // Searches again through the button, with the active page remembered before the click and
    // restored after.
    f_.RememberActivePage();
    f_.bSearch->click();
    f_.RestoreActivePage();
}

void SearchPage::bPathMinusClick() {
    HistoryRemoveCurrent(f_.cbPath);
}

void SearchPage::bPathPlusClick() {
    if (f_.sfd->Execute()) HistoryPush(f_.sfd->SelectedFolder, -1, f_.cbPath);
}

void SearchPage::bExtMinusClick() {
    // When the selected position is 0, nothing is removed.
    if (SelectedPosition(f_.cbExt) != 0) HistoryRemoveCurrent(f_.cbExt);
}

void SearchPage::bExtPlusClick() {
    HistoryPush(f_.cbExt->currentText(), 0, f_.cbExt);
}
