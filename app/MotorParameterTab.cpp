#include "MotorParameterTab.h"

#include "FormHelpers.h"

#include <QGroupBox>
#include <QVBoxLayout>

MotorParameterTab::MotorParameterTab(QWidget* parent) : QWidget(parent) {
    Motor_GrB = NamedControl<QGroupBox>(this, "Motor_GrB");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Motor_GrB);
}
