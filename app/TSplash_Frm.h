#pragma once

#include <QWidget>

class QLabel;

// The window shown while the program starts: a picture, the version and the progress texts. It
// stays on top of the program's windows but steps aside for good as soon as a modal window
// (the first start's settings, a message box) appears, which it would otherwise hide.
class TSplash_Frm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kProgressPauseMs = 100;

    explicit TSplash_Frm(QWidget* parent = nullptr);

    // Shows a progress text and pauses so it can be read.
    void showProgress(const QString& text);

    QLabel* Image1;
    QLabel* Ver_Lab;
    QLabel* Label1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
