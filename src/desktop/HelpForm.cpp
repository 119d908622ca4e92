#include "desktop/HelpForm.h"

#include <QCloseEvent>
#include <QPushButton>

THelpForm::THelpForm(QWidget* mainWindow) : QDialog(nullptr), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("HelpForm"));
    setupUi(this);
    connect(bOK, &QAbstractButton::clicked, this, [this] { bOKClick(); });
}

void THelpForm::bOKClick() {
    mainWindow_->setEnabled(true);
    hide();
}

void THelpForm::closeEvent(QCloseEvent* event) {
    event->ignore();
    bOKClick();
}
