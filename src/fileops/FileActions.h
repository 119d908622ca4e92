#pragma once

#include "platform/DesktopLauncher.h"

#include <QCoreApplication>
#include <QObject>
#include <memory>

class CopyPage;
class MainForm;
class TOpenDialog;

// Deleting the selected files for good, opening the current file with a chosen or the associated
// application (through the preview copy for a file without extension whose type was recognised, and for
// a browser's cache entry, whose preview copy holds just its body), the application list, and showing
// folders in the file manager.
class FileActions final : public QObject {
    Q_DECLARE_TR_FUNCTIONS(FileActions)

public:
    FileActions(MainForm& form, CopyPage& copy);
    ~FileActions() override;

    // Tests put a recorder here; the desktop's own handlers otherwise.
    void setLauncher(std::unique_ptr<DesktopLauncher> launcher) { launcher_ = std::move(launcher); }

    void bEraseClick();
    void miEraseClick();
    void optEnableEraseOptionClick();
    void bOpenClick();
    void miOpenClick();
    void bProgramsPlusClick();
    void bProgramsMinusClick();
    void bOpenPathClick();
    void bFileFolderOpenClick();
    void miFolderClick();
    void bOpenFolderClick();

    // The open-file dialog that asks for an application.
    TOpenDialog* od1 = nullptr;

private:
    MainForm& f_;
    CopyPage& copy_;
    std::unique_ptr<DesktopLauncher> launcher_ = MakeSystemLauncher();
};
