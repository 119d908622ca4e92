/*
 * Tests a folder picker, TSelectFolderDialog: its designed defaults, its option set as bits, the
 * start folder it derives from BrowseFor, and the real QFileDialog it opens. Before each test,
 * init makes a fresh temporary root with home, config, data and cache folders and points HOME and
 * the XDG variables at them, so every start folder is a known path under that root. Dialogs are
 * answered from inside Execute's modal loop by timers that find the active modal QFileDialog, type
 * a path into its name box and press Return, or reject it.
 */
#include "FormHarness.h"
#include "desktop/SelectFolderDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <optional>

namespace {

// Answers the real folder dialogs as they open: each answer is a folder typed into the name box and
// confirmed, or nullopt to cancel. What every dialog showed is kept.
class DialogDriver final {
public:
    // What one dialog showed, recorded before it is answered.
    struct Seen {
        QString title;
        QString directory;
        QFileDialog::Options options;
    };

    // The timer starts at once and fires inside Execute's nested event loop, so a driver must be
    // built before Execute is called.
    explicit DialogDriver(std::deque<std::optional<QString>> answers) : answers_(std::move(answers)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { answer(); });
        timer_.start();
    }
    const QList<Seen>& seen() const { return seen_; }

private:
    // Called every 10 ms; it does nothing while no QFileDialog is the active modal widget.
    void answer() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Each dialog is answered once; the next one may well live at the same address.
        if (!dialog || dialog->property("answered").toBool()) return;
        dialog->setProperty("answered", true);
        seen_.append({dialog->windowTitle(), dialog->directory().absolutePath(), dialog->options()});
        // An empty queue cancels: with {chosen, nullopt, nullopt}, the first dialog gets chosen,
        // the next two and any later ones are cancelled.
        const std::optional<QString> choice = answers_.empty() ? std::nullopt : answers_.front();
        if (!answers_.empty()) answers_.pop_front();
        // The name box is looked up by object name; if it is not found, the dialog is rejected
        // below.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (choice && name) {
            name->setText(*choice);
            QTest::keyClick(name, Qt::Key_Return);
        }
        // A dialog that accepted the typed folder is hidden already; one that was cancelled or did
        // not accept it is rejected, so Execute always returns.
        if (dialog->isVisible()) dialog->reject();
    }

    std::deque<std::optional<QString>> answers_;
    QList<Seen> seen_;
    QTimer timer_;
};

} // namespace

class FolderPickerTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test; emplace drops the previous temporary root, and test mode is turned
    // off so QStandardPaths reads the redirected variables.
    void init() {
        QVERIFY(root_.emplace().isValid());
        for (const char* folder : {"home", "config", "data", "cache"})
            QVERIFY(QDir(root_->path()).mkdir(folder));
        qputenv("HOME", QFile::encodeName(root_->path() + "/home"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_->path() + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_->path() + "/data"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root_->path() + "/cache"));
        QStandardPaths::setTestModeEnabled(false);
    }

    // A picker placed on a form: its defaults, and the form as its parent.
    void theWindowsPickerIsDesignedSo() {
        FormHarness h;
        const TSelectFolderDialog* sfd = h->sfd;
        QCOMPARE(sfd->Title, QString("Выберите папку:"));
        QCOMPARE(sfd->BrowseFor, sfbfDesktop);
        QCOMPARE(sfd->Options, (TSFDOptions{sfdoReturnOnlyFSDirs, sfdoStatusText}));
        // The two default options encode as the integer 5.
        QCOMPARE(sfd->Options.toInt(), 5u);
        QVERIFY(sfd->SelectedFolder.isEmpty());
        QCOMPARE(sfd->parent(), &h.form());
    }

    void optionsAreASetOfMembers() {
        TSFDOptions set = TSFDOptions::fromInt(5);
        QVERIFY(set.contains(sfdoReturnOnlyFSDirs));
        QVERIFY(!set.contains(sfdoDontGoBelowDomain));
        QVERIFY(set.contains(sfdoStatusText));
        set.insert(sfdoBrowseIncludeFiles);
        // Inserting sfdoBrowseIncludeFiles adds bit 8: 5 + 256 = 261.
        QCOMPARE(set.toInt(), 5u + (1u << 8));
        set.remove(sfdoReturnOnlyFSDirs);
        QCOMPARE(set, (TSFDOptions{sfdoStatusText, sfdoBrowseIncludeFiles}));
        // Bits beyond the last member belong to no option.
        QCOMPARE(TSFDOptions::fromInt(0xFFFFFFFFu).toInt(), 0x1FFu);
    }

    // Each row: a BrowseFor value, a folder made beforehand, and the start folder expected; rows
    // that make no folder expect a fallback, such as home when no Desktop exists, an XDG root, or
    // "/" for drives.
    void startFolderFollowsBrowseFor_data() {
        QTest::addColumn<int>("browseFor");
        QTest::addColumn<QString>("made");     // a folder made first, relative to the test's root; "" none
        QTest::addColumn<QString>("expected"); // relative to the test's root, or absolute
        QTest::newRow("desktop") << int(sfbfDesktop) << "home/Desktop"
                                 << "home/Desktop";
        QTest::newRow("desktop missing: home") << int(sfbfDesktop) << ""
                                               << "home";
        QTest::newRow("desktop folder") << int(sfbfDesktopDirectory) << "home/Desktop"
                                        << "home/Desktop";
        QTest::newRow("documents") << int(sfbfPersonal) << "home/Documents"
                                   << "home/Documents";
        QTest::newRow("programs") << int(sfbfPrograms) << "data/applications"
                                  << "data/applications";
        QTest::newRow("start menu") << int(sfbfStartMenu) << "data/applications"
                                    << "data/applications";
        QTest::newRow("startup") << int(sfbfStartup) << "config/autostart"
                                 << "config/autostart";
        QTest::newRow("alternative startup") << int(sfbfAltStartUp) << "config/autostart"
                                             << "config/autostart";
        QTest::newRow("recycle bin") << int(sfbfBitBucket) << "data/Trash"
                                     << "data/Trash";
        QTest::newRow("fonts") << int(sfbfFonts) << "data/fonts"
                               << "data/fonts";
        QTest::newRow("templates") << int(sfbfTemplates) << "home/Templates"
                                   << "home/Templates";
        QTest::newRow("application data") << int(sfbfAppData) << ""
                                          << "data";
        QTest::newRow("internet cache") << int(sfbfInternetCache) << ""
                                        << "cache";
        QTest::newRow("drives: the root") << int(sfbfDrives) << ""
                                          << "/";
        QTest::newRow("network: home") << int(sfbfNetwork) << ""
                                       << "home";
        QTest::newRow("cookies: home") << int(sfbfCookies) << ""
                                       << "home";
        QTest::newRow("history: home") << int(sfbfHistory) << ""
                                       << "home";
    }
    void startFolderFollowsBrowseFor() {
        QFETCH(int, browseFor);
        QFETCH(QString, made);
        QFETCH(QString, expected);
        // mkpath also makes the parents, e.g. "home/Desktop" under the root.
        if (!made.isEmpty()) QVERIFY(QDir(root_->path()).mkpath(made));
        TSelectFolderDialog sfd(nullptr);
        sfd.BrowseFor = TSFBrowseFor(browseFor);
        // A relative expectation is joined to the root: "data/Trash" gives "<root>/data/Trash".
        QCOMPARE(sfd.StartFolder(), expected.startsWith(u'/') ? expected : root_->path() + u'/' + expected);
    }

    // The real dialog: its title and start folder, a folder only dialog unless files are asked for, and a
    // link to a folder comes back as the link.
    void theDialogShowsTitleAndStartFolder_data() {
        QTest::addColumn<bool>("includeFiles");
        QTest::newRow("folders only") << false;
        QTest::newRow("files shown") << true;
    }
    // A symbolic link to a folder is typed in; the picker must return the link's path, not the
    // folder it points to.
    void theDialogShowsTitleAndStartFolder() {
        QFETCH(bool, includeFiles);
        QVERIFY(QDir(root_->path()).mkpath("home/Desktop/real"));
        const QString desktop = root_->path() + "/home/Desktop";
        QVERIFY(QFile::link(desktop + "/real", desktop + "/link"));
        TSelectFolderDialog sfd(nullptr);
        sfd.Title = "Куда копировать";
        if (includeFiles) sfd.Options.insert(sfdoBrowseIncludeFiles);
        // The one answer is the link, typed as an absolute path.
        DialogDriver driver({desktop + "/link"});
        QVERIFY(sfd.Execute());
        QCOMPARE(sfd.SelectedFolder, desktop + "/link");
        QCOMPARE(driver.seen().size(), 1);
        const DialogDriver::Seen& seen = driver.seen().first();
        QCOMPARE(seen.title, QString("Куда копировать"));
        QCOMPARE(seen.directory, desktop);
        // ShowDirsOnly is set exactly when files are not asked for.
        QCOMPARE(bool(seen.options & QFileDialog::ShowDirsOnly), !includeFiles);
        QVERIFY(seen.options & QFileDialog::DontResolveSymlinks);
    }

    // A cancelled Execute returns false and leaves SelectedFolder as the last confirmed choice;
    // three dialogs seen shows each was answered once.
    void cancellingTwiceKeepsTheFirstChoice() {
        QVERIFY(QDir(root_->path()).mkpath("home/chosen"));
        const QString chosen = root_->path() + "/home/chosen";
        TSelectFolderDialog sfd(nullptr);
        DialogDriver driver({chosen, std::nullopt, std::nullopt});
        QVERIFY(sfd.Execute());
        QCOMPARE(sfd.SelectedFolder, chosen);
        QVERIFY(!sfd.Execute());
        QVERIFY(!sfd.Execute());
        QCOMPARE(driver.seen().size(), 3);
        QCOMPARE(sfd.SelectedFolder, chosen);
    }

    // Browsers keep their caches in hidden folders (~/.cache, ~/.mozilla): the picker lists them, and one
    // can be picked.
    void hiddenFoldersAreListed() {
        // The folders go under Desktop because a picker with default BrowseFor starts there once
        // that folder exists.
        const QString desktop = root_->path() + "/home/Desktop";
        QVERIFY(QDir(desktop).mkpath(".cache/chromium"));
        QVERIFY(QDir(desktop).mkpath("visible"));
        TSelectFolderDialog sfd(nullptr);
        QStringList listed;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(10);
        // Each tick reads the names shown under the list view's root index, keeping the last
        // listing for the comparison below.
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* view = dialog ? dialog->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
            if (!view) return;
            listed.clear();
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
            // The listing is read in the background; it is given a while to show the hidden folder.
            if (!listed.contains(".cache") && clock.elapsed() < 3000) return;
            // Stopped before answering so no later dialog is touched by this lambda.
            poll.stop();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The hidden folder is picked only if it was listed; otherwise the dialog is rejected
            // and the listing comparison below fails.
            if (name && listed.contains(".cache")) {
                name->setText(desktop + "/.cache");
                QTest::keyClick(name, Qt::Key_Return);
            }
            if (dialog->isVisible()) dialog->reject();
        });
        poll.start();
        const bool chosen = sfd.Execute();
        listed.sort();
        QCOMPARE(listed, (QStringList{".cache", "visible"}));
        QVERIFY(chosen);
        QCOMPARE(sfd.SelectedFolder, desktop + "/.cache");
    }

private:
    // Held in an optional so each init can replace it with a new temporary folder.
    std::optional<QTemporaryDir> root_;
};

// Makes a QApplication, which the widget dialogs need.
QTEST_MAIN(FolderPickerTest)
#include "tst_folder_picker.moc"
