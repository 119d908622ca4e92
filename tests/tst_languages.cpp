// The interface in each of its languages: which language a window chooses, every text the window and its
// boxes show is of that language (Qt's own dialogs too), the captions fit their places, and counts take the
// plural forms of the language.
#include "FormHarness.h"
#include "TestTree.h"
#include "base/RowText.h"
#include "config/InterfaceLanguage.h"
#include "core/MessageBox.h"
#include "desktop/HelpForm.h"
#include "desktop/SelectFolderDialog.h"
#include "search/TypeAnalysis.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <functional>

using Language = InterfaceLanguage;
// Registering the enum as a metatype lets QTest hold it in a data column and lets QFETCH and QTEST
// read it back; each data function with a Language column relies on this.
Q_DECLARE_METATYPE(InterfaceLanguage)

namespace {

// The designed settings end in the [Options] section, so a key appended goes there.
QByteArray SettingsIn(Language language) {
    // Any language other than English writes ru, so the two rows of AddLanguageRows give
    // "Language=en" and "Language=ru". The trailing newline keeps the key a whole line, which is
    // the form windowTakesTheStoredLanguage looks for between two newlines.
    return kDesignedSettings + "Language=" + (language == Language::English ? "en" : "ru") + "\n";
}

// One Cyrillic character is enough, so a mixed text counts as Cyrillic; an empty text gives false.
bool HasCyrillic(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}
// Only letters count, so digits, punctuation and "%1" are not Latin, but the n of "%n" is; Foreign
// balances this by also requiring the absence of Cyrillic before it calls a text English.
bool HasLatinLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.isLetter() && c.script() == QChar::Script_Latin; });
}

// Texts that are the same in both languages: the program's name and version, units, key names, and each
// language's own name in the language box.
bool SameInBothLanguages(const QString& text) {
    // The pattern is anchored at both ends, so the whole text must be one of these forms:
    // "Trovegleaner v1.2", "Ctrl+A" and "kb" match, while "5 kb" or "Press Ctrl+A" do not. It is
    // static, so it is compiled once for all calls.
    static const QRegularExpression neutral(QStringLiteral(
        "^(Trovegleaner( v\\S+)?|v\\d\\S*|kb|OK|X|V|English|Русский|[Cc]trl\\+\\w|Rud народ!)$"));
    return neutral.match(text).hasMatch();
}

// Why a text is not of the language, or empty when it is.
QString Foreign(const QString& text, Language language) {
    // A neutral text is never a fault, even in the Russian interface where its Latin letters would
    // otherwise flag it.
    if (SameInBothLanguages(text)) return {};
    // The English check is strict: a single Cyrillic character anywhere in the text is a fault.
    if (language == Language::English)
        return HasCyrillic(text) ? QStringLiteral("Russian in English") : QString();
    // The Russian check is lenient. A text fails only when it has Latin letters and no Cyrillic at
    // all, so "Нажмите Ctrl" passes while "Search" fails. Text made only of digits or signs passes
    // in both languages.
    return HasLatinLetter(text) && !HasCyrillic(text) ? QStringLiteral("English in Russian") : QString();
}

// Every text a window can show, hidden controls included, each with where it is.
QList<QPair<QString, QString>> TextsOf(QWidget* window) {
    // The title is added even when it is empty; that is harmless, because Foreign finds neither
    // alphabet in an empty text.
    QList<QPair<QString, QString>> texts{{QStringLiteral("title"), window->windowTitle()}};
    // Blank and whitespace-only texts are dropped. Each location is the object's name, a dot and
    // the kind of text, for example "bCopy.text"; an unnamed object gives ".text".
    const auto add = [&texts](const QObject* o, const char* what, const QString& text) {
        if (!text.trimmed().isEmpty()) texts.append({o->objectName() + u'.' + QLatin1String(what), text});
    };
    // findChildren searches recursively, so controls on hidden tab pages and inside nested
    // containers are reached as well.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Dates and times are written as the system's locale writes them, whatever the interface's language.
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        // Every widget is checked for a tooltip, whatever its type; the typed checks below add the
        // texts particular to each kind of control.
        add(w, "toolTip", w->toolTip());
        // QAbstractButton covers push buttons, check boxes, radio buttons and tool buttons alike.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b, "text", b->text());
        if (auto* l = qobject_cast<QLabel*>(w)) add(l, "text", l->text());
        // An editable combo box's own line edit is a descendant of the combo, so it is visited
        // here as well as through the combo's items.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            add(e, "text", e->text());
            add(e, "placeholder", e->placeholderText());
        }
        // All items are collected, not only the current one, so every choice the box can show is
        // checked.
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i)
                add(c, "item", c->itemText(i));
        }
        // Tab captions of every page are collected, including pages that are not currently shown.
        if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                add(t, "tab", t->tabText(i));
        }
        // Only the header captions are taken; rows that a search fills in are collected separately
        // by the tests.
        if (auto* list = qobject_cast<QTreeWidget*>(w)) {
            for (int i = 0; i < list->columnCount(); ++i)
                add(list, "header", list->headerItem()->text(i));
        }
        // A menu's title is collected here; its entries are actions and are picked up in the loop
        // over QAction objects below.
        if (auto* m = qobject_cast<QMenu*>(w)) add(m, "title", m->title());
    }
    // Actions are not widgets, so they need their own pass. QAction falls back to its text when no
    // tooltip is set, so a text may appear twice, which only repeats a check.
    for (QAction* a : window->findChildren<QAction*>()) {
        add(a, "text", a->text());
        add(a, "toolTip", a->toolTip());
    }
    return texts;
}

