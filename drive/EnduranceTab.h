#pragma once

#include <QWidget>

class QGroupBox;

// The "Dauertest" tab: continuous tests and direct parameter access (their controls come with the
// test tools).
class EnduranceTab : public QWidget {
    Q_OBJECT

public:
    explicit EnduranceTab(QWidget* parent = nullptr);

    QGroupBox* Dauertest_GrB;
};
