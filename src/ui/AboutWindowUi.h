#pragma once

// Widgets of the about window, built in code with fixed geometry. Every
// component is a public member whose objectName equals the member name.
// No signal is connected here.

#include <QCoreApplication>

class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QTimer;
class QToolButton;

struct AboutWindowUi {
    QLabel* imgSurprise = nullptr; // picture of the joke look, hidden
    QFrame* square = nullptr;      // black frame behind the logo
    QLabel* lText = nullptr;
    QLabel* Img = nullptr; // logo
    QLabel* lLink = nullptr;
    QToolButton* bReadme = nullptr;
    QPushButton* bOK = nullptr;
    QLineEdit* eWMR = nullptr;
    QTimer* DodgeTimer = nullptr;

    void setupUi(QDialog* form);

    // The about text, 18 lines. Lines 8 to 10 are left empty for lLink and
    // lines 16 and 17 for eWMR, which lie over them.
    static QString aboutText();
    // Caption of lLink in the normal look.
    static QString linkText();

    Q_DECLARE_TR_FUNCTIONS(AboutWindowUi)
};