// Each fault reads like "Russian in English: bCopy.text "…"". An empty list means every text is of
// the language, which is the form the NONE macro expects.
QStringList ForeignTexts(const QList<QPair<QString, QString>>& texts, Language language) {
    QStringList out;
    for (const auto& [where, text] : texts) {
        const QString why = Foreign(text, language);
        if (!why.isEmpty()) out << why + QStringLiteral(": ") + where + QStringLiteral(" \"") + text + u'"';
    }
    return out;
}

// The window over a folder of n small files, all found and selected.
void SearchAndSelectAll(FormHarness& h, const TestTree& tree) {
    // The order matters: the path must be set before the search, and selectAll only has rows to
    // select once the search has filled the list.
    h.setPath(tree.root());
    h.search();
    h->lwFiles->selectAll();
}

// Why a control's caption does not fit into it, or empty when it fits.
QString CaptionCut(QWidget* w) {
    // The metrics come from the widget's own font, so the point sizes chosen in
    // captionsFitTheirPlaces change the measured widths.
    const QFontMetrics metrics(w->font());
    // A caption that needs exactly the width available still fits. Otherwise the text reads, for
    // example, "bCopy needs 96 px, has 80".
    const auto cut = [w](int needed, int room) {
        return needed <= room
                   ? QString()
                   : QStringLiteral("%1 needs %2 px, has %3").arg(w->objectName()).arg(needed).arg(room);
    };
    // A check box's size hint already includes its indicator and the spacing beside it, so it is
    // compared directly with the current width.
    if (auto* c = qobject_cast<QCheckBox*>(w)) return cut(c->sizeHint().width(), c->width());
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        // The glyph and the caption are drawn side by side, centred, 4 pixels apart.
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return cut(metrics.horizontalAdvance(b->text()) + icon, b->width());
    }
    if (auto* b = qobject_cast<QToolButton*>(w)) {
        // An icon-only tool button, or one without text, has no caption that could be cut.
        if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly) return {};
        return cut(metrics.horizontalAdvance(b->text()) + 4, b->width());
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // Rich text is skipped, because its markup would be measured as if it were visible
        // characters.
        if (l->textFormat() == Qt::RichText) return {};
        // The text is split on both LF and CRLF, so each line is measured on its own rather than
        // as one long line.
        const QStringList lines = l->text().split(QRegularExpression(QStringLiteral("\r?\n")));
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // The widest line is checked against the width first. A label that fails across, or that
        // has a single line, stops here.
        const QString across = cut(widest, l->width());
        if (!across.isEmpty() || lines.size() < 2) return across;
        // A multi-line label must also have room for every line: three lines at a line spacing of
        // 16 pixels need a label at least 48 pixels high.
        return cut(int(lines.size()) * metrics.lineSpacing(), l->height());
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable combo box is skipped, since its text is typed by the user and has no fixed
        // caption.
        if (c->isEditable()) return {};
        // A non-editable combo box is compared through the width it asks for from its items
        // against the width it was given.
        return cut(c->sizeHint().width(), c->width());
    }
    // The tab bar's hint is the width of all tabs side by side, so every tab caption together must
    // fit across the tab widget.
    if (auto* t = qobject_cast<QTabWidget*>(w)) return cut(t->tabBar()->sizeHint().width(), t->width());
    // Columns are checked from left to right, and only the first column whose header needs more
    // than its width is reported, with that column's index.
    if (auto* list = qobject_cast<QTreeWidget*>(w)) {
        for (int i = 0; i < list->columnCount(); ++i) {
            const QString column = cut(list->headerItem()->sizeHint(i).width(), list->columnWidth(i));
            if (!column.isEmpty()) return column + QStringLiteral(" in column %1").arg(i);
        }
    }
    // Any other kind of widget has no caption to measure.
    return {};
}

// Hidden descendants are included, so a cut caption on a page not currently shown is still
// reported, one line per control.
QStringList CutCaptions(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString why = CaptionCut(w);
        if (!why.isEmpty()) out << why;
    }
    return out;
}

// An action of the window that shows message boxes, and the answers it is given.
struct BoxAction {
    // The name becomes part of each data row's name in everyMessageBoxIsOfItsLanguage_data.
    const char* name;
    // These answers are queued in order before the action runs, and their count is the number of
    // boxes the test expects the action to show.
    QList<MessageBox::Answer> answers;
    // The action drives the window through the harness; every data row gets a fresh tree and a
    // fresh window.
    std::function<void(FormHarness&, TestTree&)> run;
};

