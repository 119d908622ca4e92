#pragma once

#include <QIcon>

// The program's icon in every size the menus and the window use, from the resources built in.
QIcon ProgramIcon();

// Names the application, its version and its desktop entry (which window managers on Wayland use to find
// the icon and the menu name), and gives every window the program's icon. Call once the QApplication exists.
void SetProgramIdentity();
