#include "PositionBar.h"

#include "FormHelpers.h"

#include <QLabel>
#include <QPainter>

namespace {

QLabel* Mark(QWidget* parent, const char* name, const QString& glyph, const QColor& colour,
             int top) {
    auto* mark = NamedControl<QLabel>(parent, name, glyph);
    mark->setAlignment(Qt::AlignCenter);
    mark->setAutoFillBackground(true);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::white);
    mark->setPalette(palette);
    mark->setGeometry(PositionBar::kLeftEnd, top, 9, 14);
    return mark;
}

} // namespace

PositionBar::PositionBar(QWidget* parent) : QWidget(parent) {
    EndStart_Img = Mark(this, "EndStart_Img", QStringLiteral("["), QColor(128, 0, 0), 2);
    EndEnd_Img = Mark(this, "EndEnd_Img", QStringLiteral("]"), QColor(128, 0, 0), 2);
    Sollpos_Img = Mark(this, "Sollpos_Img", QStringLiteral("v"), QColor(0, 0, 255), 2);
    Istpos_Img = Mark(this, "Istpos_Img", QStringLiteral("^"), QColor(0, 128, 0), 26);
    // The drag handles are -1 while no mouse button holds them.
    for (QLabel* mark : {EndStart_Img, EndEnd_Img, Sollpos_Img}) {
        mark->setProperty("Tag", -1);
    }
}

QSize PositionBar::sizeHint() const {
    return {kRightEnd + 40, 44};
}

void PositionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(kLeftEnd + 4, 21, kRightEnd + 4, 21);
}
