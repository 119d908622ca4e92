#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

// A style's standard icon that reads its images only when it is first drawn or measured. The style
// decodes every size of a standard icon from its images as soon as the icon is made, which costs more
// than building all the rest of the main window; the icons of the pages not shown need none of it at
// start-up.
QIcon LazyStandardIcon(const QWidget* widget, QStyle::StandardPixmap glyph);
