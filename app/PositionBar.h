#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;

// The position bar of the Position tab: marks for the two software limit switches, the target
// and the actual position, placed by their left edge between 25 and 352 pixels. The limit and
// target marks can be dragged with the mouse while they are enabled; the bar keeps them inside the
// scale and keeps the lower limit left of the upper one, and reports where a mark was let go.
class PositionBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLeftEnd = 25;
    static constexpr int kRightEnd = 352;
    static constexpr int kLength = kRightEnd - kLeftEnd;
    // A mark's "Tag" property while no mouse button holds it.
    static constexpr int kNotDragged = -1;

    enum class Mark { LowerLimit, UpperLimit, Target };

    explicit PositionBar(QWidget* parent = nullptr);

    // The position that a mark's left edge stands for on the scale start ... end (the scale start
    // itself when the scale is empty).
    static std::int32_t PositionAt(int left, std::int32_t scaleStart, std::int32_t scaleEnd);

    QLabel* EndStart_Img;
    QLabel* EndEnd_Img;
    QLabel* Sollpos_Img;
    QLabel* Istpos_Img;

    QSize sizeHint() const override;

signals:
    // A dragged mark was let go; left is its left edge.
    void markReleased(PositionBar::Mark mark, int left);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drag(QLabel& mark, int distance);
};