// The list is rebuilt on every call, and the data rows refer to actions by position, so the order
// of the entries must stay the same from one call to the next.
QList<BoxAction> BoxActions() {
    using MessageBox::Answer;
    return {
        {"search without a path", {Answer::Ok}, [](FormHarness& h, TestTree&) { h.search(); }},
        {"copy without a folder", {Answer::Ok}, [](FormHarness& h, TestTree&) { h->bCopy->click(); }},
        {"copy with nothing selected",
         {Answer::Ok},
         [](FormHarness& h, TestTree& tree) {
             // The target folder is created through the tree, so the folder itself exists and the
             // action differs from the earlier row only by the empty selection.
             h->cbFolders->setEditText(tree.folder(QStringLiteral("out")));
             h->bCopy->click();
         }},
        {"copy into a missing folder",
         {Answer::Cancel},
         [](FormHarness& h, TestTree& tree) {
             // The path is joined onto the root but no such folder is made, and the one box that
             // appears is answered Cancel.
             h->cbFolders->setEditText(tree.root() + QStringLiteral("missing"));
             h->bCopy->click();
         }},
        {"copy twice, the second time over the first",
         {Answer::Ok, Answer::Cancel, Answer::Cancel, Answer::Ok},
         [](FormHarness& h, TestTree& tree) {
             // Two files give the search something to find, and both are selected before either
             // copy starts.
             tree.file(QStringLiteral("a.bin"), "a");
             tree.file(QStringLiteral("b.bin"), "b");
             SearchAndSelectAll(h, tree);
             h->optCopyMsg->setChecked(true);
             h->cbFolders->setEditText(tree.folder(QStringLiteral("out")));
             // The second click copies into the same folder again. The four queued answers are
             // taken in the order in which the two copies raise their boxes.
             h->bCopy->click();
             h->bCopy->click();
         }},
        {"delete with nothing selected",
         {Answer::Ok},
         [](FormHarness& h, TestTree&) {
             // The erase option is switched on before the click, as in the delete action below,
             // and the selection is left empty.
             h->optEnableEraseOption->setChecked(true);
             h->bErase->click();
         }},
        {"delete",
         {Answer::Ok, Answer::Ok},
         [](FormHarness& h, TestTree& tree) {
             tree.file(QStringLiteral("a.bin"), "a");
             SearchAndSelectAll(h, tree);
             h->optCopyMsg->setChecked(true);
             h->optEnableEraseOption->setChecked(true);
             h->bErase->click();
         }},
        {"open with nothing chosen", {Answer::Ok}, [](FormHarness& h, TestTree&) { h->bOpen->click(); }},
        {"reset the settings",
         {Answer::Cancel},
         [](FormHarness& h, TestTree&) { h->bEraseOptions->click(); }},
        {"standard paths", {Answer::Ok}, [](FormHarness& h, TestTree&) { h->bStandartPaths->click(); }},
        {"choose a language",
         {Answer::Ok},
         [](FormHarness& h, TestTree&) { emit h->cbLanguage->activated(2); }},
        {"readme missing",
         {Answer::Ok},
         [](FormHarness& h, TestTree&) {
             // With no fallback paths left, the readme button finds nothing to open.
             h->AboutWindow().readmeFallbacks.clear();
             h->AboutWindow().bReadme->click();
         }},
        {"the about window's joke",
         {Answer::Ok},
         [](FormHarness& h, TestTree&) {
             // Turning joke mode on shows one box, and turning it off again right after leaves the
             // about window as it was for the later rows.
             h->AboutWindow().SetJokeMode(true);
             h->AboutWindow().SetJokeMode(false);
         }},
    };
}

// A Russian string literal of the sources, as the program sees it (escapes resolved).
struct RussianLiteral {
    QString where;   // file:line
    QString text;    // the literal's text
    bool translated; // given to tr() or QCoreApplication::translate()
};

QString Unescaped(const QString& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A backslash at the very end has nothing after it to escape, so it is copied as it is.
        if (raw[i] != u'\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        // The pre-increment steps over the backslash itself, so only the escaped character is
        // examined.
        const QChar next = raw[++i];
        out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
    }
    return out;
}

// Every string literal with Cyrillic letters in a C++ file, comments and character literals skipped.
QList<RussianLiteral> RussianLiterals(const QString& path) {
    QFile file(path);
    // An unreadable file yields one entry that is not marked translated, so the test reports the
    // file instead of passing over it in silence.
    if (!file.open(QIODevice::ReadOnly)) return {{path, QStringLiteral("cannot be read"), false}};
    const QString s = QString::fromUtf8(file.readAll());
    // The literal is the text argument of tr() or of QCoreApplication::translate().
    static const QRegularExpression translateCall(
        QStringLiteral("(\\btr\\s*\\(|\\btranslate\\s*\\(\\s*\"\\w+\"\\s*,)\\s*$"));
    QList<RussianLiteral> out;
    // Line numbers start at 1, and every path through the loop that passes a newline adds to this
    // count.
    int line = 1;
    // The function moves past the end marker, or to the end of the text when the marker is absent,
    // and adds the newlines it crossed to the line count.
    const auto skipTo = [&](qsizetype& i, QStringView end) {
        const qsizetype found = s.indexOf(end, i);
        const qsizetype stop = found < 0 ? s.size() : found + end.size();
        line += int(QStringView(s).mid(i, stop - i).count(u'\n'));
        i = stop;
    };
    for (qsizetype i = 0; i < s.size();) {
        if (s[i] == u'\n') {
            ++line;
            ++i;
        } else if (QStringView(s).mid(i, 2) == u"//") {
            // Skipping to the newline counts that newline once. The index is then stepped back
            // onto it, so the main loop counts it again, and the line count is lowered to offset
            // this.
            skipTo(i, u"\n");
            --line; // the newline is counted again below
            --i;
        } else if (QStringView(s).mid(i, 2) == u"/*") {
            // A block comment may span many lines, and skipTo counts each newline inside it.
            skipTo(i, u"*/");
        } else if (s[i] == u'\'' || s[i] == u'"') {
            const QChar quote = s[i];
            // The start is the first character after the opening quote.
            const qsizetype start = ++i;
            // A literal joined from pieces over several lines is reported at the line of its first
            // piece.
            const int firstLine = line;
            QString raw;
            for (;;) {
                const qsizetype from = i;
                // A backslash moves the index by two characters, so an escaped quote does not end
                // the literal; the raw text keeps its escapes.
                while (i < s.size() && s[i] != quote)
                    i += s[i] == u'\\' ? 2 : 1;
                raw += s.mid(from, i - from);
                // This steps past the closing quote.
                ++i;
                // Adjacent string literals are one text, as the compiler joins them.
                qsizetype next = i;
                // Whitespace between the pieces, newlines included, is skipped; a comment placed
                // between two pieces ends the joining.
                while (quote == u'"' && next < s.size() && s[next].isSpace())
                    ++next;
                // Character literals never join, and the loop also stops when the next non-space
                // character is not another double quote.
                if (quote != u'"' || next >= s.size() || s[next] != u'"') break;
                // The newlines between the pieces are counted here, since the index jumps over
                // them.
                line += int(QStringView(s).mid(i, next - i).count(u'\n'));
                i = next + 1;
            }
            // Cyrillic is checked on the raw text; escapes never produce Cyrillic, so the result
            // is the same as on the unescaped text.
            if (quote == u'"' && HasCyrillic(raw)) {
                // The opening quote sits at start - 1, so this takes up to 120 characters that
                // come before the quote.
                const QString before = s.left(start - 1).right(120);
                // Only the file name is kept, without its folders, so an entry reads like
                // "Name.cpp:42".
                out.append({QFileInfo(path).fileName() + u':' + QString::number(firstLine), Unescaped(raw),
                            translateCall.match(before).hasMatch()});
            }
        } else {
            ++i;
        }
    }
    return out;
}

