#pragma once

#include <memory>

class CopyPage;
class FileActions;
class MainForm;

// The file operations of the main window: copying (with the copy-to submenu), deleting, opening and
// showing folders. Connects their controls when made.
class FileOperations final {
public:
    explicit FileOperations(MainForm& form);
    ~FileOperations();

    CopyPage& copy() { return *copy_; }
    FileActions& actions() { return *actions_; }
    void RebuildCopyToMenu();

private:
    std::unique_ptr<CopyPage> copy_;
    std::unique_ptr<FileActions> actions_;
};
