#include "core/CacheFind.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trovegleaner"));
    TCacheFindForm form;
    form.show();
    form.ShowAboutOnFirstStart();
    return QApplication::exec();
}