QList<RussianLiteral> RussianLiteralsOfTheSources() {
    QList<RussianLiteral> out;
    // The search is recursive over the source folder given by the build, and it takes both .cpp
    // and .h files. The order of iteration only affects the order of the reported faults.
    QDirIterator it(QStringLiteral(TROVEGLEANER_SOURCE_DIR "/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out += RussianLiterals(it.next());
    return out;
}

// A message of a translation catalogue.
struct Message {
    QString context;
    QString source;
    // A plain message has one translation; a numerus message has one per numerusform.
    QStringList translations; // one, or the plural forms
    // This comes from the message's numerus="yes" attribute.
    bool numerus = false;
    // A translation counts as finished only when it has no type attribute at all.
    bool finished = true;
};

// A missing file gives an empty list, which cataloguesAreComplete rejects outright and which makes
// every literal "not in the catalogue" in everyRussianTextIsTranslated.
QList<Message> Catalogue(const QString& name) {
    QFile file(QStringLiteral(TROVEGLEANER_SOURCE_DIR "/translations/") + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    QList<Message> out;
    QString context;
    // readNextStartElement descends into children and returns false at end elements. Those tokens
    // simply go round the loop again until atEnd, so every start element is visited in document
    // order.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement()) continue;
        // Each context's name element applies to every message that follows it, until the next
        // name element is read.
        if (xml.name() == u"name") context = xml.readElementText();
        // A new message starts empty, and the source and translation elements that follow it fill
        // in out.last().
        if (xml.name() == u"message")
            out.append({context, {}, {}, xml.attributes().value(QStringLiteral("numerus")) == u"yes"});
        if (xml.name() == u"source") out.last().source = xml.readElementText();
        if (xml.name() == u"translation") {
            out.last().finished = xml.attributes().value(QStringLiteral("type")).isEmpty();
            // For a numerus message the translation's text is not read, so the reader goes on into
            // its numerusform children, which are collected below.
            if (!out.last().numerus) out.last().translations << xml.readElementText();
        }
        if (xml.name() == u"numerusform") out.last().translations << xml.readElementText();
    }
    return out;
}

// The placeholders of a text, sorted: %1, %2, %n.
QStringList Placeholders(const QString& text) {
    // Only one character after % counts, so "%10" is read as "%1".
    static const QRegularExpression placeholder(QStringLiteral("%[0-9n]"));
    QStringList out;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text))
        out << m.captured();
    // Sorting makes order irrelevant, so "%2 of %1" matches "%1 of %2". Repeats still count: "%1
    // %1" does not match "%1".
    out.sort();
    return out;
}

// A data row for each language.
void AddLanguageRows() {
    QTest::addColumn<Language>("language");
    QTest::newRow("English") << Language::English;
    QTest::newRow("Russian") << Language::Russian;
}

// Checks that a list of faults is empty, naming each one otherwise.
#define NONE(faults)                                                                                         \
    do {                                                                                                     \
        const QStringList found = (faults);                                                                  \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));                                            \
    } while (false)

// Each Russian plural form is hit by these counts: 11 and 111 take the third form although they
// end in 1, while 21, 22 and 101 follow their last digit.
const QList<int> kCounts{1, 2, 5, 11, 21, 22, 25, 101, 111};

} // namespace

class LanguagesTest : public QObject {
    Q_OBJECT
private slots:
    // cleanup runs after each test function and each data row, so every test starts from the
    // Russian interface whatever the one before it installed.
    void cleanup() { InstallInterfaceLanguage(Language::Russian); }

