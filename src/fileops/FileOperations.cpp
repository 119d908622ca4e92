/*
 * Makes the copy page before the file actions, which keep a reference to it, and passes submenu
 * rebuilds to it.
 */
#include "fileops/FileOperations.h"

#include "fileops/CopyPage.h"
#include "fileops/FileActions.h"

FileOperations::FileOperations(MainForm& form)
    : copy_(std::make_unique<CopyPage>(form)), actions_(std::make_unique<FileActions>(form, *copy_)) {}

FileOperations::~FileOperations() = default;

void FileOperations::RebuildCopyToMenu() {
    copy_->RebuildCopyToMenu();
}
