#pragma once

#include <QWidget>

class QLabel;

// The position bar of the Position tab: marks for the two software limit switches, the target
// and the actual position, placed by their left edge between 25 and 352 pixels.
class PositionBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLeftEnd = 25;
    static constexpr int kRightEnd = 352;

    explicit PositionBar(QWidget* parent = nullptr);

    QLabel* EndStart_Img;
    QLabel* EndEnd_Img;
    QLabel* Sollpos_Img;
    QLabel* Istpos_Img;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
