/*
 * Builds the main window in code: a tab control with search, rename, copy and settings pages (the
 * last holding a second tab control of two pages), the result list below it, a status bar of two
 * panels, two timers and the pop-up menus of the list and the tray icon. Small helpers make each
 * kind of control, hand it to placed() with its designed place and hint, and set what every
 * control of that kind shares. setupUi first picks the interface font with InterfaceScale::Choose,
 * so every later Scaled() call, DesignedColumnWidth's included, uses the chosen factor. Each page
 * then gets an AnchorLayout that sorts its controls into those that keep their place, those that
 * widen and those that follow the right edge.
 */
#include "MainWindowUi.h"
#include "Placement.h"
#include "base/RowText.h"
#include "ui/AnchorLayout.h"
#include "ui/LazyStyleIcon.h"
#include "ui/ThinTrackBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <initializer_list>

namespace {

// The designed widths of the two page controls, against which their pages' controls share what is gained.
constexpr int kPageConWidth = 569;
// Both widths repeat the designed widths given to PageCon and pConOpt in setupUi (569 and 561);
// the layouts of their pages are handed these as the base the gained width is measured from, so a
// change to either designed width needs the matching change here.
constexpr int kPConOptWidth = 561;
// Index into the header labels set in setupUi; DesignedColumnWidth widens only this column to fit
// its texts.
constexpr int kDateColumn = 3; // "Дата"

// Flat speed buttons never take the focus: the key commands only work while
// one of the input controls has it, and a click here must not steal it.
QToolButton* speedButton(QWidget* page, const QString& name, int x, int y, int w, int h,
                         const QString& hint) {
    auto* b = placed(new QToolButton(page), name, x, y, w, h, hint);
    // Auto-raise draws the button flat until the pointer is over it.
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QToolButton* glyphSpeedButton(QWidget* page, const QString& name, int x, int y, int w, int h,
                              const QString& hint, QStyle::StandardPixmap glyph) {
    auto* b = speedButton(page, name, x, y, w, h, hint);
    // The icon is made with the button itself, so the style asked, once the button is first drawn
    // or measured, is the button's own.
    b->setIcon(LazyStandardIcon(b, glyph));
    return b;
}

QToolButton* textSpeedButton(QWidget* page, const QString& name, int x, int y, int w, int h,
                             const QString& hint, const QString& text) {
    auto* b = speedButton(page, name, x, y, w, h, hint);
    // Text speed buttons carry a short text, the "-" and "+" of the history lists, in place of a
    // glyph.
    b->setText(text);
    return b;
}

QPushButton* pushButton(QWidget* page, const QString& name, int x, int y, int w, int h,
                        const QString& caption, const QString& hint = {}) {
    auto* b = placed(new QPushButton(caption, page), name, x, y, w, h, hint);
    // With auto-default off, a focused button never becomes the one the Enter key presses.
    b->setAutoDefault(false);
    return b;
}

QPushButton* glyphButton(QWidget* page, const QString& name, int x, int y, int w, int h,
                         const QString& caption, const QString& hint, QStyle::StandardPixmap glyph) {
    auto* b = pushButton(page, name, x, y, w, h, caption, hint);
    b->setIcon(LazyStandardIcon(b, glyph));
    return b;
}

QCheckBox* checkBox(QWidget* page, const QString& name, int x, int y, int w, const QString& caption,
                    const QString& hint = {}) {
    // Every check box is 17 px high; only its width varies.
    return placed(new QCheckBox(caption, page), name, x, y, w, 17, hint);
}

QLabel* label(QWidget* page, const QString& name, int x, int y, int w, int h, const QString& caption) {
    return placed(new QLabel(caption, page), name, x, y, w, h);
}

// History lists: the program itself decides what goes into the item list,
// so typing never adds an item.
QComboBox* historyBox(QWidget* page, const QString& name, int x, int y, int w, const QString& hint) {
    auto* cb = placed(new QComboBox(page), name, x, y, w, 21, hint);
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    // Entries that start with what is typed are offered in a list under the box; the typed text is never
    // completed in place (typing "~/.cache" and Enter must not search a remembered longer path).
    cb->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // With case-sensitive matching, an entry that differs from the typed text only in letter case
    // is not offered.
    cb->completer()->setCaseSensitivity(Qt::CaseSensitive);
    return cb;
}

QLineEdit* lineEdit(QWidget* page, const QString& name, int x, int y, int w, const QString& text = {}) {
    // Line edits are 21 px high, like the history boxes, so the two line up in a row.
    return placed(new QLineEdit(text, page), name, x, y, w, 21);
}

QSlider* slider(QWidget* page, const QString& name, int x, int y, int w, int max, int position,
                const QString& hint) {
    // The thin-track slider is handed back as a QSlider; each one is 25 px high, runs from 0 to
    // max, starts at position and has no tick marks.
    auto* s = placed(new TThinTrackBar(page), name, x, y, w, 25, hint);
    s->setRange(0, max);
    s->setValue(position);
    s->setTickPosition(QSlider::NoTicks);
    return s;
}

QProgressBar* progress(QWidget* page, const QString& name, int x, int y, int w, int h, int max) {
    auto* p = placed(new QProgressBar(page), name, x, y, w, h);
    p->setRange(0, max);
    p->setValue(0);
    // Progress bars start empty and draw only the bar, with no percentage text.
    p->setTextVisible(false);
    return p;
}

QWidget* addPage(QTabWidget* pages, const QString& name, const QString& caption) {
    // The page is made without a parent; addTab makes the tab control its parent and owner.
    auto* page = new QWidget;
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}

QAction* menuItem(QMenu* menu, const QString& name, const QString& caption, bool enabled) {
    // The menu owns the action, so the action goes with the menu; the caller decides whether it
    // starts enabled.
    auto* a = new QAction(caption, menu);
    a->setObjectName(name);
    a->setEnabled(enabled);
    menu->addAction(a);
    return a;
}

QAction* menuSeparator(QMenu* menu, const QString& name) {
    // A separator is an action too, so it gets an object name like the items.
    auto* a = new QAction(menu);
    a->setObjectName(name);
    a->setSeparator(true);
    menu->addAction(a);
    return a;
}

QTimer* timer(QObject* owner, const QString& name, int intervalMs) {
    // The timer is owned by owner and only gets its interval here; it is not started.
    auto* t = new QTimer(owner);
    t->setObjectName(name);
    t->setInterval(intervalMs);
    return t;
}

// Sizes the header's sections from the style with the header's own font. Left to itself, a header measures
// every caption in bold (to leave room for a bold one it never shows here), which loads one more font at
// start-up.
void sizeHeaderSections(QTreeWidget* list) {
    QHeaderView* header = list->header();
    QStyleOptionHeader option;
    // initFrom copies the header's font, palette and state into the option, so the measure uses
    // the header's own font.
    option.initFrom(header);
    option.orientation = Qt::Horizontal;
    // Each section's hint comes from the style for its caption alone, so the captions must be set
    // before this runs; the result is stored as the header item's size hint for that column.
    for (int column = 0; column < list->columnCount(); ++column) {
        option.section = column;
        option.text = list->headerItem()->text(column);
        list->headerItem()->setSizeHint(
            column, header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header));
    }
}
} // namespace

