/*
 * Builds the about dialog's widgets with fixed coordinates, scaled by InterfaceScale. The logo and
 * the hidden alternative picture are painted into pixmaps at run time. lLink and eWMR sit over
 * empty lines of lText, whose 13-pixel lines line up with their designed places. When the scale
 * factor is not 1, the two controls are moved to the text's measured line spacing. DodgeTimer is
 * only created and given an interval here.
 */
#include "AboutWindowUi.h"
#include "Placement.h"
#include "base/ProgramTitle.h"
#include "ui/LazyStyleIcon.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSize>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

// The pictures are drawn here so that the program ships no image files.
QPixmap drawLogo(int side) {
    // A new pixmap's contents are undefined, so it is filled first. The corners left outside the
    // ellipse then stay black like the square behind the logo.
    QPixmap pm(side, side);
    pm.fill(Qt::black);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, side, side);
    fill.setColorAt(0.0, QColor(0x2b, 0x6c, 0xb0));
    fill.setColorAt(1.0, QColor(0x1a, 0x9c, 0x8c));
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    // The ellipse is inset by 4 pixels on each side.
    painter.drawEllipse(QRectF(4, 4, side - 8, side - 8));
    QFont letters;
    // The letters take two fifths of the side: 54 pixels for the 137-pixel logo.
    letters.setPixelSize(side * 2 / 5);
    letters.setBold(true);
    painter.setFont(letters);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("TG"));
    return pm;
}

QPixmap drawSurprise(int w, int h) {
    QPixmap pm(w, h);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0.0, QColor(0xf4, 0xc2, 0x2b));
    fill.setColorAt(1.0, QColor(0xd9, 0x48, 0x1c));
    // The gradient fills the whole pixmap, so no fill beforehand is needed.
    painter.fillRect(QRect(0, 0, w, h), fill);
    QFont marks;
    // The marks are two thirds of the width: 112 pixels for the 169-pixel picture.
    marks.setPixelSize(w * 2 / 3);
    marks.setBold(true);
    painter.setFont(marks);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("?!"));
    return pm;
}

} // namespace

QString AboutWindowUi::aboutText() {
    // Eighteen lines. Index n is the (n+1)th line, which is what the line indices given to onLine
    // below count.
    const QStringList lines = {
        ProgramTitle(),
        QString(),
        tr("Программа для извлечения медиафайлов"),
        tr("из кэша веб-браузеров."),
        tr("Проект Trovegleaner"),
        QString(),
        tr("Страница программы:"),
        QString(),
        QString(),
        QString(),
        tr("Пожелания и замечания приветствуются."),
        QString(),
        tr("Если программа оказалась полезной,"),
        tr("расскажите о ней знакомым. При обращении"),
        tr("указывайте версию:"),
        QString(),
        QString(),
        tr("Программа открыта для доработок."),
    };
    // Lines are joined with CRLF, and lText shows them as plain text.
    return lines.join(QStringLiteral("\r\n"));
}

QString AboutWindowUi::linkText() {
    return QStringLiteral("Trovegleaner");
}

void AboutWindowUi::setupUi(QDialog* form) {
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("HelpForm"));
    form->setFont(InterfaceScale::Choose(form->font()));
    form->setWindowTitle(tr("О программе"));
    // The designed 517×333 size is scaled, but the child geometry below is given in design pixels
    // to placed.
    form->setFixedSize(InterfaceScale::Scaled(QSize(517, 333)));
    form->setSizeGripEnabled(false);
    form->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    form->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    form->move(301, 225);

    // The alternative picture has the same size as the pixmap painted for it, and starts hidden.
    imgSurprise = placed(new QLabel(form), QStringLiteral("imgSurprise"), 8, 8, 169, 313);
    imgSurprise->setPixmap(drawSurprise(169, 313));
    imgSurprise->setVisible(false);

    // The square is black through its palette, with autoFillBackground so the colour is painted.
    square = placed(new QFrame(form), QStringLiteral("square"), 16, 8, 161, 169);
    square->setFrameShape(QFrame::NoFrame);
    square->setAutoFillBackground(true);
    QPalette black = square->palette();
    black.setColor(QPalette::Window, Qt::black);
    square->setPalette(black);

    // 13-pixel lines keep lLink and eWMR over the empty lines left for them.
    lText = placed(new QLabel(form), QStringLiteral("lText"), 216, 16, 299, 240);
    // lLink reuses this font, so the link's height matches the text's lines.
    QFont textFont = lText->font();
    textFont.setPixelSize(InterfaceScale::Scaled(11));
    lText->setFont(textFont);
    lText->setTextFormat(Qt::PlainText);
    lText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lText->setText(aboutText());

    Img = placed(new QLabel(form), QStringLiteral("Img"), 32, 24, 137, 137);
    Img->setPixmap(drawLogo(137));

    // Unscaled, y = 16 + 7 × 13 + 2 = 109: the eighth text line, 2 pixels down.
    lLink = placed(new QLabel(linkText(), form), QStringLiteral("lLink"), 217, 109, 146, 13);
    lLink->setFont(textFont);
    QPalette navy = lLink->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    lLink->setPalette(navy);

    bReadme = placed(new QToolButton(form), QStringLiteral("bReadme"), 408, 72, 73, 73, tr("Открыть readme"));
    bReadme->setAutoRaise(true);
    bReadme->setFocusPolicy(Qt::NoFocus);
    bReadme->setIcon(LazyStandardIcon(bReadme, QStyle::SP_FileDialogDetailedView));
    bReadme->setIconSize(InterfaceScale::Scaled(QSize(48, 48)));

    bOK = placed(new QPushButton(QStringLiteral("OK"), form), QStringLiteral("bOK"), 224, 264, 225, 57);
    QFont okFont = bOK->font();
    okFont.setPixelSize(InterfaceScale::Scaled(24));
    bOK->setFont(okFont);

    // The field shows the last space-separated word of the program title. It is read-only, so it
    // can be selected and copied but not edited.
    eWMR = placed(new QLineEdit(ProgramTitle().section(u' ', -1), form), QStringLiteral("eWMR"), 339, 206, 89,
                  21);
    eWMR->setReadOnly(true);
    // Grown with a larger desktop font, the text's lines are no longer 13 pixels times the growth: the two
    // controls go to the lines of the text as it is drawn.
    if (InterfaceScale::Factor() != 1) {
        const int line = QFontMetrics(textFont).lineSpacing();
        const auto onLine = [&](QWidget* control, int index, int below) {
            control->move(control->x(), lText->y() + index * line + InterfaceScale::Scaled(below));
        };
        onLine(lLink, 7, 2);
        onLine(eWMR, 14, 8);
    }

    // The timer is owned by the form. It is neither started nor connected here.
    DodgeTimer = new QTimer(form);
    DodgeTimer->setObjectName(QStringLiteral("DodgeTimer"));
    DodgeTimer->setInterval(100);
}
