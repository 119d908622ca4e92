/*
 * Gives the running application its name, version, desktop entry id and window icon, the icon
 * built from the bundled PNG of each size in kIconSizes, so the desktop can match windows to the
 * installed entry.
 */
#include "app/ProgramIdentity.h"

#include "base/ProgramTitle.h"

#include <QApplication>

namespace {
// The installed desktop entry is "trovegleaner.desktop" and the icon "trovegleaner" of the hicolor theme.
const QString kDesktopId = QStringLiteral("trovegleaner");
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
} // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : kIconSizes) {
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/trovegleaner.png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

void SetProgramIdentity() {
    QApplication::setApplicationName(QStringLiteral("Trovegleaner"));
    // The version is the part of ProgramTitle() after its last " v".
    QApplication::setApplicationVersion(ProgramTitle().section(QStringLiteral(" v"), -1));
    QGuiApplication::setDesktopFileName(kDesktopId);
    QApplication::setWindowIcon(ProgramIcon());
}
