/*
 * Tests how StandardCacheFolders finds browser cache folders below the cache home, the home
 * folder, Snap and Flatpak areas and the profiles' settings folders, and how AddStandardPaths and
 * the form's button put them into a path history combo box. Before every test and data row, init
 * makes a fresh temporary root and points HOME and XDG_CACHE_HOME inside it, so the code under
 * test only sees folders the test builds with MakeFolders. Data rows give the folders to create
 * and the exact expected list, so order is checked as strictly as content. MessageBox answers are
 * queued with setNextAnswer and each box is read back through shown().
 */
#include "FormHarness.h"
#include "UnexpectedBoxCloser.h"
#include "config/StandardCachePaths.h"
#include "core/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Creates each relative folder, with all its parents, below base; a failed QVERIFY here fails the
// test but returns only from this helper.
void MakeFolders(const QString& base, const QStringList& relative) {
    for (const QString& folder : relative)
        QVERIFY(QDir().mkpath(base + u'/' + folder));
}
} // namespace

class StandardPathsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row; emplace destroys the previous temporary
    // directory, removing its tree, so folders from one row never reach the next.
    void init() {
        QVERIFY(root_.emplace().isValid());
        home_ = root_->path() + "/home";
        cache_ = root_->path() + "/xdg-cache";
        QDir().mkpath(home_);
        QDir().mkpath(cache_);
        qputenv("HOME", QFile::encodeName(home_));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_));
        // With test mode off, QStandardPaths follows the HOME and XDG_CACHE_HOME values set just
        // above.
        QStandardPaths::setTestModeEnabled(false);
        MessageBox::clearShown();
    }

    // Folders are relative to cache_; expected order is fixed by the code under test, not by
    // creation order, e.g. in "the order tried" vivaldi is created first but google-chrome comes
    // back first and vivaldi last.
    void onlyExistingCacheFoldersInTheirOrder_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no browser") << QStringList{} << QStringList{};
        QTest::newRow("chrome, entries in the cache folder")
            << QStringList{"google-chrome/Default/Cache"} << QStringList{"google-chrome/Default/Cache"};
        QTest::newRow("chrome, entries in Cache_Data")
            << QStringList{"google-chrome/Default/Cache/Cache_Data"}
            << QStringList{"google-chrome/Default/Cache/Cache_Data"};
        QTest::newRow("a profile without a cache") << QStringList{"chromium/Default"} << QStringList{};
        // Two Firefox profiles give a single entry, the mozilla/firefox folder that holds all of
        // them.
        QTest::newRow("firefox: the folder of all profiles")
            << QStringList{"mozilla/firefox/abc.default-release/cache2/entries",
                           "mozilla/firefox/x.other/cache2"}
            << QStringList{"mozilla/firefox"};
        QTest::newRow("opera keeps no profile folder")
            << QStringList{"opera/Cache/Cache_Data"} << QStringList{"opera/Cache/Cache_Data"};
        // Created as Yandex, Brave, Edge, Vivaldi but expected as Brave, Vivaldi, Edge, Yandex.
        QTest::newRow("other chromium browsers")
            << QStringList{"yandex-browser/Default/Cache/Cache_Data",
                           "BraveSoftware/Brave-Browser/Default/Cache",
                           "microsoft-edge/Default/Cache/Cache_Data", "vivaldi/Default/Cache"}
            << QStringList{"BraveSoftware/Brave-Browser/Default/Cache", "vivaldi/Default/Cache",
                           "microsoft-edge/Default/Cache/Cache_Data",
                           "yandex-browser/Default/Cache/Cache_Data"};
        QTest::newRow("the order tried")
            << QStringList{"vivaldi/Default/Cache", "opera/Cache", "mozilla/firefox",
                           "chromium/Default/Cache/Cache_Data", "google-chrome/Default/Cache"}
            << QStringList{"google-chrome/Default/Cache", "chromium/Default/Cache/Cache_Data",
                           "mozilla/firefox", "opera/Cache", "vivaldi/Default/Cache"};
    }
    // Besides the row's folders, two decoys are built in every row: a plain file named Cache and a
    // folder whose browser name differs only in letter case; neither may appear in any expected
    // list.
    void onlyExistingCacheFoldersInTheirOrder() {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, expected);
        MakeFolders(cache_, folders);
        // Names that only look like a cache folder: a file, and another letter case.
        QFile file(cache_ + "/google-chrome-beta/Default/Cache");
        QDir().mkpath(cache_ + "/google-chrome-beta/Default");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QDir().mkpath(cache_ + "/Chromium/Default/Cache");

        QStringList want;
        for (const QString& folder : expected)
            want << cache_ + u'/' + folder;
        QCOMPARE(StandardCacheFolders(), want);

        // On an empty editable box the history is the candidate list reversed and the current text
        // is its last entry, which is the top of the history; with no candidates the text stays
        // empty.
        QComboBox box;
        box.setEditable(true);
        AddStandardPaths(&box);
        QStringList reversed(want.crbegin(), want.crend());
        QCOMPARE(HistoryOf(&box), reversed);
        QCOMPARE(box.currentText(), want.isEmpty() ? QString() : want.last());
    }

    // Every profile with a cache, then the same browsers installed as Snap or Flatpak.
    void profilesSnapsAndFlatpaks_data() {
        // Paths here are below home_, since the test points both the cache and config homes into
        // it.
        QTest::addColumn<QStringList>("folders"); // below the home folder
        QTest::addColumn<QStringList>("expected");
        // Profiles come back as Default, Guest, then Profile N by number, so Profile 2 precedes
        // Profile 10; a profile holding only Code Cache is not reported.
        QTest::newRow("profiles in numeric order")
            << QStringList{"c/chromium/Profile 10/Cache/Cache_Data",
                           "c/chromium/Profile 2/Cache/Cache_Data",
                           "c/chromium/Default/Cache/Cache_Data",
                           "c/chromium/Guest/Cache/Cache_Data",
                           "c/chromium/Profile 3/Cache",
                           "c/chromium/Profile 4/Code Cache/js"}
            << QStringList{"c/chromium/Default/Cache/Cache_Data", "c/chromium/Guest/Cache/Cache_Data",
                           "c/chromium/Profile 2/Cache/Cache_Data", "c/chromium/Profile 10/Cache/Cache_Data"};
        QTest::newRow("a profile without the default one")
            << QStringList{"c/google-chrome/Profile 1/Cache/Cache_Data"}
            << QStringList{"c/google-chrome/Profile 1/Cache/Cache_Data"};
        // Snap caches sit under snap/<name>/common/.cache; an unknown snap and a snap without that
        // folder give nothing, and chromium comes before firefox whatever the creation order.
        QTest::newRow("snaps")
            << QStringList{"snap/firefox/common/.cache/mozilla/firefox/x.default/cache2/entries",
                           "snap/chromium/common/.cache/chromium/Default/Cache/Cache_Data",
                           "snap/other/common/.cache/something", "snap/brave/current"}
            << QStringList{"snap/chromium/common/.cache/chromium/Default/Cache/Cache_Data",
                           "snap/firefox/common/.cache/mozilla/firefox"};
        // Entries from the cache home come first, then Snaps, then Flatpaks, whose expected order
        // here follows their app ids alphabetically.
        QTest::newRow("flatpaks after snaps")
            << QStringList{".var/app/org.mozilla.firefox/cache/mozilla/firefox",
                           ".var/app/com.google.Chrome/cache/google-chrome/Default/Cache/Cache_Data",
                           ".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser/Profile "
                           "1/Cache/Cache_Data",
                           ".var/app/org.chromium.Chromium/cache/chromium/Default/Cache",
                           "snap/chromium/common/.cache/chromium/Default/Cache",
                           "c/mozilla/firefox"}
            << QStringList{
                   "c/mozilla/firefox",
                   "snap/chromium/common/.cache/chromium/Default/Cache",
                   ".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser/Profile 1/Cache/Cache_Data",
                   ".var/app/com.google.Chrome/cache/google-chrome/Default/Cache/Cache_Data",
                   ".var/app/org.chromium.Chromium/cache/chromium/Default/Cache",
                   ".var/app/org.mozilla.firefox/cache/mozilla/firefox"};
        // Service workers' stores live with the profiles' settings and come after every cache folder.
        QTest::newRow("service worker stores")
            << QStringList{".config/chromium/Profile 1/Service Worker/CacheStorage/abc",
                           ".config/chromium/Default/Service Worker/CacheStorage",
                           ".config/chromium/Profile 2/Service Worker/ScriptCache",
                           ".config/opera/Service Worker/CacheStorage",
                           ".mozilla/firefox/x.default/storage/default/https+++a.example/cache/morgue",
                           ".mozilla/firefox/y.other/storage/default/https+++b.example/idb",
                           "c/chromium/Default/Cache/Cache_Data"}
            << QStringList{"c/chromium/Default/Cache/Cache_Data",
                           ".config/chromium/Default/Service Worker/CacheStorage",
                           ".config/chromium/Profile 1/Service Worker/CacheStorage",
                           ".mozilla/firefox/x.default/storage/default", ".config/opera/Service Worker/CacheStorage"};
        // Snap settings live directly under common and Flatpak ones under config or .mozilla; as
        // in the row above, Firefox is reported at its storage/default folder.
        QTest::newRow("service worker stores of snaps and flatpaks")
            << QStringList{"snap/chromium/common/chromium/Default/Service Worker/CacheStorage",
                           "snap/firefox/common/.mozilla/firefox/p.default/storage/default/https+++a/cache",
                           ".var/app/org.chromium.Chromium/config/chromium/Default/Service Worker/CacheStorage",
                           ".var/app/org.mozilla.firefox/.mozilla/firefox/q/storage/default/https+++b/cache"}
            << QStringList{"snap/chromium/common/chromium/Default/Service Worker/CacheStorage",
                           "snap/firefox/common/.mozilla/firefox/p.default/storage/default",
                           ".var/app/org.chromium.Chromium/config/chromium/Default/Service Worker/CacheStorage",
                           ".var/app/org.mozilla.firefox/.mozilla/firefox/q/storage/default"};
    }
    void profilesSnapsAndFlatpaks() {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, expected);
        // Moving the cache and config homes below home_ lets one list of relative folders cover
        // every searched area.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home_ + "/c"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_ + "/.config"));
        MakeFolders(home_, folders);
        QStringList want;
        for (const QString& folder : expected)
            want << home_ + u'/' + folder;
        QCOMPARE(StandardCacheFolders(), want);
    }

    // A relative XDG_CACHE_HOME is ignored even when its folder exists in the current directory;
    // the fallback is HOME/.cache.
    void aRelativeCacheHomeIsNeverUsed() {
        QTemporaryDir workDir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(workDir.path());
        qputenv("XDG_CACHE_HOME", "relative/cache");
        MakeFolders(workDir.path() + "/relative/cache", {"google-chrome/Default/Cache"});
        MakeFolders(home_ + "/.cache", {"chromium/Default/Cache"});
        const QStringList found = StandardCacheFolders();
        // The working directory is restored before any QCOMPARE, because a failing comparison
        // returns at once and would leave it changed for later tests.
        QDir::setCurrent(previous);
        QCOMPARE(UserCacheFolder(), home_ + "/.cache");
        QCOMPARE(found, QStringList{home_ + "/.cache/chromium/Default/Cache"});
    }

    // With both variables relative there is no usable cache home at all, so the result is an empty
    // path and no candidates.
    void noCandidateWithoutAnyKnownCacheHome() {
        qputenv("XDG_CACHE_HOME", "relative");
        qputenv("HOME", "also/relative");
        QCOMPARE(UserCacheFolder(), QString());
        QCOMPARE(StandardCacheFolders(), QStringList{});
    }

    // The button counts what was new to the path history, ignoring letter case.
    void theButtonReportsNewPaths() {
        FormHarness h; // Qt's test mode: the cache home is below the home folder
        UnexpectedBoxCloser closer;
        const QString cacheHome = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QVERIFY(cacheHome.startsWith(home_ + u'/'));
        MakeFolders(cacheHome, {"google-chrome/Default/Cache", "mozilla/firefox"});
        const QString chrome = cacheHome + "/google-chrome/Default/Cache";
        const QString firefox = cacheHome + "/mozilla/firefox";
        // The history starts with the Chrome path in upper case, which counts as already present,
        // and the Firefox path with a trailing slash, which does not, so only Firefox is new.
        h->cbPath->addItem("/other");
        h->cbPath->addItem(chrome.toUpper());
        h->cbPath->addItem(firefox + u'/');

        // The answer is queued before the click, because pressing the button shows a box.
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h->bStandartPaths->click();
        QCOMPARE(MessageBox::shown().size(), 1);
        // The count is 1 here and 0 after the second press, and the message's noun form changes
        // with it.
        QCOMPARE(MessageBox::shown()[0].text, QString("Было добавлено 1 стандартный путь"));
        QCOMPARE(MessageBox::shown()[0].title, QString("Уведомление"));
        QCOMPARE(MessageBox::shown()[0].buttons, MessageBox::Buttons::Ok);
        const QStringList expected{firefox, chrome, "/other", firefox + u'/'};
        // The upper-case Chrome entry is replaced by the candidate's own spelling on top, while
        // the slash-ended Firefox entry stays as a separate item.
        QCOMPARE(HistoryOf(h->cbPath), expected);
        QCOMPARE(h->cbPath->currentText(), firefox);

        // A second press adds nothing and puts the candidates back on top in their order.
        h->cbPath->setCurrentIndex(2);
        // The user's selection and a newer item on top must not stop the candidates from going
        // back above them, in their order and without duplicates.
        h->cbPath->insertItem(0, "/newest");
        MessageBox::setNextAnswer(MessageBox::Answer::Ok);
        h->bStandartPaths->click();
        QCOMPARE(MessageBox::shown().size(), 2);
        QCOMPARE(MessageBox::shown()[1].text, QString("Было добавлено 0 стандартных путей"));
        QCOMPARE(HistoryOf(h->cbPath), (QStringList{firefox, chrome, "/newest", "/other", firefox + u'/'}));
        QCOMPARE(h->cbPath->currentText(), firefox);
    }

private:
    // Kept in an optional so init can replace the temporary root for each test; destroying it
    // removes the folder.
    std::optional<QTemporaryDir> root_;
    QString home_;
    QString cache_;
};

// QTEST_MAIN creates the application object, which the QComboBox widgets used here need.
QTEST_MAIN(StandardPathsTest)
#include "tst_standard_paths.moc"
