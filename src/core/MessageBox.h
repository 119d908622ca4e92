#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class QWidget;

// Every modal box of the program: exact text and title, no icon, OK or OK + Cancel.
// Tests queue answers with setNextAnswer; a box with a queued answer is recorded instead of shown.
namespace MessageBox {

enum class Buttons { Ok, OkCancel };
enum class Answer { Ok, Cancel };

Answer show(QWidget* parent, const QString& text, const QString& title, Buttons buttons = Buttons::Ok);
// The application's standard error box: the error's text under the application's title.
void showError(QWidget* parent, const QString& text);

struct Shown {
    QString text;
    QString title;
    Buttons buttons;
};
void setNextAnswer(Answer answer);
// Counts the boxes shown (or answered from the queue) since the program started; never reset.
quint64 serial();
// Every box shown (or answered from the queue) since the last clearShown().
const QList<Shown>& shown();
void clearShown();

} // namespace MessageBox
