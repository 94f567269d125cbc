#include "InterfaceAdapter.h"

#include "DialogService.h"
#include "Texts.h"
#include "UiDispatcher.h"

InterfaceAdapter::InterfaceAdapter(InterfaceFamily family) {
    settings_.family = family;
}

int InterfaceAdapter::WriteParameter(const PPO2& request, int code, PPO2& lastReceived) {
    return ParameterTransaction(*this, links_, settings_).write(request, code, lastReceived);
}

int InterfaceAdapter::ReadParameter(const PPO2& request, int code, bool quiet, PPO2& lastReceived) {
    return ParameterTransaction(*this, links_, settings_).read(request, code, quiet, lastReceived);
}

bool InterfaceAdapter::applyBaudRateTiming() {
    const auto timing = TimingForBaudRate(baudRateCode_);
    if (!timing) {
        return false;
    }
    settings_.timing = *timing;
    return true;
}

void InterfaceAdapter::showMessage(const QString& text) const {
    if (DialogService* dialogs = links_.dialogs) {
        UiDispatcher::runOrPost([dialogs, text] { dialogs->showMessage(text); });
    }
}

void InterfaceAdapter::showErrorBox(const QString& text) const {
    if (DialogService* dialogs = links_.dialogs) {
        UiDispatcher::runOrPost([dialogs, text] {
            dialogs->messageBox(text, QStringLiteral("Error"), MessageIcon::Stop,
                                MessageButtons::Ok);
        });
    }
}

QString InterfaceAdapter::liveListEntry(const char* kindKey, int address) const {
    return Texts::text(kindKey) + QLatin1Char(' ') + QString::number(address);
}
