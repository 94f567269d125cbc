#include "EnduranceTests.h"

#include "ControlWord.h"
#include "DriveLink.h"
#include "DriveParameters.h"
#include "StatusWordBits.h"
#include "Texts.h"
#include "UiEvents.h"

#include <chrono>

EnduranceTests::EnduranceTests(DriveLink& link, std::function<bool()> externalSetPoints,
                               std::function<bool()> ppo2, QString normalCaption, Display display)
    : link_(link), externalSetPoints_(std::move(externalSetPoints)), ppo2_(std::move(ppo2)),
      normalCaption_(std::move(normalCaption)), display_(std::move(display)) {}

bool EnduranceTests::ReadyToSwitchOn(std::uint16_t statusWord) {
    // The status display ranks these above "ready to switch on".
    constexpr std::uint16_t kRankedAbove = status_word::kSwitchingOnInhibited |
                                           status_word::kTraversingJobActive | status_word::kFault;
    return (statusWord & kRankedAbove) == 0 && (statusWord & status_word::kReadyToSwitchOn) != 0;
}

bool EnduranceTests::pause(int milliseconds, const bool& running) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (running && std::chrono::steady_clock::now() < end) {
        display_.processEvents();
        SleepMilliseconds(1);
    }
    return running;
}

bool EnduranceTests::runFourM() {
    // A second start would nest another loop on the same flag.
    if (fourMRunning_) {
        return false;
    }
    fourMRunning_ = true;
    int counter = 1;
    while (fourMRunning_) {
        display_.processEvents();
        display_.caption(normalCaption_ + QString::fromUtf8(" 4M Dauertest läuft..."));
        ++counter;
        display_.fourMCounter(Texts::text("Zaehler") + QLatin1Char(' ') + QString::number(counter));
        {
            const CriticalSectionLock lock = link_.hold();
            std::int16_t word =
                control_word::Set(link_.controlWord(), control_word::kEnableOperation |
                                                           control_word::kNoIntermediateStop);
            link_.setControlWord(control_word::Toggle(word, control_word::kNewSetPoint));
        }
        pause(100, fourMRunning_);
        while (fourMRunning_ && !ReadyToSwitchOn(link_.statusWord())) {
            display_.processEvents();
            SleepMilliseconds(1);
        }
    }
    display_.caption(normalCaption_);
    return true;
}

void EnduranceTests::writeTarget(std::int32_t target) {
    const CriticalSectionLock lock = link_.hold();
    link_.setOutgoingWord(ppo2_() ? &PPO2::PZD6 : &PPO2::PZD2, 0);
    link_.write(drive_parameter::kTargetPosition, target);
}

void EnduranceTests::carryControlWord(bool targetParameter, std::int32_t target) {
    // With external set-points the target parameter is not the drive's target; one exchange of
    // the process data carries the word instead.
    if (targetParameter) {
        link_.write(drive_parameter::kTargetPosition, target);
    } else {
        link_.exchangeProcessData();
    }
}

bool EnduranceTests::waitForTarget(const bool& running) {
    for (;;) {
        display_.processEvents();
        if (!running) {
            return false;
        }
        if (link_.statusWord() & status_word::kTargetReached) {
            return true;
        }
        SleepMilliseconds(1);
    }
}

void EnduranceTests::runGeneral(std::int32_t targetA, std::int32_t targetB) {
    const bool targetParameter = !externalSetPoints_();
    if (targetParameter) {
        writeTarget(0);
    }
    generalRunning_ = true;
    hits_ = 0;
    bool first = true;
    while (generalRunning_) {
        display_.generalCounter(Texts::text("Zaehler") + QLatin1Char(' ') + QString::number(hits_));
        display_.caption(normalCaption_ + QLatin1Char(' ') + Texts::text("Dauertest"));
        if (targetParameter) {
            writeTarget(targetA);
        }
        {
            // Writing the target again carries the new control word to the drive at once.
            const CriticalSectionLock lock = link_.hold();
            std::int16_t word = control_word::Clear(link_.controlWord(), control_word::kReference);
            word = control_word::Set(word, control_word::kEnableOperation |
                                               control_word::kNoIntermediateStop);
            link_.setControlWord(control_word::Toggle(word, control_word::kNewSetPoint));
            carryControlWord(targetParameter, targetA);
        }
        if (first) {
            first = false;
            display_.generalFirstCycle(true);
            pause(500, generalRunning_);
            display_.generalFirstCycle(false);
        }
        pause(500, generalRunning_);
        if (!waitForTarget(generalRunning_)) {
            break;
        }
        {
            const CriticalSectionLock lock = link_.hold();
            if (targetParameter) {
                writeTarget(targetB);
            }
            link_.setControlWord(static_cast<std::int16_t>(
                control_word::AfterNewTarget(static_cast<std::uint16_t>(link_.controlWord()))));
            carryControlWord(targetParameter, targetB);
        }
        pause(500, generalRunning_);
        if (!waitForTarget(generalRunning_)) {
            break;
        }
        const ParameterResult position = link_.read(drive_parameter::kActualPosition, 0, true);
        if (position.answered() && position.value == targetB) {
            ++hits_;
        }
    }
    // A stop handled while one of the loop's transactions waited came before the loop set the
    // start bit again; clearing it here leaves the drive as the stop asked.
    link_.setControlWordBits(control_word::kEnableOperation, false);
    display_.caption(normalCaption_);
}

void EnduranceTests::stopGeneral() {
    generalRunning_ = false;
    link_.setControlWordBits(control_word::kEnableOperation, false);
}
