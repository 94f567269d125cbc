#pragma once

#include "RetranslatingWindow.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The about window: product, author note, version and copyright from the executable's version
// block.
class TInfo_Frm : public RetranslatingWindow<QDialog> {
    Q_OBJECT

public:
    // executable: the file whose version block is shown (the program's first command-line
    // element).
    explicit TInfo_Frm(const QString& executable, QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Soft_Lab;
    QLabel* Ver_Lab;
    QLabel* copy_Lab;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate() override;
};
