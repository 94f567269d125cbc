#include "BlockTableTab.h"

#include "FormHelpers.h"

#include <QVBoxLayout>

BlockTableTab::BlockTableTab(QWidget* parent) : QWidget(parent) {
    Referenz_Pnl = NamedControl<QWidget>(this, "Referenz_Pnl");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Referenz_Pnl);
}
