#include "core/EnterKey.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
class EnterFilter final : public QObject {
public:
    EnterFilter(QObject* owner, std::function<void()> press) : QObject(owner), press_(std::move(press)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // In a box's list of completions, Enter on an entry the user went to takes that entry;
                // otherwise the list goes and the typed text is what Enter acts on.
                if (auto* popup = qobject_cast<QAbstractItemView*>(watched)) {
                    if (popup->currentIndex().isValid()) return false;
                    popup->hide();
                }
                press_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> press_;
};
} // namespace

void PressOnEnter(QObject* owner, const QList<QWidget*>& fields, std::function<void()> press) {
    auto* filter = new EnterFilter(owner, std::move(press));
    for (QWidget* field : fields) {
        field->installEventFilter(filter);
        if (auto* box = qobject_cast<QComboBox*>(field); box && box->lineEdit()) {
            box->lineEdit()->installEventFilter(filter);
            // The completions' list takes the keys while it is shown.
            if (QCompleter* completer = box->completer()) completer->popup()->installEventFilter(filter);
        }
    }
}
