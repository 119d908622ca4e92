#include "config/StandardCachePaths.h"

#include "core/HistoryList.h"
#include "core/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

void AddChromium(QStringList& out, const QString& cacheHome, const ChromiumBrowser& browser) {
    const QString cache = cacheHome + QLatin1String(browser.folder) + u'/' + QLatin1String(browser.cache);
    const QString entries = cache + QStringLiteral("/Cache_Data");
    AddIfFolder(out, IsFolder(entries) ? entries : cache);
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
    const QString home = cacheFolder.endsWith(u'/') ? cacheFolder : cacheFolder + u'/';
    AddChromium(out, home, kChrome);
    AddChromium(out, home, kChromium);
    AddIfFolder(out, home + QStringLiteral("mozilla/firefox"));
    AddChromium(out, home, kOpera);
    for (const ChromiumBrowser& browser : kOthers)
        AddChromium(out, home, browser);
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
    MessageBox::show(parent,
                     QStringLiteral("Было добавлено ") + QString::number(added) +
                         QStringLiteral(" стандартных путей"),
                     QStringLiteral("Уведомление"));
}