int DesignedColumnWidth(const QTreeWidget* list, int column) {
    // A column outside the designed ones gets 0.
    if (column < 0 || column >= kListColumnCount) return 0;
    // The designed width grows with the interface factor, so InterfaceScale::Choose must already
    // have run.
    const int designed = InterfaceScale::Scaled(kListColumnWidths[column]);
    if (column != kDateColumn) return designed;
    // Wide digits in the evening of each month: as wide as any moment's text.
    const QFontMetrics metrics(list->font());
    int widest = 0;
    // One moment in each of the twelve months is measured, since the text may be wider in one
    // month than in another; the widest wins.
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, metrics.horizontalAdvance(
                                      DateTimeText(QDateTime(QDate(2000, month, 28), QTime(20, 58, 58)))));
    // The cell's text has the style's margin on either side.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    // Example: with a focus-frame margin of 2, margin is 2 * (2 + 1) = 6, so a widest text of 100
    // px asks for 100 + 6 + 2 = 108 px; a designed width larger than that is kept.
    return std::max(designed, widest + margin + 2);
}

void MainWindowUi::setupUi(QMainWindow* form) {
    // A name the caller gave before setupUi is kept.
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("CacheFindForm"));
    // Every place below was laid out for an 8 pt interface font; a larger desktop font grows them.
    form->setFont(InterfaceScale::Choose(form->font()));
    // Only the size grows with the factor; the position on the screen stays as designed.
    form->move(281, 108);
    form->resize(InterfaceScale::Scaled(QSize(583, 398)));

    auto* client = new QWidget(form);
    client->setObjectName(QStringLiteral("clientArea"));
    // The central widget owns the tab control and the result list, and through them every page.
    form->setCentralWidget(client);

    // The tab control's designed 569 px is the kPageConWidth that the page layouts measure from.
    PageCon = placed(new QTabWidget(client), QStringLiteral("PageCon"), 8, 8, 569, 161);
    tsSearch = addPage(PageCon, QStringLiteral("tsSearch"), tr("Поиск"));
    tsRename = addPage(PageCon, QStringLiteral("tsRename"), tr("Переименование"));
    tsCopy = addPage(PageCon, QStringLiteral("tsCopy"), tr("Копирование"));
    tsOptions = addPage(PageCon, QStringLiteral("tsOptions"), tr("Настройки"));

    // ---- Search page ----
    QWidget* p = tsSearch;
    bOpenPath = glyphSpeedButton(p, QStringLiteral("bOpenPath"), 8, 0, 41, 25, tr("Открыть в проводнике"),
                                 QStyle::SP_DirOpenIcon);
    lPath = label(p, QStringLiteral("lPath"), 56, 4, 36, 16, tr("Путь:"));
    cbPath = historyBox(p, QStringLiteral("cbPath"), 96, 2, 393, tr("путь к кэшу браузера"));
    bPathMinus = textSpeedButton(p, QStringLiteral("bPathMinus"), 496, 1, 23, 22, tr("удалить путь"),
                                 QStringLiteral("-"));
    bPathPlus = textSpeedButton(p, QStringLiteral("bPathPlus"), 520, 1, 23, 22, tr("добавить путь"),
                                QStringLiteral("+"));

    lExt = label(p, QStringLiteral("lExt"), 8, 30, 84, 16, tr("Расширения:"));
    cbExt = historyBox(p, QStringLiteral("cbExt"), 96, 28, 160,
                       tr("фильтр расширений (можно выводить через запятую)"));
    // The extension list starts with the single "*" entry.
    cbExt->addItem(QStringLiteral("*"));
    bExtMinus = textSpeedButton(p, QStringLiteral("bExtMinus"), 262, 27, 23, 22, tr("удалить расширение"),
                                QStringLiteral("-"));
    bExtPlus = textSpeedButton(p, QStringLiteral("bExtPlus"), 286, 27, 23, 22,
                               tr("добавить текущее расширение в список"), QStringLiteral("+"));
    cbAutoAnalyze =
        checkBox(p, QStringLiteral("cbAutoAnalyze"), 316, 30, 237, tr("Автоматически анализировать тип"),
                 tr("Включите, если пользуетесь Chromium, Chrome, Firefox…"));

    cbSubDirs = checkBox(p, QStringLiteral("cbSubDirs"), 8, 54, 140, tr("Включая подпапки"),
                         tr("Рекурсивно искать во вложенных папках"));
    cbSize = checkBox(p, QStringLiteral("cbSize"), 8, 79, 165, tr("размер файлов больше"));
    eSize = lineEdit(p, QStringLiteral("eSize"), 176, 77, 49, QStringLiteral("100"));
    // The size box and its unit start disabled, as do the date controls below, while the check
    // boxes beside them start unchecked.
    eSize->setEnabled(false);
    lKbytes = label(p, QStringLiteral("lKbytes"), 229, 80, 20, 16, QStringLiteral("kb"));
    lKbytes->setEnabled(false);
    cbHideUnknown = checkBox(p, QStringLiteral("cbHideUnknown"), 332, 54, 221,
                             tr("Отсеивать неопределившиеся"), tr("Автоматически удалять неопределившиеся"));
    // The watch of the searched folder (search/SearchWatch.h), between the two check boxes of its row.
    cbWatch = checkBox(p, QStringLiteral("cbWatch"), 156, 54, 170, tr("Следить за папкой"),
                       tr("После поиска добавлять в список файлы, которые браузер кэширует"));

    cbDate = checkBox(p, QStringLiteral("cbDate"), 8, 104, 96, tr("дата позже"));
    bFarAway = pushButton(p, QStringLiteral("bFarAway"), 108, 102, 57, 21, tr("давно"),
                          tr("дата и время Roduzuzuva"));
    bFarAway->setEnabled(false);
    // One moment sets both editors: the date edit takes all of it, the time edit only its time of
    // day.
    const QDateTime longAgo(QDate(1983, 6, 19), QTime(23, 59, 59));
    dtpDate = placed(new QDateEdit(p), QStringLiteral("dtpDate"), 168, 102, 97, 21);
    dtpDate->setCalendarPopup(true);
    dtpDate->setDateTime(longAgo);
    dtpDate->setEnabled(false);
    dtpTime = placed(new QTimeEdit(p), QStringLiteral("dtpTime"), 268, 102, 81, 21);
    // Hours show in 24-hour form, with seconds.
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dtpTime->setTime(longAgo.time());
    dtpTime->setEnabled(false);
    bNow = pushButton(p, QStringLiteral("bNow"), 352, 102, 57, 21, tr("сейчас"), tr("Текущие дата и время"));
    bNow->setEnabled(false);

    // The search progress runs from 0 to 10.
    progressBar = progress(p, QStringLiteral("progressBar"), 448, 115, 105, 10, 10);
    // The search button carries its glyph above the caption, so it is a tool button that is not flat.
    bSearch = placed(new QToolButton(p), QStringLiteral("bSearch"), 448, 77, 105, 34);
    bSearch->setText(tr("Найти"));
    bSearch->setToolTip(QStringLiteral("ctrl+F"));
    bSearch->setIcon(LazyStandardIcon(bSearch, QStyle::SP_FileDialogContentsView));
    // The glyph's size is scaled too, so it keeps its proportion to the grown caption.
    bSearch->setIconSize(InterfaceScale::Scaled(QSize(14, 14)));
    bSearch->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Unlike the speed buttons, the search button takes the focus by click and by Tab.
    bSearch->setFocusPolicy(Qt::StrongFocus);

    // The page grows with the window: the path box and the extension box take the gained width, what is
    // right of them follows the right edge.
    auto* grows = new AnchorLayout(p, PageCon, kPageConWidth);
    // The braced list names widgets of several types, so its element type has to be spelled out;
    // the two combo boxes below share one type and need no such spelling.
    for (QWidget* w : std::initializer_list<QWidget*>{bOpenPath, lPath, lExt, cbSubDirs, cbSize, eSize,
                                                      lKbytes, cbDate, bFarAway, dtpDate, dtpTime, bNow})
        grows->place(w);
    for (QWidget* w : {cbPath, cbExt})
        grows->place(w, AnchorLayout::kWidens);
    for (QWidget* w : std::initializer_list<QWidget*>{bPathMinus, bPathPlus, bExtMinus, bExtPlus,
                                                      cbAutoAnalyze, cbHideUnknown, bSearch, progressBar})
        grows->place(w, AnchorLayout::kFollowsRight);

    // ---- Rename page ----
    p = tsRename;
    bFileFolderOpen = glyphSpeedButton(p, QStringLiteral("bFileFolderOpen"), 0, 0, 33, 25,
                                       tr("Открыть папку с файлом в проводнике"), QStyle::SP_DirOpenIcon);
    // Wide enough for long relative paths; the template box below is created
    // later and so lies on top of it when shown.
    lFullPath = label(p, QStringLiteral("lFullPath"), 40, 8, 513, 16, QString());
    bCopyName = pushButton(p, QStringLiteral("bCopyName"), 271, 3, 42, 21, QStringLiteral("V"));
    // The V button, the template box and the X button all start hidden; they share the top row
    // with the path label.
    bCopyName->setVisible(false);
    eTempNewName = lineEdit(p, QStringLiteral("eTempNewName"), 312, 3, 217);
    eTempNewName->setVisible(false);
    bClearTempName = pushButton(p, QStringLiteral("bClearTempName"), 528, 0, 25, 25, QStringLiteral("X"));
    bClearTempName->setVisible(false);

    bPrev = glyphSpeedButton(p, QStringLiteral("bPrev"), 0, 32, 33, 25, QString(), QStyle::SP_ArrowLeft);
    bNext = glyphSpeedButton(p, QStringLiteral("bNext"), 40, 31, 33, 26, tr("Следующий файл"),
                             QStyle::SP_ArrowRight);
    eNewName = lineEdit(p, QStringLiteral("eNewName"), 80, 32, 273);
    eNewName->setEnabled(false);
    lSimpleDot = label(p, QStringLiteral("lSimpleDot"), 360, 32, 14, 22, QStringLiteral("."));
    QFont dotFont = lSimpleDot->font();
    // The dot's size is set in pixels, so it does not follow the chosen interface font.
    dotFont.setPixelSize(19);
    lSimpleDot->setFont(dotFont);
    eNewExt = lineEdit(p, QStringLiteral("eNewExt"), 376, 32, 57);
    eNewExt->setEnabled(false);
    bCurNew = glyphSpeedButton(p, QStringLiteral("bCurNew"), 440, 32, 33, 25, tr("Отменить изменения"),
                               QStyle::SP_DialogResetButton);
    bOldName = glyphSpeedButton(p, QStringLiteral("bOldName"), 480, 32, 33, 25, tr("Старое имя"),
                                QStyle::SP_ArrowBack);
    bClearName = glyphSpeedButton(p, QStringLiteral("bClearName"), 520, 32, 33, 25, tr("Очистить"),
                                  QStyle::SP_LineEditClearButton);

    bOpen = glyphButton(p, QStringLiteral("bOpen"), 0, 64, 97, 25, tr("Открыть"),
                        tr("Открыть в приложении (Ctrl+O)"), QStyle::SP_DialogOpenButton);
    cbPrograms = historyBox(p, QStringLiteral("cbPrograms"), 104, 64, 393, tr("Список приложений"));
    // The first entry stands for the default application and is selected at start.
    cbPrograms->addItem(tr("<по-умолчанию>"));
    cbPrograms->setCurrentIndex(0);
    bProgramsMinus = textSpeedButton(p, QStringLiteral("bProgramsMinus"), 504, 64, 23, 22,
                                     tr("Удалить приложение"), QStringLiteral("-"));
    bProgramsPlus = textSpeedButton(p, QStringLiteral("bProgramsPlus"), 528, 64, 23, 22,
                                    tr("Добавить приложение"), QStringLiteral("+"));

    // Play and pause share one place; exactly one of them is visible.
    bPlay = glyphSpeedButton(p, QStringLiteral("bPlay"), 0, 96, 33, 25, QStringLiteral("ctrl+Z"),
                             QStyle::SP_MediaPlay);
    bPause = glyphSpeedButton(p, QStringLiteral("bPause"), 0, 96, 33, 25, QStringLiteral("ctrl+Z"),
                              QStyle::SP_MediaPause);
    bPause->setVisible(false);
    bStop = glyphSpeedButton(p, QStringLiteral("bStop"), 38, 96, 33, 25, QStringLiteral("ctrl+X"),
                             QStyle::SP_MediaStop);
    // The position slider runs from 0 to 10 and starts at 0.
    tbPos = slider(p, QStringLiteral("tbPos"), 74, 96, 329, 10, 0,
                   tr("позиция проигрывания (клавиши ctrl+(влево/вправо))"));
    lTime = label(p, QStringLiteral("lTime"), 405, 101, 54, 16, QStringLiteral("0:00/0:00"));
    // The volume runs from 0 to 1000 and starts at its top, which the hint calls 100%, so one
    // percent is 10 steps.
    tbVolume =
        slider(p, QStringLiteral("tbVolume"), 459, 96, 94, 1000, 1000, tr("Громкость 100% (клавиши +/-)"));

    // The name box, the path, the application list and the position slider take the gained width.
    grows = new AnchorLayout(p, PageCon, kPageConWidth);
    for (QWidget* w :
         std::initializer_list<QWidget*>{bFileFolderOpen, bPrev, bNext, bOpen, bPlay, bPause, bStop})
        grows->place(w);
    for (QWidget* w : std::initializer_list<QWidget*>{lFullPath, eNewName, cbPrograms, tbPos})
        grows->place(w, AnchorLayout::kWidens);
    for (QWidget* w : std::initializer_list<QWidget*>{bCopyName, eTempNewName, bClearTempName, lSimpleDot,
                                                      eNewExt, bCurNew, bOldName, bClearName, bProgramsMinus,
                                                      bProgramsPlus, lTime, tbVolume})
        grows->place(w, AnchorLayout::kFollowsRight);

    // ---- Copy page ----
    p = tsCopy;
    // Made without speedButton, this folder button is not auto-raised and so is drawn raised, but
    // like the speed buttons it takes no focus.
    bOpenFolder = placed(new QToolButton(p), QStringLiteral("bOpenFolder"), 0, 24, 41, 25,
                         tr("Открыть в проводнике (ctrl+E)"));
    bOpenFolder->setIcon(LazyStandardIcon(bOpenFolder, QStyle::SP_DirOpenIcon));
    bOpenFolder->setFocusPolicy(Qt::NoFocus);
    // The folder box spans 48 to 489 px, the same span as the check box above it.
    cbFolders = historyBox(p, QStringLiteral("cbFolders"), 48, 24, 441, tr("папка для копирования"));
    bMinus = textSpeedButton(p, QStringLiteral("bMinus"), 496, 24, 23, 22, QString(), QStringLiteral("-"));
    bPlus = textSpeedButton(p, QStringLiteral("bPlus"), 520, 24, 23, 22, QString(), QStringLiteral("+"));
    // Above the folder box it names: the watch copies each new medium there.
    cbCopyNew = checkBox(p, QStringLiteral("cbCopyNew"), 48, 3, 441, tr("Копировать новые в"),
                         tr("Файлы, найденные при слежении за папкой, копировать в эту папку"));
    // bErase shares bClear's place; the deletion option moves them apart.
    bClear = glyphButton(p, QStringLiteral("bClear"), 8, 72, 97, 33, tr("Очистить"),
                         tr("Очистить список от выделенных файлов (Del)"), QStyle::SP_DialogDiscardButton);
    bErase = glyphButton(p, QStringLiteral("bErase"), 8, 72, 97, 33, tr("Удалить"),
                         tr("Физически удалить выбранные файлы (Shift+Del)"), QStyle::SP_TrashIcon);
    // bErase starts hidden, so only bClear is seen in the place they share.
    bErase->setVisible(false);
    // The copy progress runs from 0 to 100.
    prBarCopy = progress(p, QStringLiteral("prBarCopy"), 120, 72, 321, 32, 100);
    bCopy = glyphButton(p, QStringLiteral("bCopy"), 456, 72, 89, 33, tr("Копировать"),
                        tr("Копировать в выбранную папку (ctrl+S)"), QStyle::SP_DialogSaveButton);

    grows = new AnchorLayout(p, PageCon, kPageConWidth);
    for (QWidget* w : std::initializer_list<QWidget*>{bOpenFolder, bClear, bErase})
        grows->place(w);
    for (QWidget* w : std::initializer_list<QWidget*>{cbFolders, prBarCopy})
        grows->place(w, AnchorLayout::kWidens);
    for (QWidget* w : std::initializer_list<QWidget*>{bMinus, bPlus, bCopy})
        grows->place(w, AnchorLayout::kFollowsRight);

    // ---- Settings page ----
    pConOpt = placed(new QTabWidget(tsOptions), QStringLiteral("pConOpt"), 0, 2, 561, 129);
    tsOpt1 = addPage(pConOpt, QStringLiteral("tsOpt1"), tr("Главные"));
    tsOpt2 = addPage(pConOpt, QStringLiteral("tsOpt2"), tr("Дополнительные"));
    (new AnchorLayout(tsOptions, PageCon, kPageConWidth))->place(pConOpt, AnchorLayout::kWidens);

    // Dependent options are indented under the option that enables them.
    p = tsOpt1;
    optDblClick = checkBox(p, QStringLiteral("optDblClick"), 8, 4, 316, tr("Проигрывать по двойному щелчку"));
    optDblClickRunApp = checkBox(p, QStringLiteral("optDblClickRunApp"), 24, 22, 300,
                                 tr("Запускать ассоциированное приложение"));
    // Of the indented options, optDblClickRunApp, optCloseToTray and optTrayAutoSearch start
    // disabled, while optAutoContinue starts enabled.
    optDblClickRunApp->setEnabled(false);
    optAutoStop = checkBox(p, QStringLiteral("optAutoStop"), 8, 40, 316,
                           tr("Останавливать проигрывание при переключении"));
    optAutoContinue =
        checkBox(p, QStringLiteral("optAutoContinue"), 24, 58, 300, tr("Автопродолжение проигрывания"));
    optWriteID3 = checkBox(p, QStringLiteral("optWriteID3"), 8, 76, 316, tr("Писать ID3 - тэги"),
                           tr("Автозапись ID3-тэга в файл"));
    optMinToTray = checkBox(p, QStringLiteral("optMinToTray"), 332, 4, 213, tr("Сворачиваться в трэй"));
    optCloseToTray = checkBox(p, QStringLiteral("optCloseToTray"), 348, 22, 197, tr("Закрываться в трэй"));
    optCloseToTray->setEnabled(false);
    optTrayAutoSearch = checkBox(p, QStringLiteral("optTrayAutoSearch"), 348, 40, 197, tr("Автопоиск"),
                                 tr("Автоматический поиск при разворачивании из трея"));
    optTrayAutoSearch->setEnabled(false);
    bHelp =
        pushButton(p, QStringLiteral("bHelp"), 424, 64, 121, 25, tr("О программе"), QStringLiteral("ctrl+H"));
    // The options on the right follow the right edge.
    grows = new AnchorLayout(p, pConOpt, kPConOptWidth);
    for (QWidget* w : std::initializer_list<QWidget*>{optDblClick, optDblClickRunApp, optAutoStop,
                                                      optAutoContinue, optWriteID3})
        grows->place(w);
    for (QWidget* w : std::initializer_list<QWidget*>{optMinToTray, optCloseToTray, optTrayAutoSearch, bHelp})
        grows->place(w, AnchorLayout::kFollowsRight);

    p = tsOpt2;
    optBreakCopy = checkBox(p, QStringLiteral("optBreakCopy"), 8, 4, 340,
                            tr("Прекращать копирование после первой ошибки"));
    optCopyMsg =
        checkBox(p, QStringLiteral("optCopyMsg"), 8, 22, 340, tr("Сообщение об успешном копировании"));
    optActivateAutoSearch = checkBox(p, QStringLiteral("optActivateAutoSearch"), 8, 40, 340,
                                     tr("Автопоиск при активировании окна"));
    optEnableEraseOption =
        checkBox(p, QStringLiteral("optEnableEraseOption"), 8, 58, 340, tr("Включить опцию удаления"),
                 tr("Включить кнопку \"удалить\" на третьей вкладке"));
    optHideHints = checkBox(p, QStringLiteral("optHideHints"), 8, 76, 340, tr("Отключить подсказки"),
                            tr("Полностью отключить всплывающие подсказки"));
    bStandartPaths = pushButton(p, QStringLiteral("bStandartPaths"), 408, 8, 137, 25, tr("Стандартные пути"));
    bEraseOptions = pushButton(p, QStringLiteral("bEraseOptions"), 408, 40, 137, 25, tr("Сброс настроек"));
    // The caption may reach into the empty end of the check boxes' row, right-aligned against the box.
    lLanguage = label(p, QStringLiteral("lLanguage"), 340, 75, 64, 16, tr("Язык:"));
    lLanguage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbLanguage = placed(new QComboBox(p), QStringLiteral("cbLanguage"), 408, 72, 137, 21,
                        tr("Язык интерфейса; сменится при следующем запуске"));
    // Each language is named in itself; the order is that of the stored values "", "ru", "en".
    cbLanguage->addItems({tr("Как в системе"), QStringLiteral("Русский"), QStringLiteral("English")});
    // The buddy ties the caption to the box it names.
    lLanguage->setBuddy(cbLanguage);
    grows = new AnchorLayout(p, pConOpt, kPConOptWidth);
    for (QWidget* w : std::initializer_list<QWidget*>{optBreakCopy, optCopyMsg, optActivateAutoSearch,
                                                      optEnableEraseOption, optHideHints})
        grows->place(w);
    for (QWidget* w : std::initializer_list<QWidget*>{bStandartPaths, bEraseOptions, lLanguage, cbLanguage})
        grows->place(w, AnchorLayout::kFollowsRight);

    // ---- Result list ----
    lwFiles = placed(new QTreeWidget(client), QStringLiteral("lwFiles"), 8, 168, 569, 201);
    // The six designed columns, then the medium's duration and its site.
    lwFiles->setColumnCount(8);
    lwFiles->setHeaderLabels({tr("Имя"), tr("Новое имя"), tr("Путь"), tr("Дата"), tr("Размер"),
                              tr("Атрибуты"), tr("Длительность"), tr("Сайт")});
    // The date column is measured with the list's font, which by now is the interface font chosen
    // for the form.
    for (int i = 0; i < 8; ++i)
        lwFiles->setColumnWidth(i, DesignedColumnWidth(lwFiles, i));
    lwFiles->setRootIsDecorated(false);
    lwFiles->setItemsExpandable(false);
    lwFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lwFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lwFiles->setAllColumnsShowFocus(true);
    lwFiles->setUniformRowHeights(true);
    // Cells are never edited in place.
    lwFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lwFiles->setAlternatingRowColors(false);
    // A right click makes the list emit customContextMenuRequested instead of showing a menu of
    // its own.
    lwFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    lwFiles->setSortingEnabled(false); // rows are ordered by our own code
    // Clickable sections still emit sectionClicked while sorting is off.
    lwFiles->header()->setSectionsClickable(true);
    lwFiles->header()->setSectionsMovable(false);
    // Column widths are stored and restored one by one; a stretching last
    // column would change what is stored.
    lwFiles->header()->setStretchLastSection(false);
    // Runs after the header labels are set, since it reads them.
    sizeHeaderSections(lwFiles);
    // The selection must stay visible while the focus is on the pages above.
    QPalette listPalette = lwFiles->palette();
    // The inactive highlight and highlighted-text colours are both set to their active ones.
    listPalette.setColor(QPalette::Inactive, QPalette::Highlight,
                         listPalette.color(QPalette::Active, QPalette::Highlight));
    listPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         listPalette.color(QPalette::Active, QPalette::HighlightedText));
    lwFiles->setPalette(listPalette);

    // ---- Status bar ----
    sbBottom = new QStatusBar(form);
    sbBottom->setObjectName(QStringLiteral("sbBottom"));
    form->setStatusBar(sbBottom);
    sbPanel0 = new QLabel(sbBottom);
    sbPanel0->setObjectName(QStringLiteral("sbPanel0"));
    // The first panel takes the room the second leaves, at least its designed 350 px: the texts of a
    // stopped search or of skipped folders are longer than the designed width.
    sbPanel0->setMinimumWidth(InterfaceScale::Scaled(350));
    sbBottom->addWidget(sbPanel0, 1);
    sbPanel1 = new QLabel(sbBottom);
    sbPanel1->setObjectName(QStringLiteral("sbPanel1"));
    // The second panel's width is fixed at the scaled 200 px.
    sbPanel1->setFixedWidth(InterfaceScale::Scaled(200));
    sbBottom->addWidget(sbPanel1);

    // ---- Timers ----
    ProgressTimer = timer(form, QStringLiteral("ProgressTimer"), 100);
    PlayerTimer = timer(form, QStringLiteral("PlayerTimer"), 500);

    // ---- Pop-up menu of the result list ----
    lwFilesPopup = new QMenu(form);
    lwFilesPopup->setObjectName(QStringLiteral("lwFilesPopup"));
    lwFilesPopup->setToolTipsVisible(true); // miUseDate announces its key
    // Items that act on a selection start disabled; only select all, folder and new search start
    // enabled.
    miSelectAll = menuItem(lwFilesPopup, QStringLiteral("miSelectAll"), tr("Выделить всё"), true);
    N1 = menuSeparator(lwFilesPopup, QStringLiteral("N1"));
    miClear = menuItem(lwFilesPopup, QStringLiteral("miClear"), tr("Очистить"), false);
    // The copy submenu is owned by the pop-up menu; its menu action is the item shown there, named
    // and disabled like the others.
    miCopyMenu = new QMenu(tr("Копировать в"), lwFilesPopup);
    miCopyMenu->setObjectName(QStringLiteral("miCopyMenu"));
    miCopy = miCopyMenu->menuAction();
    miCopy->setObjectName(QStringLiteral("miCopy"));
    miCopy->setEnabled(false);
    lwFilesPopup->addAction(miCopy);
    miOpen = menuItem(lwFilesPopup, QStringLiteral("miOpen"), tr("Открыть"), false);
    nPlay = menuItem(lwFilesPopup, QStringLiteral("nPlay"), tr("Проиграть"), false);
    miErase = menuItem(lwFilesPopup, QStringLiteral("miErase"), tr("Удалить физически"), false);
    // The physical deletion item starts hidden.
    miErase->setVisible(false);
    miUseDate = menuItem(lwFilesPopup, QStringLiteral("miUseDate"), tr("Использовать дату"), false);
    miUseDate->setToolTip(QStringLiteral("ctrl+D"));
    miTypeAnalyze = menuItem(lwFilesPopup, QStringLiteral("miTypeAnalyze"), tr("Анализировать тип"), false);
    N2 = menuSeparator(lwFilesPopup, QStringLiteral("N2"));
    miFolder = menuItem(lwFilesPopup, QStringLiteral("miFolder"), tr("Папка"), true);
    miSearchAgain = menuItem(lwFilesPopup, QStringLiteral("miSearchAgain"), tr("Новый поиск"), true);

    // ---- Pop-up menu of the tray icon ----
    tgTrayIconPopup = new QMenu(form);
    tgTrayIconPopup->setObjectName(QStringLiteral("tgTrayIconPopup"));
    miShow = menuItem(tgTrayIconPopup, QStringLiteral("miShow"), tr("Открыть"), true);
    miExit = menuItem(tgTrayIconPopup, QStringLiteral("miExit"), tr("Выход"), true);

    // The search page and the first settings page are the ones shown first, so the lazy glyphs of
    // the other pages need not be read at start.
    PageCon->setCurrentWidget(tsSearch);
    pConOpt->setCurrentWidget(tsOpt1);
}
