#pragma once

#include <QObject>

// Switches every hint (tool tip) of the program off or on at once: while off, no widget, menu or
// slider gets to show one.
class HintSwitch final : public QObject {
public:
    explicit HintSwitch(QObject* owner);

    void setHintsShown(bool shown) { shown_ = shown; }
    bool hintsShown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool shown_ = true;
};
