/*
 * Places the widgets of one page by hand. Each placed item keeps its designed rectangle, already
 * scaled, and a share. setGeometry reads how much the reference widget is wider than designed,
 * then moves and widens each item by its share of that gain. Heights and vertical positions stay
 * as designed.
 */
#include "ui/AnchorLayout.h"

#include "ui/InterfaceScale.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

// The designed width is scaled once here, so it can be compared with the reference's real width.
AnchorLayout::AnchorLayout(QWidget* page, const QWidget* reference, int designedWidth)
    : QLayout(page), reference_(reference), designedWidth_(InterfaceScale::Scaled(designedWidth)) {
    setContentsMargins(0, 0, 0, 0);
    // With no constraint, the layout does not resize the page to its own hints.
    setSizeConstraint(QLayout::SetNoConstraint);
}

AnchorLayout::~AnchorLayout() {
    // The layout owns the items it was given, so they are deleted here. The widgets are not
    // deleted with them.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void AnchorLayout::place(QWidget* control, Share share) {
    addChildWidget(control);
    // The control's present geometry, already at scaled design coordinates, becomes its designed
    // place. invalidate makes Qt lay the page out again.
    placed_.append({new QWidgetItem(control), control->geometry(), share});
    invalidate();
}

void AnchorLayout::setDesignedGeometry(QWidget* control, const QRect& design) {
    // A placed control moves at once, with the page's current gain. A control not placed is only
    // given the scaled rectangle.
    const QRect designed = InterfaceScale::Scaled(design);
    for (Placed& p : placed_) {
        if (p.item->widget() != control) continue;
        p.designed = designed;
        put(p, gained());
        return;
    }
    control->setGeometry(designed);
}

AnchorLayout* AnchorLayout::of(const QWidget* control) {
    const QWidget* page = control ? control->parentWidget() : nullptr;
    // Null for a control without a parent, or whose page is laid out by another kind of layout.
    return page ? dynamic_cast<AnchorLayout*>(page->layout()) : nullptr;
}

void AnchorLayout::addItem(QLayoutItem* item) {
    // Something added the Qt way stays where it is.
    placed_.append({item, item->geometry(), kStays});
}

int AnchorLayout::count() const {
    return int(placed_.size());
}

QLayoutItem* AnchorLayout::itemAt(int index) const {
    return index >= 0 && index < placed_.size() ? placed_[index].item : nullptr;
}

QLayoutItem* AnchorLayout::takeAt(int index) {
    if (index < 0 || index >= placed_.size()) return nullptr;
    // The removed item is handed to the caller, who then owns it.
    return placed_.takeAt(index).item;
}

QSize AnchorLayout::sizeHint() const {
    return minimumSize();
}

QSize AnchorLayout::minimumSize() const {
    QRect all;
    for (const Placed& p : placed_)
        all |= p.designed;
    // QRect's right and bottom are inclusive, hence +1. With no items the united rectangle is null
    // and the size is 0×0.
    return {all.right() + 1, all.bottom() + 1};
}

int AnchorLayout::gained() const {
    // A reference narrower than designed gives 0, so nothing moves or shrinks. With no reference
    // there is no gain at all.
    return reference_ ? std::max(0, reference_->width() - designedWidth_) : 0;
}

void AnchorLayout::put(const Placed& placed, int gain) const {
    QRect r = placed.designed;
    // For example, a gain of 100 with a share of {0.5, 0.5} moves the control 50 pixels right and
    // widens it by 50. Fractions are rounded to whole pixels.
    const int moved = int(std::lround(gain * placed.share.move));
    const int widened = int(std::lround(gain * placed.share.grow));
    r.translate(moved, 0);
    r.setWidth(r.width() + widened);
    // Hidden controls are placed too, so that they are where they belong when shown.
    if (QWidget* w = placed.item->widget())
        w->setGeometry(r);
    else
        placed.item->setGeometry(r);
}

void AnchorLayout::setGeometry(const QRect& rect) {
    // The rect from Qt is not used for placing. Designed positions are relative to the page, and
    // the gain comes from the reference.
    QLayout::setGeometry(rect);
    const int gain = gained();
    for (const Placed& p : placed_)
        put(p, gain);
}
