#pragma once

#include <QWidget>

class QGroupBox;

// The "Motorparameter" tab, present only once access is granted (its edits come with the motor
// parameters).
class MotorParameterTab : public QWidget {
    Q_OBJECT

public:
    explicit MotorParameterTab(QWidget* parent = nullptr);

    QGroupBox* Motor_GrB;
};
