#include "config/StandardCachePaths.h"

#include "core/HistoryList.h"
#include "core/MessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <tuple>

namespace {

// Chromium-based browsers, by their folder below the cache home; the profile's cache is "Default/Cache"
// for most and "Cache" for Opera, which keeps no profile folder.
struct ChromiumBrowser {
    const char* folder;
    const char* cache;
};
constexpr ChromiumBrowser kChrome{"google-chrome", "Default/Cache"};
constexpr ChromiumBrowser kChromium{"chromium", "Default/Cache"};
constexpr ChromiumBrowser kOpera{"opera", "Cache"};
constexpr ChromiumBrowser kOthers[] = {
    {"BraveSoftware/Brave-Browser", "Default/Cache"},
    {"vivaldi", "Default/Cache"},
    {"microsoft-edge", "Default/Cache"},
    {"microsoft-edge-beta", "Default/Cache"},
    {"microsoft-edge-dev", "Default/Cache"},
    {"yandex-browser", "Default/Cache"},
    {"yandex-browser-beta", "Default/Cache"},
    {"google-chrome-beta", "Default/Cache"},
    {"google-chrome-unstable", "Default/Cache"},
    {"opera-beta", "Cache"},
    {"opera-developer", "Cache"},
};

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void AddIfFolder(QStringList& out, const QString& path) {
    if (IsFolder(path)) out << path;
}

void AddCacheFolder(QStringList& out, const QString& cache) {
    const QString entries = cache + QStringLiteral("/Cache_Data");
    AddIfFolder(out, IsFolder(entries) ? entries : cache);
}

// Names in text order, a number at the end counted as a number ("Profile 2" before "Profile 10").
bool ProfileOrder(const QString& a, const QString& b) {
    auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        const QString number = name.mid(digits);
        return std::tuple(name.left(digits), number.size(), number);
    };
    return split(a) < split(b);
}

// The default profile's cache first, then every other profile folder ("Profile 1", "Profile 2", ...,
// in numeric order) that holds a cache with entries.
void AddChromium(QStringList& out, const QString& cacheHome, const ChromiumBrowser& browser) {
    const QString browserFolder = cacheHome + QLatin1String(browser.folder) + u'/';
    AddCacheFolder(out, browserFolder + QLatin1String(browser.cache));
    const QString defaultProfile = QStringLiteral("Default/");
    if (!QLatin1String(browser.cache).startsWith(defaultProfile)) return;
    const QString cacheInProfile = QLatin1String(browser.cache).mid(defaultProfile.size());
    QStringList profiles = QDir(browserFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    std::sort(profiles.begin(), profiles.end(), ProfileOrder);
    for (const QString& profile : profiles) {
        if (profile == QStringLiteral("Default")) continue;
        AddIfFolder(out, browserFolder + profile + u'/' + cacheInProfile + QStringLiteral("/Cache_Data"));
    }
}

// The browsers in the order they are tried: Chrome, Chromium, Firefox, Opera, then the others.
template <typename Chromium, typename Firefox>
void InBrowserOrder(const Chromium& chromium, const Firefox& firefox) {
    chromium(kChrome);
    chromium(kChromium);
    firefox();
    chromium(kOpera);
    for (const ChromiumBrowser& browser : kOthers)
        chromium(browser);
}

QString WithSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

void AddBrowsers(QStringList& out, const QString& cacheFolder) {
    const QString home = WithSlash(cacheFolder);
    InBrowserOrder([&](const ChromiumBrowser& browser) { AddChromium(out, home, browser); },
                   [&] { AddIfFolder(out, home + QStringLiteral("mozilla/firefox")); });
}

// Sandboxed installs keep their own cache folder: a Snap's in ~/snap/<name>/common/.cache, a Flatpak's
// in ~/.var/app/<application id>/cache.
QStringList SandboxCacheFolders() {
    QStringList out;
    const QString home = QDir::homePath();
    if (home.isEmpty() || QDir::isRelativePath(home)) return out;
    struct Sandbox {
        const char* apps;
        const char* cache;
    };
    for (const Sandbox sandbox : {Sandbox{"/snap/", "/common/.cache"}, Sandbox{"/.var/app/", "/cache"}}) {
        const QString apps = home + QLatin1String(sandbox.apps);
        QStringList names =
            QDir(apps).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QString& name : names)
            AddIfFolder(out, apps + name + QLatin1String(sandbox.cache));
    }
    return out;
}