    // An empty stored value stands for no key, and preferences are the system's UI languages in
    // order. The rows expect a stored en or ru, in any case, to win over the system; otherwise the
    // first en or ru in the list decides, and Russian is the default when neither appears.
    void languageOfSettingAndSystem_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("preferences");
        QTest::addColumn<Language>("expected");
        QTest::newRow("English system") << "" << QStringList{"en-US", "en"} << Language::English;
        QTest::newRow("English system, underscore") << "" << QStringList{"en_GB"} << Language::English;
        QTest::newRow("Russian system") << "" << QStringList{"ru-RU", "ru"} << Language::Russian;
        QTest::newRow("C locale") << "" << QStringList{"C"} << Language::Russian;
        QTest::newRow("nothing known") << "" << QStringList{} << Language::Russian;
        QTest::newRow("German, then English") << "" << QStringList{"de-DE", "en-US"} << Language::English;
        QTest::newRow("German only") << "" << QStringList{"de-DE", "de"} << Language::Russian;
        QTest::newRow("Ukrainian, Russian, English")
            << "" << QStringList{"uk-UA", "ru-RU", "en-US"} << Language::Russian;
        QTest::newRow("stored Russian over English system")
            << "ru" << QStringList{"en-US"} << Language::Russian;
        QTest::newRow("stored English over Russian system")
            << "en" << QStringList{"ru-RU"} << Language::English;
        QTest::newRow("stored in capitals") << "EN" << QStringList{"ru-RU"} << Language::English;
        QTest::newRow("unknown value follows the system")
            << "fr" << QStringList{"en-US"} << Language::English;
    }
    void languageOfSettingAndSystem() {
        QFETCH(QString, stored);
        QFETCH(QStringList, preferences);
        // QTEST compares the result with the row's "expected" column.
        QTEST(LanguageOfSetting(stored, preferences), "expected");
    }

    // The window reads the language before it makes its first text; the box shows the stored choice and
    // the window stores it back unchanged (no key: "follow the system", which is Russian in the tests).
    // No Russian text of the program bypasses the translation (the language box names Russian in Russian),
    // and the English catalogue knows each text.
    void everyRussianTextIsTranslated() {
        // Only the source texts matter here; whether each one has a good translation is checked in
        // cataloguesAreComplete.
        QList<QString> sources;
        for (const Message& m : Catalogue(QStringLiteral("trovegleaner_en.ts")))
            sources << m.source;
        QStringList faults;
        const QList<RussianLiteral> literals = RussianLiteralsOfTheSources();
        for (const RussianLiteral& l : literals) {
            // The language box names Russian in Russian, so this literal is allowed to bypass
            // translation.
            if (l.text == QStringLiteral("Русский")) continue;
            if (!l.translated)
                faults << l.where + QStringLiteral(" not translated: ") + l.text;
            else if (!sources.contains(l.text))
                faults << l.where + QStringLiteral(" not in the catalogue: ") + l.text;
        }
        // More than 150 literals must be found, so a wrong source path or a broken scan cannot
        // pass with an empty list.
        QVERIFY(literals.size() > 150);
        NONE(faults);
    }

    // Each translation is finished, of its language, with the source's placeholders; counts have the plural
    // forms of the language (English 2, Russian 3), each with the count.
    void cataloguesAreComplete_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Language>("language");
        QTest::addColumn<int>("forms");
        QTest::newRow("English") << "trovegleaner_en.ts" << Language::English << 2;
        QTest::newRow("Russian") << "trovegleaner_ru.ts" << Language::Russian << 3;
    }
    void cataloguesAreComplete() {
        QFETCH(QString, file);
        QFETCH(Language, language);
        QFETCH(int, forms);
        const QList<Message> messages = Catalogue(file);
        QVERIFY(!messages.isEmpty());
        QStringList faults;
        int counted = 0;
        for (const Message& m : messages) {
            // Each fault names the message by its context and source, for example: SearchPage
            // "Всего было найдено %n файлов".
            const QString where = m.context + QStringLiteral(" \"") + m.source + u'"';
            if (!m.finished) faults << where + QStringLiteral(": unfinished");
            if (m.numerus) ++counted;
            // A numerus message needs exactly the language's number of forms and any other message
            // exactly one, so a Russian count with only two forms is a fault.
            if (m.translations.size() != (m.numerus ? forms : 1)) faults << where + QStringLiteral(": forms");
            for (const QString& t : m.translations) {
                // Each plural form must keep the source's placeholders, so every form of a count
                // still carries %n.
                if (Placeholders(t) != Placeholders(m.source))
                    faults << where + QStringLiteral(": placeholders of ") + t;
                // The translations are judged in the catalogue's own language, by the same rule as
                // the window's texts.
                const QString foreign = Foreign(t, language);
                if (!foreign.isEmpty()) faults << where + u' ' + foreign;
            }
        }
        // Each catalogue holds exactly 13 counted messages, so adding or removing a counted text
        // means changing this number.
        QCOMPARE(counted, 13);
        NONE(faults);
    }

    void windowTakesTheStoredLanguage_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("searchTab");
        QTest::addColumn<int>("boxIndex");
        QTest::addColumn<QString>("stored");
        // Without a key the box shows its first entry, and an empty value is expected to be
        // written back as "Language=".
        QTest::newRow("no key") << QByteArray() << "Поиск" << 0 << "";
        QTest::newRow("Russian") << QByteArray("Language=ru\n") << "Поиск" << 1 << "ru";
        QTest::newRow("English") << QByteArray("Language=en\n") << "Search" << 2 << "en";
    }
    void windowTakesTheStoredLanguage() {
        QFETCH(QByteArray, key);
        QFETCH(int, boxIndex);
        // Installing English first means that a Russian tab caption can only come from the window
        // reading its own settings.
        InstallInterfaceLanguage(Language::English); // what an earlier window left must not count
        FormHarness h(kDesignedSettings + key);
        QTEST(h->PageCon->tabText(0), "searchTab");
        QCOMPARE(h->cbLanguage->currentIndex(), boxIndex);
        // The settings file is read only after the form is destroyed, so the check sees what the
        // closing window left in it.
        h.destroyForm();
        QFile file(h.settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(file.readAll());
        QFETCH(QString, stored);
        // The newlines on both sides make the key a whole line: "Language=en\n" passes, while
        // "Language=english" would not.
        QVERIFY2(saved.contains(QStringLiteral("\nLanguage=") + stored + u'\n'), qPrintable(saved));
    }

    void choiceOnTheSettingsPageIsStored() {
        FormHarness h;
        // Index 2 is English, by the rows of windowTakesTheStoredLanguage.
        h->cbLanguage->setCurrentIndex(2);
        h.destroyForm();
        // The second window starts from the first window's saved file, or from empty settings if
        // that file cannot be opened.
        FormHarness again([&] {
            QFile file(h.settingsFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }());
        // An English first tab shows that the stored choice is applied when the window starts.
        QCOMPARE(again->PageCon->tabText(0), QString("Search"));
        QCOMPARE(again->cbLanguage->currentIndex(), 2);
    }

    void everyTextOfTheWindowIsOfItsLanguage_data() { AddLanguageRows(); }
    void everyTextOfTheWindowIsOfItsLanguage() {
        QFETCH(Language, language);
        TestTree tree;
        // Two files give the search results to show, and the first row can then be selected.
        tree.file(QStringLiteral("a.bin"), "a");
        tree.file(QStringLiteral("b.bin"), "b");
        FormHarness h(SettingsIn(language));
        QList<QPair<QString, QString>> texts = TextsOf(&h.form());
        // The texts of the states: searching, the search's end, a selection, the sixth column as "type".
        h->SetSearchRunning(true);
        texts += {{"searching: status", h.status()}, {"searching: button", h->bSearch->text()}};
        h->SetSearchRunning(false);
        // Auto-analysis is turned on before the search, so the sixth column (index 5) is captured
        // with the caption it has during analysis.
        h->cbAutoAnalyze->setChecked(true);
        h.setPath(tree.root());
        h.search();
        texts += {{"found: status", h.status()}, {"type column", h->lwFiles->headerItem()->text(5)}};
        // Selecting one row yields the status text of a selection.
        h->lwFiles->topLevelItem(0)->setSelected(true);
        texts += {{"selected: status", h.status()}};
        texts += TextsOf(&h->AboutWindow());
        // Turning joke mode on shows one box, which is expected before the about window's texts
        // are gathered again.
        Expect(1); // the joke's box
        h->AboutWindow().SetJokeMode(true);
        texts += TextsOf(&h->AboutWindow());
        h->AboutWindow().SetJokeMode(false);
        // More than 140 texts must be collected, so a collector that finds nothing cannot pass.
        QVERIFY2(texts.size() > 140, qPrintable(QString::number(texts.size())));
        NONE(ForeignTexts(texts, language));
    }

    void everyMessageBoxIsOfItsLanguage_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<int>("action");
        for (const auto& [name, language] :
             {std::pair{"English", Language::English}, std::pair{"Russian", Language::Russian}}) {
            // Each language gets one row per action, named for example "English: delete", and each
            // row carries the action's position in the list.
            for (int i = 0; i < BoxActions().size(); ++i)
                QTest::addRow("%s: %s", name, BoxActions()[i].name) << language << i;
        }
    }
    void everyMessageBoxIsOfItsLanguage() {
        QFETCH(Language, language);
        QFETCH(int, action);
        const BoxAction a = BoxActions()[action];
        TestTree tree;
        FormHarness h(SettingsIn(language));
        // The answers are queued before the action runs, because the boxes appear during the
        // action itself.
        for (MessageBox::Answer answer : a.answers)
            MessageBox::setNextAnswer(answer);
        a.run(h, tree);
        // Every queued answer was taken: each expected box came.
        QCOMPARE(MessageBox::shown().size(), a.answers.size());
        QList<QPair<QString, QString>> texts;
        // Both the text and the title of each box are checked.
        for (const MessageBox::Shown& box : MessageBox::shown())
            texts += {{"box text", box.text}, {"box title", box.title}};
        NONE(ForeignTexts(texts, language));
    }

    // Qt's own boxes and dialogs speak the interface's language: the buttons of the program's boxes and the
    // folder picker.
    void qtDialogsSpeakTheLanguage_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("English") << Language::English << "Cancel";
        QTest::newRow("Russian") << Language::Russian << "Отмена";
    }
    void qtDialogsSpeakTheLanguage() {
        QFETCH(Language, language);
        FormHarness h(SettingsIn(language));
        // This is a plain Qt box, not one of the program's own, so its button captions come from
        // Qt's translations, which the window is expected to have installed for its language.
        QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
        // Mnemonic markers are removed, so "&Cancel" compares as "Cancel".
        const auto plain = [](QString text) { return text.remove(u'&'); };
        QFETCH(QString, cancel);
        QCOMPARE(plain(box.button(QMessageBox::Cancel)->text()), cancel);
        // OK is neutral in both languages, so it is only checked for foreign letters, not compared
        // with a fixed text.
        QCOMPARE(ForeignTexts({{"OK", plain(box.button(QMessageBox::Ok)->text())}}, language), QStringList());

        // The picker is parented to the window and titled with the folder dialog's Title.
        QFileDialog picker(&h.form(), h->sfd->Title);
        // The non-native dialog is made of Qt widgets, so its buttons and labels can be found as
        // children and inspected.
        picker.setOption(QFileDialog::DontUseNativeDialog);
        picker.setFileMode(QFileDialog::Directory);
        QList<QPair<QString, QString>> texts{{"title", picker.windowTitle()}};
        for (QAbstractButton* b : picker.findChildren<QAbstractButton*>())
            texts += {{b->objectName() + ".text", b->text()}, {b->objectName() + ".toolTip", b->toolTip()}};
        for (QLabel* l : picker.findChildren<QLabel*>())
            texts += {{l->objectName() + ".text", l->text()}};
        // Blank texts are dropped here, since these entries are gathered directly rather than
        // through add.
        texts.removeIf([](const QPair<QString, QString>& t) { return t.second.isEmpty(); });
        // More than five texts must be found, so an empty dialog cannot pass.
        QVERIFY(texts.size() > 5);
        NONE(ForeignTexts(texts, language));
        auto* buttons = picker.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        // The dialog's own Cancel button must read the same as the box's Cancel button.
        QCOMPARE(plain(buttons->button(QDialogButtonBox::Cancel)->text()), cancel);
    }

    // Each caption fits its control at the design's sizes, in each language, at the design's font and at
    // larger desktop fonts (the places grow with them); so do the texts of a search and of a selection in
    // the status bar.
    void captionsFitTheirPlaces_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<double>("points");
        // Four font sizes in each of two languages make eight rows.
        for (const double points : {8.0, 10.0, 11.0, 14.0}) {
            QTest::addRow("English %g pt", points) << Language::English << points;
            QTest::addRow("Russian %g pt", points) << Language::Russian << points;
        }
    }
    void captionsFitTheirPlaces() {
        QFETCH(Language, language);
        QFETCH(double, points);
        FormHarness h(SettingsIn(language), points);
        NONE(CutCaptions(&h.form()));
        NONE(CutCaptions(&h->AboutWindow()));
        TestTree tree;
        // 111 files give three-digit counts and the third Russian plural form, the widest status
        // texts of these runs.
        for (int i = 0; i < 111; ++i)
            tree.file(QStringLiteral("f%1.bin").arg(i), "x");
        SearchAndSelectAll(h, tree);
        // The status panel's font is used, so its width is measured at the row's point size.
        const QFontMetrics metrics(h->sbPanel0->font());
        QVERIFY2(metrics.horizontalAdvance(h.status()) <= h->sbPanel0->width(), qPrintable(h.status()));
        // Searching again with auto-analysis on fills the type column, and then the list's headers
        // and the date column are checked at their filled state.
        h->cbAutoAnalyze->setChecked(true);
        h.search();
        QCOMPARE(CaptionCut(h->lwFiles), QString());
        // The date column's first width fits a date and time of the locale.
        const QFontMetrics listMetrics(h->lwFiles->font());
        QVERIFY(h->lwFiles->topLevelItemCount() > 0);
        // The first date shown is checked together with a fixed late-December evening time, whose
        // day, month and hours all have two digits; each needs 8 spare pixels in column 3.
        for (const QString& date :
             {h.column(3).first(), DateTimeText(QDateTime(QDate(2026, 12, 28), QTime(20, 58, 58)))})
            QVERIFY2(listMetrics.horizontalAdvance(date) + 8 <= h->lwFiles->columnWidth(3), qPrintable(date));
        QVERIFY2(metrics.horizontalAdvance(h.status()) <= h->sbPanel0->width(), qPrintable(h.status()));
        // The progress of an analysis of the listed rows, at 50,000 files.
        const QString analysing = AnalysisProgressText(50000, 50000);
        QVERIFY2(metrics.horizontalAdvance(analysing) <= h->sbPanel0->width(), qPrintable(analysing));
    }

    // Every text with a count, for counts that take each plural form.
    void pluralForms_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        struct Counted {
            const char* context;
            const char* source;
            QStringList russian; // after 1, 2 and 5 (with %1 for the count)
            QStringList english; // after 1 and 2
        };
        const QList<Counted> texts = {
            {"SearchPage",
             "Всего было найдено %n файлов",
             {"Всего было найдено %1 файл", "Всего было найдено %1 файла", "Всего было найдено %1 файлов"},
             {"Found %1 file in all", "Found %1 files in all"}},
            {"FolderScan",
             "Подождите, выполняется поиск файлов. Найдено %n файлов",
             {"Подождите, выполняется поиск файлов. Найдено %1 файл",
              "Подождите, выполняется поиск файлов. Найдено %1 файла",
              "Подождите, выполняется поиск файлов. Найдено %1 файлов"},
             {"Please wait, searching for files. Found %1 file",
              "Please wait, searching for files. Found %1 files"}},
            {"SearchPage",
             "Поиск остановлен. Найдено %n файлов",
             {"Поиск остановлен. Найдено %1 файл", "Поиск остановлен. Найдено %1 файла",
              "Поиск остановлен. Найдено %1 файлов"},
             {"Search stopped. Found %1 file", "Search stopped. Found %1 files"}},
            {"SearchPage",
             "; не удалось прочитать папок: %n",
             {"; не удалось прочитать папок: %1", "; не удалось прочитать папок: %1",
              "; не удалось прочитать папок: %1"},
             {"; folders not read: %1", "; folders not read: %1"}},
            {"ResultList",
             "Выделено %1 из %n файлов",
             {"Выделено %1 из %2 файла", "Выделено %1 из %2 файлов", "Выделено %1 из %2 файлов"},
             {"Selected %1 of %2 file", "Selected %1 of %2 files"}},
            {"CopyPage",
             "Было скопировано %n файлов",
             {"Было скопировано %1 файл", "Было скопировано %1 файла", "Было скопировано %1 файлов"},
             {"%1 file was copied", "%1 files were copied"}},
            {"FileActions",
             "Было удалено %n файлов",
             {"Было удалено %1 файл", "Было удалено %1 файла", "Было удалено %1 файлов"},
             {"%1 file was deleted", "%1 files were deleted"}},
            {"StandardCachePaths",
             "Было добавлено %n стандартных путей",
             {"Было добавлено %1 стандартный путь", "Было добавлено %1 стандартных пути",
              "Было добавлено %1 стандартных путей"},
             {"%1 standard path was added", "%1 standard paths were added"}},
        };
        // Which Russian form each count takes: 1, 21, 101 the first; 2, 22 the second; the rest the third.
        const QMap<int, int> russianForm{{1, 0},  {2, 1},  {5, 2},   {11, 2}, {21, 0},
                                         {22, 1}, {25, 2}, {101, 0}, {111, 2}};
        // Every counted text is paired with every count in kCounts, once for each language.
        for (int i = 0; i < texts.size(); ++i) {
            const Counted& t = texts[i];
            for (int n : kCounts) {
                // "Выделено %1 из %n": the count of the whole list, with 1 of them selected.
                const bool ofAll = QByteArray(t.source).contains("%1");
                // For a text without %1 the count alone is filled in, so with n = 21 the result is
                // "Всего было найдено 21 файл".
                const auto fill = [&](const QString& form) {
                    return ofAll ? form.arg(1).arg(n) : form.arg(n);
                };
                // The text's index is part of the row's name, because several texts share a
                // context, as in "ru SearchPage #0, 21".
                QTest::addRow("ru %s #%d, %d", t.context, i, n)
                    << Language::Russian << QByteArray(t.context) << QByteArray(t.source) << n
                    << fill(t.russian[russianForm[n]]);
                // English takes its singular only at 1, so 21 and 101 take the plural.
                QTest::addRow("en %s #%d, %d", t.context, i, n)
                    << Language::English << QByteArray(t.context) << QByteArray(t.source) << n
                    << fill(t.english[n == 1 ? 0 : 1]);
            }
        }
    }
    void pluralForms() {
        QFETCH(Language, language);
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(int, count);
        InstallInterfaceLanguage(language);
        // The empty disambiguation matches messages without a comment, and the count both picks
        // the plural form and replaces %n.
        QString text = QCoreApplication::translate(context.constData(), source.constData(), "", count);
        // The selection text's %1 is filled with 1 after the translation, as fill does for the
        // expected text.
        if (source.contains("%1")) text = text.arg(1);
        QTEST(text, "expected");
    }

    // The counts the window itself shows: the search's end, the selection, the copy's report.
    void countsShownByTheWindow_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        // The copy report always counts 1, because only one row is selected before the copy,
        // whatever the number of files found.
        QTest::newRow("ru 1") << Language::Russian << 1
                              << QStringList{"Всего было найдено 1 файл", "Выделено 1 из 1 файла",
                                             "Было скопировано 1 файл"};
        QTest::newRow("ru 2") << Language::Russian << 2
                              << QStringList{"Всего было найдено 2 файла", "Выделено 1 из 2 файлов",
                                             "Было скопировано 1 файл"};
        QTest::newRow("ru 21") << Language::Russian << 21
                               << QStringList{"Всего было найдено 21 файл", "Выделено 1 из 21 файла",
                                              "Было скопировано 1 файл"};
        QTest::newRow("ru 25") << Language::Russian << 25
                               << QStringList{"Всего было найдено 25 файлов", "Выделено 1 из 25 файлов",
                                              "Было скопировано 1 файл"};
        QTest::newRow("en 1") << Language::English << 1
                              << QStringList{"Found 1 file in all", "Selected 1 of 1 file",
                                             "1 file was copied"};
        QTest::newRow("en 21") << Language::English << 21
                               << QStringList{"Found 21 files in all", "Selected 1 of 21 files",
                                              "1 file was copied"};
    }
    void countsShownByTheWindow() {
        QFETCH(Language, language);
        QFETCH(int, count);
        TestTree tree;
        // Names are zero-padded to three digits, for example f007.bin.
        for (int i = 0; i < count; ++i)
            tree.file(QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0')), "x");
        FormHarness h(SettingsIn(language));
        h.setPath(tree.root());
        h.search();
        QStringList shown{h.status()};
        // The first row alone is selected, which gives the selection status for 1 of the count.
        h->lwFiles->topLevelItem(0)->setSelected(true);
        shown << h.status();
        // The copy report is switched on and a target folder is set, so the copy shows exactly one
        // box.
        h->optCopyMsg->setChecked(true);
        h->cbFolders->setEditText(tree.folder(QStringLiteral("out")));
        Expect(1);
        h->bCopy->click();
        QCOMPARE(MessageBox::shown().size(), 1);
        // The box's text is the third shown text, after the search's status and the selection's
        // status.
        shown << MessageBox::shown()[0].text;
        QTEST(shown, "expected");
    }

    // The about window of the English interface opens the English readme, which the program ships.
    void readmeOfTheLanguage_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("readme");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("cyrillic");
        QTest::newRow("English") << Language::English << "readme_en.txt"
                                 << "Keys of the file list" << false;
        QTest::newRow("Russian") << Language::Russian << "readme.txt"
                                 << "Клавиши списка файлов" << true;
    }
    void readmeOfTheLanguage() {
        QFETCH(Language, language);
        QFETCH(QString, readme);
        FormHarness h(SettingsIn(language));
        // The last fallback is the path of the readme shipped for the interface's language.
        const QString shipped = h->AboutWindow().readmeFallbacks.last();
        QCOMPARE(QFileInfo(shipped).fileName(), readme);
        QVERIFY2(QFileInfo(shipped).isFile(), qPrintable(shipped));
        // The readme is read as UTF-8, so its Cyrillic letters decode for the checks below.
        const QString text = QString::fromUtf8(ReadAll(shipped));
        QFETCH(QString, sample);
        QVERIFY(text.contains(sample));
        // The English readme must contain no Cyrillic at all, and the Russian one must contain
        // some.
        QTEST(HasCyrillic(text), "cyrillic");
    }

    // The about window's version box sits under the lines that ask for the version; no line of the text
    // runs under it, in either language.
    void theVersionBoxCoversNoText_data() { AddLanguageRows(); }
    void theVersionBoxCoversNoText() {
        QFETCH(Language, language);
        FormHarness h(SettingsIn(language));
        THelpForm& about = h->AboutWindow();
        const QFontMetrics metrics(about.lText->font());
        // The label's lines are split on CRLF only, and the text must have exactly 18 of them.
        const QStringList lines = about.lText->text().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 18);
        const QRect box = about.eWMR->geometry();
        for (int i = 0; i < lines.size(); ++i) {
            // Empty lines draw nothing, so they cannot run under the box.
            if (lines[i].isEmpty()) continue;
            const QRect line(about.lText->x(), about.lText->y() + i * metrics.lineSpacing(),
                             metrics.horizontalAdvance(lines[i]), metrics.height());
            QVERIFY2(!line.intersects(box), qPrintable(lines[i]));
        }
    }
};

// QTEST_MAIN builds the application object that the widgets need and runs every private slot as a
// test.
QTEST_MAIN(LanguagesTest)
#include "tst_languages.moc"
