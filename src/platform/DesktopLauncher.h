#pragma once

#include <QByteArray>
#include <memory>

// How the program hands files and folders to the desktop: open a file with the application the desktop
// associates with it, show a folder in the file manager, start a chosen application with one file.
// Paths are the bytes of the file system (FileNameCodec::encode), so names that are not valid UTF-8
// reach the other side unchanged. Nothing is reported back: a start that fails is not the program's
// concern once the request was made.
class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    virtual void openByAssociation(const QByteArray& path) = 0;
    virtual void showFolder(const QByteArray& folder) = 0;
    // Starts the program with the path as its only argument; no shell is involved, so blanks, quotes
    // and other characters of the path are never interpreted.
    virtual void startApplication(const QByteArray& program, const QByteArray& argument) = 0;
};

// The desktop's default handlers (xdg-open through Qt) and detached processes.
std::unique_ptr<DesktopLauncher> MakeSystemLauncher();
