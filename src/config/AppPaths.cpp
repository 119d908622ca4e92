#include "config/AppPaths.h"

#include "base/FileNames.h"

#include <QDir>
#include <QStandardPaths>

QString MakeAppDataDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = WithTrailingBackslash(base) + QStringLiteral("Trovegleaner/");
    QDir().mkpath(folder);
    return folder;
}

QString MakeConfigFileName() {
    return WithTrailingBackslash(QDir::currentPath()) + QStringLiteral("TG_config.ini");
}
