#include "core/MessageBox.h"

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
} // namespace

Answer show(QWidget* parent, const QString& text, const QString& title, Buttons buttons) {
    ShownBoxes().append({text, title, buttons});
    if (!QueuedAnswers().empty()) {
        const Answer answer = QueuedAnswers().front();
        QueuedAnswers().pop_front();
        return answer;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text,
                    buttons == Buttons::Ok ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

void showError(QWidget* parent, const QString& text) {
    show(parent, text, QStringLiteral("Trovegleaner"));
}

void setNextAnswer(Answer answer) {
    QueuedAnswers().push_back(answer);
}
const QList<Shown>& shown() {
    return ShownBoxes();
}
void clearShown() {
    ShownBoxes().clear();
}

} // namespace MessageBox
