#include "PositionBar.h"

#include "FormHelpers.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const char* const kTag = "Tag";

QLabel* MakeMark(QWidget* parent, const char* name, const QString& glyph, const QColor& colour,
                 int top) {
    auto* mark = NamedControl<QLabel>(parent, name, glyph);
    mark->setAlignment(Qt::AlignCenter);
    mark->setAutoFillBackground(true);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::white);
    mark->setPalette(palette);
    mark->setGeometry(PositionBar::kLeftEnd, top, std::max(9, mark->sizeHint().width()), 14);
    return mark;
}

int MouseX(const QEvent* event) {
    return static_cast<const QMouseEvent*>(event)->position().toPoint().x();
}

} // namespace

PositionBar::PositionBar(QWidget* parent) : QWidget(parent) {
    EndStart_Img = MakeMark(this, "EndStart_Img", QStringLiteral("["), QColor(128, 0, 0), 2);
    EndEnd_Img = MakeMark(this, "EndEnd_Img", QStringLiteral("]"), QColor(128, 0, 0), 2);
    Sollpos_Img = MakeMark(this, "Sollpos_Img", QStringLiteral("v"), QColor(0, 0, 255), 2);
    Istpos_Img = MakeMark(this, "Istpos_Img", QStringLiteral("^"), QColor(0, 128, 0), 26);
    // The drag handles hold the mouse x of the press while a button holds them.
    for (QLabel* mark : {EndStart_Img, EndEnd_Img, Sollpos_Img}) {
        mark->setProperty(kTag, kNotDragged);
        mark->installEventFilter(this);
    }
}

std::int32_t PositionBar::PositionAt(int left, std::int32_t scaleStart, std::int32_t scaleEnd) {
    const std::int64_t span = static_cast<std::int64_t>(scaleEnd) - scaleStart;
    return static_cast<std::int32_t>(span * (left - kLeftEnd) / kLength + scaleStart);
}

QSize PositionBar::sizeHint() const {
    return {kRightEnd + 40, 44};
}

void PositionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(kLeftEnd + 4, 21, kRightEnd + 4, 21);
}

bool PositionBar::eventFilter(QObject* watched, QEvent* event) {
    auto* mark = qobject_cast<QLabel*>(watched);
    if (!mark || mark->parent() != this) {
        return false;
    }
    // A disabled mark ignores the mouse, and a drag under way when it was disabled is over.
    if (event->type() == QEvent::EnabledChange) {
        mark->setProperty(kTag, kNotDragged);
        return false;
    }
    if (!mark->isEnabled()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mark->setProperty(kTag, MouseX(event));
        return true;
    case QEvent::MouseMove: {
        const int tag = mark->property(kTag).toInt();
        if (tag != kNotDragged) {
            drag(*mark, MouseX(event) - tag);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        mark->setProperty(kTag, kNotDragged);
        const Mark which = mark == EndStart_Img ? Mark::LowerLimit
                           : mark == EndEnd_Img ? Mark::UpperLimit
                                                : Mark::Target;
        emit markReleased(which, mark->x());
        return true;
    }
    default:
        return false;
    }
}

void PositionBar::drag(QLabel& mark, int distance) {
    int left = mark.x() + distance;
    if (&mark == Sollpos_Img) {
        left = std::clamp(left, kLeftEnd, kRightEnd);
    } else if (&mark == EndStart_Img) {
        if (left <= kLeftEnd) {
            left = kLeftEnd;
        }
        if (left > kRightEnd - 1) {
            left = kRightEnd;
        }
        // The lower limit stays one pixel left of the upper one.
        if (EndEnd_Img->x() - left <= 1) {
            left = EndEnd_Img->x() - 1;
        }
    } else {
        if (left > kRightEnd - 1) {
            left = kRightEnd;
        }
        if (left <= kLeftEnd) {
            left = kLeftEnd;
        }
        if (left - EndStart_Img->x() <= 1) {
            left = EndStart_Img->x() + 1;
        }
    }
    mark.move(left, mark.y());
}
