#pragma once

#include <QString>

// The program's name and version as the window caption shows it; `trovegleaner --version` prints the same.
// The build reads the package version from the quoted text below, so the version is written here only.
inline QString ProgramTitle() {
    return QStringLiteral("Trovegleaner v1.34c");
}
