#pragma once

#include "StoredSettings.h"

#include "RetranslatingWindow.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class DialogService;
class QComboBox;
class QGroupBox;
class QPushButton;

// The interface settings window: the PROFIBUS baud rate, kept as "Baudrate" in "Divers". It is
// the gate of the first start: while no baud rate is stored it can be left only by saving one or
// by ending the program.
class TEinst_Frm : public RetranslatingWindow<QDialog> {
    Q_OBJECT

public:
    static constexpr int kDefaultBaudRateIndex = 7; // "3MBaud"

    // endProgram ends the message loop when the user ends the program from this window.
    TEinst_Frm(DialogService& dialogs, std::function<void()> endProgram, QWidget* parent = nullptr);

    // True once the user chose to end the program instead of storing a baud rate.
    bool programEndRequested() const { return programEndRequested_; }

    QGroupBox* Baudrate_GrB;
    QComboBox* Baudrate_CB;
    QPushButton* Save_Btn;
    QPushButton* Cancel_Btn;

public slots:
    // Escape and the window manager land here as "Abbrechen" does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate() override;
    void save();

    DialogService& dialogs_;
    std::function<void()> endProgram_;
    StoredSettings settings_;
    bool programEndRequested_ = false;
};
