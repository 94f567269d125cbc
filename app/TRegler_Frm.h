#pragma once

#include "TView.h"

#include "RetranslatingWindow.h"

#include <QWidget>

#include <cstdint>

class DialogService;
class QGroupBox;
class QLabel;
class QLineEdit;
class TMyDocument;

// The controller window: the P and I gains of the position and the speed controller as a second
// view of the document. Its edits change only the document; a gain reaches the drive when the user
// leaves the matching control on the main window's Position tab.
class TRegler_Frm : public RetranslatingWindow<QWidget>, public TView {
    Q_OBJECT

public:
    TRegler_Frm(TMyDocument& document, DialogService& dialogs, QWidget* parent = nullptr);
    ~TRegler_Frm() override;

    // The leave handlers of the four edits.
    void P_pos_EDExit();
    void I_pos_EDExit();
    void P_gesch_EDExit();
    void I_gesch_EDExit();

    // TView
    void DocumentChanged(TDocument& document) override;

    QGroupBox* poscontr_GrB;
    QGroupBox* speedcontr_GrB;
    QLineEdit* P_pos_ED;
    QLineEdit* I_pos_ED;
    QLineEdit* P_gesch_ED;
    QLineEdit* I_gesch_ED;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate() override;
    // The edit's integer, or nothing after telling the user that an integer is needed.
    bool readGain(const QLineEdit& edit, std::int32_t& gain);

    TMyDocument& document_;
    DialogService& dialogs_;
    QLabel* gainCaptions_[4];
};
