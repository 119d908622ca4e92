#include "config/Settings.h"

#include "base/IniFile.h"
#include "config/StandardCachePaths.h"
#include "core/HeaderMenu.h"
#include "core/HistoryList.h"
#include "core/MainForm.h"
#include "core/MessageBox.h"
#include "core/ScreenFit.h"
#include "ui/ColumnFill.h"
#include "ui/InterfaceScale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QString kPosition = QStringLiteral("Position");
const QString kValues = QStringLiteral("Values");
const QString kFolders = QStringLiteral("Folders");
const QString kPrograms = QStringLiteral("Programs");
const QString kPaths = QStringLiteral("Paths");
const QString kExtensions = QStringLiteral("Extensions");
const QString kOptions = QStringLiteral("Options");
const QString kLanguage = QStringLiteral("Language");
// The stored values of the language box's entries, in its order: the first follows the system.
const QStringList kLanguageValues{QString(), QStringLiteral("ru"), QStringLiteral("en")};

// Keys of this program's own, beyond the designed ones; a file without them keeps the designed start.
const QString kSortColumnKey = QStringLiteral("lwFiles.SortColumn");
const QString kSortAscendingKey = QStringLiteral("lwFiles.SortAscending");
const QString kVolumeKey = QStringLiteral("tbVolume.Position");
const QString kScaleKey = QStringLiteral("ScalePercent"); // the desktop's scale the places were stored at
const QDateTime kDefaultMoment(QDate(1983, 6, 19), QTime(23, 59, 59));
// A history list longer than this is taken for a damaged count: entries beyond it are not loaded.
constexpr int kMaxStoredEntries = 1000;
// A damaged size must not make a window whose pixels do not fit into memory.
constexpr int kMaxClientSide = 8192;

QString columnKey(int i) {
    return QStringLiteral("lwFiles.Columns[") + QString::number(i) + QStringLiteral("].Width");
}
// Whether a column is shown; a file without the key shows it.
QString columnShownKey(int i) {
    return QStringLiteral("lwFiles.Columns[") + QString::number(i) + QStringLiteral("].Visible");
}
QString itemKey(const QComboBox* box, int i) {
    return box->objectName() + QStringLiteral(".Items[") + QString::number(i) + u']';
}
QString countKey(const QComboBox* box) {
    return box->objectName() + QStringLiteral(".Items.Count");
}
QString indexKey(const QComboBox* box) {
    return box->objectName() + QStringLiteral(".ItemIndex");
}
QString checkedKey(const QCheckBox* box) {
    return box->objectName() + QStringLiteral(".Checked");
}

// Selects entry index of a history box; -1 or a position without an entry selects nothing and leaves
// the text the box shows.
void selectEntry(QComboBox* box, int index) {
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
        return;
    }
    const QString text = box->currentText();
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// Appends stored entries first..count-1 to a history box without changing the text it shows.
void appendEntries(const IniFile& ini, const QString& section, QComboBox* box, int first, int count,
                   const std::function<QString(int)>& defaultOf) {
    const QString text = box->currentText();
    const int selected = SelectedPosition(box);
    const int last = std::min(count, kMaxStoredEntries);
    for (int i = first; i < last; ++i)
        box->addItem(ini.readString(section, itemKey(box, i), defaultOf(i)));
    // Adding the first entry to an empty box selects it; the box keeps showing what it showed.
    if (selected < 0 && box->currentIndex() >= 0) box->setCurrentIndex(-1);
    box->setEditText(text);
}

// The path box's text when none is stored: the user's cache folder, where the browsers keep theirs.
QString StartFolder() {
    const QString cache = UserCacheFolder();
    return cache.isEmpty() ? QDir::homePath() : cache;
}

// The scale of the screen the window is on, in per cent (100: one pixel a pixel).
int ScaleNow(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen ? int(std::lround(screen->devicePixelRatio() * 100)) : 100;
}

} // namespace

const QStringList& DefaultExtLists() {
    static const QStringList lists{QStringLiteral("*"), QStringLiteral("mp3,wma,aac,ogg"),
                                   QStringLiteral("flv,tmp,avi,wmv"), QStringLiteral("swf,zip")};
    return lists;
}

