#include "core/EnterKey.h"

#include <QComboBox>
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
        if (auto* box = qobject_cast<QComboBox*>(field); box && box->lineEdit())
            box->lineEdit()->installEventFilter(filter);
    }
}
