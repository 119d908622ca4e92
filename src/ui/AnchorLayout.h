#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

// Lays out the controls of one page as the design places them while the page has its designed width, and
// moves or widens chosen ones by the width the page gains beyond it (the window made wider or maximised).
// Each control says how much of the gained width moves it and how much widens it (fractions, so that a row
// can share it); a control added to a page is placed by one call of its own. Heights and vertical places
// stay as designed. The gain is read from a reference widget (the page control) against its designed width,
// so the pages need not know their own designed size; a page narrower than designed keeps the design.
// How a control takes part in the width its page gains.
struct AnchorShare {
    double move = 0; // of the gained width, added to x
    double grow = 0; // of the gained width, added to the width
};

class AnchorLayout final : public QLayout {
public:
    using Share = AnchorShare;
    static constexpr Share kStays{0, 0};
    static constexpr Share kWidens{0, 1};
    static constexpr Share kFollowsRight{1, 0};

    // reference's width beyond designedWidth is what the controls share.
    AnchorLayout(QWidget* page, const QWidget* reference, int designedWidth);
    ~AnchorLayout() override;

    // Takes the control's present geometry as its designed place.
    void place(QWidget* control, Share share = kStays);
    // Gives a placed control another designed place (an option moves it) and puts it there at once.
    void setDesignedGeometry(QWidget* control, const QRect& designed);
    // The layout that places the control, if any.
    static AnchorLayout* of(const QWidget* control);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Placed {
        QLayoutItem* item;
        QRect designed;
        Share share;
    };
    int gained() const;
    void put(const Placed& placed, int gain) const;

    const QWidget* reference_;
    int designedWidth_;
    QList<Placed> placed_;
};
