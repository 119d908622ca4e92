/*
 * Finds the per-user data folder and the settings file, creating the folders they need under the
 * platform's standard locations. A settings file already present in the current folder is used in
 * place of the per-user one.
 */
#include "config/AppPaths.h"

#include "names/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kConfigName = QStringLiteral("TG_config.ini");
}

QString MakeAppDataDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = WithTrailingBackslash(base) + QStringLiteral("Trovegleaner/");
    QDir().mkpath(folder);
    return folder;
}

QString MakeConfigFileName() {
    // A settings file in the current folder makes a portable set-up and keeps stored files working.
    const QString portable = WithTrailingBackslash(QDir::currentPath()) + kConfigName;
    // The symlink check keeps a link whose target is missing, since exists() follows links and is
    // false for it.
    if (QFileInfo::exists(portable) || QFileInfo(portable).isSymLink()) return portable;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString folder = WithTrailingBackslash(base) + QStringLiteral("Trovegleaner/");
    QDir().mkpath(folder);
    return folder + kConfigName;
}
