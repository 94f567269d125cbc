// The main window's language switch and help.
#include "TMain_Frm.h"

#include "ConnectionStrip.h"
#include "DialogService.h"
#include "MainMenu.h"
#include "ParameterTab.h"
#include "SetFormControlsEnabled.h"
#include "THelp_Frm.h"
#include "TMyDocument.h"
#include "TRadioGroup.h"
#include "Texts.h"
#include "UiEvents.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <exception>
#include <utility>
#include <vector>

namespace {

// Which controls of a window were switched off one by one, so that a long operation can disable
// them all and give every control its own state back afterwards.
class EnabledStates {
public:
    explicit EnabledStates(QWidget& form) {
        for (QWidget* control : form.findChildren<QWidget*>()) {
            states_.emplace_back(control, !control->testAttribute(Qt::WA_ForceDisabled));
        }
    }
    void restore() const {
        for (const auto& [control, enabled] : states_) {
            if (control) {
                control->setEnabled(enabled);
            }
        }
    }

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> states_;
};

} // namespace

void TMain_Frm::Lan_BtnClick() {
    const std::uint8_t language = Texts::language();
    if (language != 0 && language != 1) {
        return;
    }
    ParameterTab& p = *TabSheet2;
    const bool connected = !strip->Init_Btn->isEnabled();
    // 1. While connected nothing may start a bus operation during the switch.
    const EnabledStates states(*this);
    if (connected) {
        SetFormControlsEnabled(*this, false, Qt::WaitCursor);
    }
    // 2.
    const int unitIndex = p.Einheit_CB->currentIndex();
    const int timeIndex = p.Gesch_CB->currentIndex();
    const int telegramIndex = p.Telegramm_CB->currentIndex();
    SaveControlValues();
    ProcessPendingEvents();
    // 3.
    try {
        applyLanguage(language == 0 ? 1 : 0);
    } catch (const std::exception& error) {
        // The switch stops here, with the window as it was before.
        if (connected) {
            SetFormControlsEnabled(*this, true, Qt::ArrowCursor);
            states.restore();
        }
        dialogs_.messageBox(QString::fromStdString(error.what()), QStringLiteral("Trelvik"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    }
    // 4. The actual-value captions are rebuilt by the monitoring pass while connected.
    setGearCaptions();
    if (!connected) {
        setActualValueCaptions();
    }
    // 5.
    if (connected) {
        strip->SlvFnd_Lab->setText(Texts::text(QStringLiteral("SlvFnd_Lab")) + QLatin1Char(' ') +
                                   strip->SlaveID_ED->text());
    } else {
        strip->SlvFnd_Lab->clear();
    }
    // 6.
    RadioGroup1Click();
    p.Einheit_CB->setCurrentIndex(unitIndex);
    p.Gesch_CB->setCurrentIndex(timeIndex);
    p.Telegramm_CB->setCurrentIndex(telegramIndex);
    RestoreControlValues();
    ProcessPendingEvents();
    // 7.
    DocumentChanged(document_);
    // 8. Every control gets back the state it had, which leaves the connection fields locked.
    if (connected) {
        SetFormControlsEnabled(*this, true, Qt::ArrowCursor);
        states.restore();
        // 9.
        p.UpdateSpeedProposals();
    }
    // 10.
    p.OperatingModeClick();
}

void TMain_Frm::English1Click() {
    if (Texts::language() != 1) {
        showLanguageItems();
        return;
    }
    Lan_BtnClick();
    showLanguageItems();
}

void TMain_Frm::Deutsch1Click() {
    if (!Texts::english()) {
        showLanguageItems();
        return;
    }
    Lan_BtnClick();
    showLanguageItems();
}

void TMain_Frm::TrelvikHilfe1Click() {
    helpWindow_->ShowHelp(Texts::language());
}