SettingsStore::SettingsStore(MainForm& form) : f_(form) {
    connect(f_.bEraseOptions, &QAbstractButton::clicked, this, [this] { bEraseOptionsClick(); });
    connect(f_.cbLanguage, &QComboBox::activated, this, [this] {
        MessageBox::show(&f_, tr("Язык интерфейса сменится при следующем запуске программы."), tr("Язык"));
    });
}

void SettingsStore::LoadSettings() {
    // A first start has no settings file yet; a file without some key keeps that key's old default.
    const bool noFile = !QFileInfo::exists(f_.ConfigFileName);
    const IniFile ini(f_.ConfigFileName);

    // Position. Places and sizes are stored in the desktop's scaled pixels; stored at another scale (a start
    // with another screen scale or QT_SCALE_FACTOR), they are brought to this one, so that the window covers
    // as much of the screen as it did, and then fitted to the screen.
    const double scale = ScaleNow(f_) / double(std::clamp(ini.readInt(kPosition, kScaleKey, 0), 0, 1600));
    const auto scaled = [&](int value) {
        return std::isfinite(scale) && scale > 0 ? int(std::lround(value / scale)) : value;
    };
    f_.move(scaled(ini.readInt(kPosition, QStringLiteral("Left"), 300)),
            scaled(ini.readInt(kPosition, QStringLiteral("Top"), 200)));
    f_.resize(
        std::clamp(scaled(ini.readInt(kPosition, QStringLiteral("ClientWidth"), InterfaceScale::Scaled(600))),
                   0, kMaxClientSide),
        std::clamp(
            scaled(ini.readInt(kPosition, QStringLiteral("ClientHeight"), InterfaceScale::Scaled(450))), 0,
            kMaxClientSide));
    for (int i = 0; i < kListColumnCount; ++i) {
        ListColumns::SetShown(f_.lwFiles, i, true);
        f_.lwFiles->setColumnWidth(
            i, std::max(0, scaled(ini.readInt(kPosition, columnKey(i), DesignedColumnWidth(f_.lwFiles, i)))));
        // The name column always stays.
        if (i != 0 && !ini.readBool(kPosition, columnShownKey(i), true))
            ListColumns::SetShown(f_.lwFiles, i, false);
    }
    for (QWidget* w : {static_cast<QWidget*>(f_.bCopyName), static_cast<QWidget*>(f_.eTempNewName),
                       static_cast<QWidget*>(f_.bClearTempName)})
        w->setVisible(ini.readBool(kPosition, QString(w->objectName() + QStringLiteral(".Visible")), false));
    FitToScreen(&f_);
    const int sortColumn = ini.readInt(kPosition, kSortColumnKey, -1);
    const bool sortAscending = ini.readBool(kPosition, kSortAscendingKey, true);
    QHeaderView* header = f_.lwFiles->header();
    if (sortColumn >= 0 && sortColumn < f_.lwFiles->columnCount()) {
        f_.SortColumn = sortColumn;
        f_.SortAscending = sortAscending;
        header->setSortIndicator(sortColumn, sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        header->setSortIndicatorShown(true);
    } else {
        f_.SortColumn = -1;
        f_.SortAscending = true;
        header->setSortIndicatorShown(false);
    }

    // Values
    // Never the root folder: a first search there would walk the whole file system.
    f_.cbPath->setEditText(ini.readString(kValues, QStringLiteral("cbPath.Text"), StartFolder()));
    f_.cbExt->setEditText(ini.readString(kValues, QStringLiteral("cbExt.Text"), QStringLiteral("*")));
    f_.cbSubDirs->setChecked(ini.readBool(kValues, checkedKey(f_.cbSubDirs), true));
    f_.cbSize->setChecked(ini.readBool(kValues, checkedKey(f_.cbSize), false));
    // Today's caches keep their entries without extensions: a new user gets types and names at once.
    f_.cbAutoAnalyze->setChecked(ini.readBool(kValues, checkedKey(f_.cbAutoAnalyze), noFile));
    f_.cbDate->setChecked(ini.readBool(kValues, checkedKey(f_.cbDate), false));
    f_.eSize->setText(ini.readString(kValues, QStringLiteral("eSize.Text"), QStringLiteral("100")));
    f_.dtpDate->setDate(ini.readDate(kValues, QStringLiteral("dtpDate.Date"), kDefaultMoment.date()));
    f_.dtpTime->setTime(ini.readTime(kValues, QStringLiteral("dtpTime.Time"), kDefaultMoment.time()));
    f_.cbHideUnknown->setChecked(ini.readBool(kValues, checkedKey(f_.cbHideUnknown), true));
    f_.eTempNewName->setText(ini.readString(kValues, QStringLiteral("eTempNewName.Text"), QString()));
    const int volume = std::clamp(ini.readInt(kValues, kVolumeKey, 1000), 0, 1000);
    if (volume != f_.tbVolume->value()) {
        f_.tbVolume->setValue(volume);
        f_.ApplyVolume(); // the hint tells the level
    }

    // Folders
    appendEntries(ini, kFolders, f_.cbFolders, 0, ini.readInt(kFolders, countKey(f_.cbFolders), 0),
                  [](int) { return QStringLiteral("/opt/"); });
    selectEntry(f_.cbFolders, ini.readInt(kFolders, indexKey(f_.cbFolders), -1));
    if (noFile) {
        const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        if (!music.isEmpty() && QFileInfo(music).isDir()) HistoryPush(music, -1, f_.cbFolders);
    }

    // Programs: entry 0 is the fixed "<по-умолчанию>" and is not stored.
    const int programs = ini.readInt(kPrograms, countKey(f_.cbPrograms), 1);
    appendEntries(ini, kPrograms, f_.cbPrograms, 1, programs, [](int) { return QString(); });
    if (programs >= 2) selectEntry(f_.cbPrograms, ini.readInt(kPrograms, indexKey(f_.cbPrograms), 0));

    // Paths
    appendEntries(ini, kPaths, f_.cbPath, 0, ini.readInt(kPaths, countKey(f_.cbPath), -1),
                  [](int) { return QStringLiteral("/tmp/"); });
    selectEntry(f_.cbPath, ini.readInt(kPaths, indexKey(f_.cbPath), -1));

    // Extensions: entry 0 is the fixed "*" and is not stored.
    const int extensions = ini.readInt(kExtensions, countKey(f_.cbExt), 4);
    appendEntries(ini, kExtensions, f_.cbExt, 1, extensions, [](int i) {
        return i < DefaultExtLists().size() ? DefaultExtLists()[i] : DefaultExtLists().back();
    });
    if (extensions >= 2) selectEntry(f_.cbExt, ini.readInt(kExtensions, indexKey(f_.cbExt), 0));

    // Options
    f_.FirstStart = ini.readBool(kOptions, QStringLiteral("FirstStart"), true);
    const auto load = [&](QCheckBox* box, bool defaultValue) {
        box->setChecked(ini.readBool(kOptions, checkedKey(box), defaultValue));
    };
    load(f_.optDblClick, true);
    load(f_.optDblClickRunApp, true);
    load(f_.optAutoContinue, false);
    load(f_.optBreakCopy, true);
    load(f_.optAutoStop, false);
    f_.optAutoContinue->setEnabled(f_.optAutoStop->isChecked());
    load(f_.optMinToTray, false);
    load(f_.optCloseToTray, false);
    load(f_.optCopyMsg, true);
    load(f_.optTrayAutoSearch, true);
    load(f_.optActivateAutoSearch, false);
    load(f_.optEnableEraseOption, false);
    load(f_.optHideHints, false);
    load(f_.optWriteID3, true);
    const QString language = ini.readString(kOptions, kLanguage, QString()).toLower();
    f_.cbLanguage->setCurrentIndex(std::max(0, int(kLanguageValues.indexOf(language))));

    if (f_.FirstStart) AddStandardPaths(f_.cbPath);
}

void SettingsStore::SaveSettings() {
    IniFile ini(f_.ConfigFileName);

    // Position: a minimised or maximised window keeps its normal place and size.
    QPoint place = f_.pos();
    QSize size = f_.size();
    if ((f_.isMinimized() || f_.isMaximized()) && f_.normalGeometry().isValid()) {
        place = f_.normalGeometry().topLeft() - (f_.geometry().topLeft() - f_.pos());
        size = f_.normalGeometry().size();
    }
    ini.writeInt(kPosition, QStringLiteral("Top"), place.y());
    ini.writeInt(kPosition, QStringLiteral("Left"), place.x());
    ini.writeInt(kPosition, QStringLiteral("ClientHeight"), size.height());
    ini.writeInt(kPosition, QStringLiteral("ClientWidth"), size.width());
    ini.writeInt(kPosition, kScaleKey, ScaleNow(f_));
    for (int i = 0; i < kListColumnCount; ++i) {
        // A shown column keeps its own width, without what the fill of the list's width added to it.
        const bool hidden = f_.lwFiles->isColumnHidden(i);
        ini.writeInt(kPosition, columnKey(i),
                     hidden ? ListColumns::WidthOf(f_.lwFiles, i) : f_.columnFill().OwnWidth(i));
        ini.writeBool(kPosition, columnShownKey(i), !hidden);
    }
    const bool sorted = f_.lwFiles->header()->isSortIndicatorShown() && f_.SortColumn >= 0;
    ini.writeInt(kPosition, kSortColumnKey, sorted ? f_.SortColumn : -1);
    ini.writeBool(kPosition, kSortAscendingKey, !sorted || f_.SortAscending);
    for (QWidget* w : {static_cast<QWidget*>(f_.bCopyName), static_cast<QWidget*>(f_.eTempNewName),
                       static_cast<QWidget*>(f_.bClearTempName)})
        ini.writeBool(kPosition, QString(w->objectName() + QStringLiteral(".Visible")), !w->isHidden());

    // Values
    ini.writeString(kValues, QStringLiteral("cbPath.Text"), f_.cbPath->currentText());
    ini.writeString(kValues, QStringLiteral("cbExt.Text"), f_.cbExt->currentText());
    for (QCheckBox* box : {f_.cbSubDirs, f_.cbSize, f_.cbDate, f_.cbAutoAnalyze})
        ini.writeBool(kValues, checkedKey(box), box->isChecked());
    ini.writeString(kValues, QStringLiteral("eSize.Text"), f_.eSize->text());
    ini.writeDate(kValues, QStringLiteral("dtpDate.Date"), f_.dtpDate->date());
    ini.writeTime(kValues, QStringLiteral("dtpTime.Time"), f_.dtpTime->time());
    ini.writeBool(kValues, checkedKey(f_.cbHideUnknown), f_.cbHideUnknown->isChecked());
    ini.writeString(kValues, QStringLiteral("eTempNewName.Text"), f_.eTempNewName->text());
    ini.writeInt(kValues, kVolumeKey, f_.tbVolume->value());

    // The four histories: the count includes a fixed first entry, which is not stored.
    const auto saveList = [&ini](const QString& section, QComboBox* box, int first) {
        ini.writeInt(section, countKey(box), box->count());
        for (int i = first; i < box->count(); ++i)
            ini.writeString(section, itemKey(box, i), box->itemText(i));
        ini.writeInt(section, indexKey(box), SelectedPosition(box));
    };
    saveList(kFolders, f_.cbFolders, 0);
    saveList(kPrograms, f_.cbPrograms, 1);
    saveList(kPaths, f_.cbPath, 0);
    saveList(kExtensions, f_.cbExt, 1);

    // Options
    ini.writeBool(kOptions, QStringLiteral("FirstStart"), f_.FirstStart);
    for (QCheckBox* box :
         {f_.optDblClick, f_.optDblClickRunApp, f_.optAutoContinue, f_.optBreakCopy, f_.optAutoStop,
          f_.optMinToTray, f_.optCloseToTray, f_.optCopyMsg, f_.optTrayAutoSearch, f_.optActivateAutoSearch,
          f_.optEnableEraseOption, f_.optHideHints, f_.optWriteID3})
        ini.writeBool(kOptions, checkedKey(box), box->isChecked());
    ini.writeString(kOptions, kLanguage, kLanguageValues.value(f_.cbLanguage->currentIndex()));

    QString reason;
    if (!ini.save(&reason)) {
        MessageBox::showError(
            &f_, tr("Не удалось сохранить настройки в файл \"%1\": %2").arg(f_.ConfigFileName, reason));
    }
}

void SettingsStore::bEraseOptionsClick() {
    if (MessageBox::show(&f_, tr("Вы уверены, что хотите сбросить настройки?"), tr("Внимание!"),
                         MessageBox::Buttons::OkCancel) != MessageBox::Answer::Ok)
        return;
    QFile::remove(f_.ConfigFileName);
    LoadSettings();
}
