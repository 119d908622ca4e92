/*
 * Wraps a style's standard icon in a QIconEngine that asks the style for the icon only when it is
 * first painted, measured or turned into a pixmap, and keeps that icon for every later call. The
 * engine holds the widget and the glyph until then, and every engine method hands its work to the
 * kept icon. LazyStandardIcon gives a new engine to a QIcon, which owns it from then on.
 */
#include "ui/LazyStyleIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {
class LazyStyleIconEngine final : public QIconEngine {
public:
    LazyStyleIconEngine(const QWidget* widget, QStyle::StandardPixmap glyph)
        : widget_(widget), glyph_(glyph) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Asked while buttons lay themselves out; a standard icon is never empty, so nothing is read for it.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("LazyStyleIconEngine"); }
    QIconEngine* clone() const override {
        auto* copy = new LazyStyleIconEngine(widget_, glyph_);
        // A copy takes along the icon already read, so a cloned icon that has been drawn does not
        // ask the style again.
        copy->icon_ = icon_;
        return copy;
    }

private:
    const QIcon& icon() {
        if (icon_.isNull()) {
            // If no widget was given, or it is gone and the QPointer reads null, the application's
            // style is asked instead.
            const QStyle* style = widget_ ? widget_->style() : QApplication::style();
            icon_ = style->standardIcon(glyph_, nullptr, widget_);
        }
        return icon_;
    }

    QPointer<const QWidget> widget_;
    QStyle::StandardPixmap glyph_;
    QIcon icon_;
};
} // namespace

QIcon LazyStandardIcon(const QWidget* widget, QStyle::StandardPixmap glyph) {
    return QIcon(new LazyStyleIconEngine(widget, glyph));
}