// A service worker's Cache Storage is kept with the profile's settings, not in the cache folder:
// "<profile>/Service Worker/CacheStorage" for a Chromium-based browser (Opera's profile is its browser
// folder), "<profile>/storage/default" for Firefox when one of its sites has a "cache" folder there.
void AddChromiumStores(QStringList& out, const QString& configHome, const ChromiumBrowser& browser) {
    const QString browserFolder = configHome + QLatin1String(browser.folder) + u'/';
    const QString store = QStringLiteral("Service Worker/CacheStorage");
    if (!QLatin1String(browser.cache).startsWith(QStringLiteral("Default/"))) {
        AddIfFolder(out, browserFolder + store);
        return;
    }
    AddIfFolder(out, browserFolder + QStringLiteral("Default/") + store);
    QStringList profiles = QDir(browserFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    std::sort(profiles.begin(), profiles.end(), ProfileOrder);
    for (const QString& profile : profiles) {
        if (profile != QStringLiteral("Default")) AddIfFolder(out, browserFolder + profile + u'/' + store);
    }
}

void AddFirefoxStores(QStringList& out, const QString& profilesFolder) {
    QStringList profiles = QDir(profilesFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& profile : profiles) {
        const QString sites = profilesFolder + u'/' + profile + QStringLiteral("/storage/default");
        const QStringList origins = QDir(sites).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        if (std::any_of(origins.begin(), origins.end(),
                        [&](const QString& origin) { return IsFolder(sites + u'/' + origin + QStringLiteral("/cache")); }))
            out << sites;
    }
}

// The stores of every browser whose settings are below configHome, and of Firefox below mozillaHome.
void AddStores(QStringList& out, const QString& configHome, const QString& mozillaHome) {
    const QString home = WithSlash(configHome);
    InBrowserOrder([&](const ChromiumBrowser& browser) { AddChromiumStores(out, home, browser); },
                   [&] { AddFirefoxStores(out, mozillaHome + QStringLiteral("/firefox")); });
}

QString UserConfigFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty() || QDir::isRelativePath(folder)) folder = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(folder);
}

// The same for the user's own settings, then for every Snap (~/snap/<name>/common holds a Chromium's
// browser folder and ".mozilla") and every Flatpak (~/.var/app/<application id>/config and ".mozilla").
QStringList ServiceWorkerStores() {
    QStringList out;
    const QString home = QDir::homePath();
    if (home.isEmpty() || QDir::isRelativePath(home)) return out;
    AddStores(out, UserConfigFolder(), home + QStringLiteral("/.mozilla"));
    for (const QString& name : QDir(home + QStringLiteral("/snap")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString common = home + QStringLiteral("/snap/") + name + QStringLiteral("/common");
        AddStores(out, common, common + QStringLiteral("/.mozilla"));
    }
    for (const QString& id : QDir(home + QStringLiteral("/.var/app")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString app = home + QStringLiteral("/.var/app/") + id;
        AddStores(out, app + QStringLiteral("/config"), app + QStringLiteral("/.mozilla"));
    }
    return out;
}

} // namespace

QString UserCacheFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
        const QString home = QDir::homePath();
        if (home.isEmpty() || QDir::isRelativePath(home)) return QString();
        folder = home + QStringLiteral("/.cache");
    }
    return QDir::cleanPath(folder);
}

QStringList StandardCacheFolders() {
    QStringList out;
    const QString cacheFolder = UserCacheFolder();
    if (cacheFolder.isEmpty()) return out;
    AddBrowsers(out, cacheFolder);
    for (const QString& sandbox : SandboxCacheFolders())
        AddBrowsers(out, sandbox);
    out << ServiceWorkerStores();
    return out;
}

void AddStandardPaths(QComboBox* cbPath) {
    const QStringList folders = StandardCacheFolders();
    for (const QString& folder : folders)
        HistoryPush(folder, -1, cbPath);
}

void bStandartPathsClick(QWidget* parent, QComboBox* cbPath) {
    const int before = cbPath->count();
    AddStandardPaths(cbPath);
    const int added = cbPath->count() - before;
    MessageBox::show(
        parent,
        QCoreApplication::translate("StandardCachePaths", "Было добавлено %n стандартных путей", "", added),
        QCoreApplication::translate("StandardCachePaths", "Уведомление"));
}
