#pragma once

#include <QWidget>

// The "Fahrdatensätze" tab: the table of traversing blocks (its grid and transfers come with the
// block-table editor).
class BlockTableTab : public QWidget {
    Q_OBJECT

public:
    explicit BlockTableTab(QWidget* parent = nullptr);

    QWidget* Referenz_Pnl;
};
