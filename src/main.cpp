#include "core/CacheFind.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trovegleaner"));
    // The main window's close ends the program (also from the tray); closing another window never does.
    QApplication::setQuitOnLastWindowClosed(false);
    TCacheFindForm form;
    form.show();
    form.ShowAboutOnFirstStart();
    return QApplication::exec();
}
