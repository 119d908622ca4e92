#include "core/MessageBox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <deque>

namespace MessageBox {
namespace {
std::deque<Answer>& QueuedAnswers() {
    static std::deque<Answer> answers;
    return answers;
}
QList<Shown>& ShownBoxes() {
    static QList<Shown> boxes;
    return boxes;
}
quint64 g_serial = 0;
} // namespace

Answer show(QWidget* parent, const QString& text, const QString& title, Buttons buttons) {
    ShownBoxes().append({text, title, buttons});
    ++g_serial;
    if (!QueuedAnswers().empty()) {
        const Answer answer = QueuedAnswers().front();
        QueuedAnswers().pop_front();
        return answer;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text,
                    buttons == Buttons::Ok ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    // A short text would make a box whose title the window manager cuts ("Удал…шено"): the box is made
    // wide enough for its title in the title bar's bold font, with room for the frame's buttons.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = box.font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.25);
        label->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(title) + 96);
    }
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

void showError(QWidget* parent, const QString& text) {
    show(parent, text, QStringLiteral("Trovegleaner"));
}

void setNextAnswer(Answer answer) {
    QueuedAnswers().push_back(answer);
}
quint64 serial() {
    return g_serial;
}
const QList<Shown>& shown() {
    return ShownBoxes();
}
void clearShown() {
    ShownBoxes().clear();
}

} // namespace MessageBox
