#include "EnduranceTab.h"

#include "FormHelpers.h"

#include <QGroupBox>
#include <QVBoxLayout>

EnduranceTab::EnduranceTab(QWidget* parent) : QWidget(parent) {
    Dauertest_GrB = NamedControl<QGroupBox>(this, "Dauertest_GrB");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Dauertest_GrB);
}
