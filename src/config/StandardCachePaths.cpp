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

void AddBrowsers(QStringList& out, const QString& cacheFolder) {
    const QString home = cacheFolder.endsWith(u'/') ? cacheFolder : cacheFolder + u'/';
    AddChromium(out, home, kChrome);
    AddChromium(out, home, kChromium);
    AddIfFolder(out, home + QStringLiteral("mozilla/firefox"));
    AddChromium(out, home, kOpera);
    for (const ChromiumBrowser& browser : kOthers)
        AddChromium(out, home, browser);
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
