#include "desktop/ProgramIdentity.h"

#include "base/ProgramTitle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <iterator>
#include <map>

namespace {
// The installed desktop entry is "trovegleaner.desktop" and the icon "trovegleaner" of the hicolor theme.
const QString kDesktopId = QStringLiteral("trovegleaner");
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
} // namespace

namespace {
// The program's icon, each size read from the resources only when something asks for it: decoding all
// eight pictures up front cost more than a tenth of building the main window.
class ProgramIconEngine final : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Q_UNUSED(mode);
        Q_UNUSED(state);
        const int wanted = std::max(size.width(), size.height());
        int chosen = kIconSizes[std::size(kIconSizes) - 1];
        for (const int s : kIconSizes) {
            if (s >= wanted) {
                chosen = s;
                break;
            }
        }
        QPixmap& picture = pictures_[chosen];
        if (picture.isNull())
            picture.load(QStringLiteral(":/icons/hicolor/%1x%1/apps/trovegleaner.png").arg(chosen));
        return chosen == wanted ? picture
                                : picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int s : kIconSizes)
            sizes << QSize(s, s);
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min({size.width(), size.height(), kIconSizes[std::size(kIconSizes) - 1]});
        return QSize(side, side);
    }
    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("trovegleaner"); }

private:
    std::map<int, QPixmap> pictures_;
};
} // namespace

QIcon ProgramIcon() {
    return QIcon(new ProgramIconEngine);
}

void SetProgramIdentity() {
    QApplication::setApplicationName(QStringLiteral("Trovegleaner"));
    QApplication::setApplicationVersion(ProgramTitle().section(QStringLiteral(" v"), -1));
    QGuiApplication::setDesktopFileName(kDesktopId);
    QApplication::setWindowIcon(ProgramIcon());
}
