#include "ControlStates.h"

#include "ConnectionStrip.h"
#include "MainMenu.h"
#include "SetFormControlsEnabled.h"
#include "TRadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

ControlStates::ControlStates(QWidget& form, ConnectionStrip& strip, QTabWidget& pages,
                             MainMenu& menu)
    : form_(form), strip_(strip), pages_(pages), menu_(menu) {}

void ControlStates::applyNotConnected() {
    SetFormControlsEnabled(form_, false, Qt::ArrowCursor);
    for (QWidget* control : std::initializer_list<QWidget*>{
             strip_.RadioGroup1, strip_.Interface_RGB, strip_.SerialDevice_CB, strip_.Label31,
             strip_.IDNum_ED, strip_.SlaveID_ED, strip_.SlaveID_Lab, strip_.Init_Btn, &pages_,
             strip_.Lan_Btn, strip_.Auto_CB}) {
        control->setEnabled(true);
    }
    menu_.Kommunikationschliessen1->setEnabled(false);
    menu_.Init1->setEnabled(true);
}

std::array<QWidget*, 5> ControlStates::addressFields() const {
    return {strip_.RadioGroup1, strip_.Label31, strip_.IDNum_ED, strip_.SlaveID_ED,
            strip_.SlaveID_Lab};
}

void ControlStates::applyEstablishing() {
    for (QWidget* control : addressFields()) {
        control->setEnabled(false);
    }
    menu_.Kommunikationschliessen1->setEnabled(true);
}

void ControlStates::applyConnected() {
    for (QWidget* control : std::initializer_list<QWidget*>{
             strip_.RadioGroup1, strip_.Interface_RGB, strip_.SerialDevice_CB, strip_.Label31,
             strip_.IDNum_ED, strip_.SlaveID_ED, strip_.SlaveID_Lab, strip_.Init_Btn,
             strip_.Auto_CB}) {
        control->setEnabled(false);
    }
    menu_.Init1->setEnabled(false);
    menu_.Bussuche1->setEnabled(false);
    menu_.Optionen1->setEnabled(true);
}

void ControlStates::showConnectedPage(QWidget& page) {
    pages_.setCurrentWidget(&page);
    SetFormControlsEnabled(form_, true, Qt::ArrowCursor);
    applyConnected();
}

void ControlStates::applyAutoInit(bool checked) {
    for (QWidget* control : addressFields()) {
        control->setEnabled(!checked);
    }
}

void ControlStates::applyOpening() {
    beforeOpening_.clear();
    const auto set = [this](QWidget* control, QAction* action, bool during) {
        beforeOpening_.push_back(
            {control, action, control ? control->isEnabled() : action->isEnabled(), during});
        if (control) {
            control->setEnabled(during);
        } else {
            action->setEnabled(during);
        }
    };
    for (QWidget* control :
         std::initializer_list<QWidget*>{strip_.Init_Btn, strip_.Auto_CB, strip_.Interface_RGB,
                                         strip_.SerialDevice_CB, strip_.RadioGroup1, strip_.Label31,
                                         strip_.IDNum_ED, strip_.SlaveID_ED, strip_.SlaveID_Lab}) {
        set(control, nullptr, false);
    }
    set(strip_.DeInit_Btn, nullptr, true);
    set(nullptr, menu_.Init1, false);
    set(nullptr, menu_.Bussuche1, false);
    set(nullptr, menu_.Kommunikationschliessen1, true);
}

void ControlStates::endOpening() {
    for (const Saved& saved : beforeOpening_) {
        if (saved.control && saved.control->isEnabled() == saved.during) {
            saved.control->setEnabled(saved.before);
        } else if (saved.action && saved.action->isEnabled() == saved.during) {
            saved.action->setEnabled(saved.before);
        }
    }
    beforeOpening_.clear();
}
