#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

// The cache folders of the usual browsers for the current user, below the user's cache folder (the XDG
// cache home, ~/.cache by default), in the order they are tried:
//   Google Chrome, Chromium, Mozilla Firefox (the folder that holds the caches of all its profiles),
//   Opera, then the other Chromium-based browsers (Brave, Vivaldi, Microsoft Edge, Yandex Browser and
//   the beta and development channels of Chrome, Edge and Opera).
// For a Chromium-based browser the candidates are the default profile's cache folder, or its Cache_Data
// sub-folder where the entries live in newer versions, then the Cache/Cache_Data folder of every other
// profile ("Profile 1", ...). The same list follows for every Snap (~/snap/<name>/common/.cache) and
// every Flatpak (~/.var/app/<application id>/cache), in the order of their names. Only existing
// folders are returned, and every one is an absolute path.
// Last come the stores of service workers, kept with each profile's settings: a Chromium-based browser's
// "<profile>/Service Worker/CacheStorage" below the XDG config home (~/.config by default), and the
// "<profile>/storage/default" folder of each Firefox profile in ~/.mozilla/firefox where a site keeps a
// "cache" there; then the same in every Snap (~/snap/<name>/common) and Flatpak
// (~/.var/app/<application id>/config and .mozilla).
QStringList StandardCacheFolders();

// The user's cache folder: the XDG cache home when it is an absolute path, ~/.cache otherwise; empty
// when neither is known.
QString UserCacheFolder();

// Puts every standard cache folder at the top of the path history (no pinned entries); the last one
// tried ends up first and shown.
void AddStandardPaths(QComboBox* cbPath);

// The button "Стандартные пути": adds them and tells how many were new to the history.
void bStandartPathsClick(QWidget* parent, QComboBox* cbPath);
