/*
 * Runs the drive connection's cyclic thread and turns each round of quiet parameter reads into
 * display texts and colours. run picks the work by mode_: idle mode drains the trace queues
 * through the user-interface thread, monitoring mode runs runMonitoringPass, and any other mode
 * only rests. A pass fills values_ step by step and hands ShowCyclicValues to the user-interface
 * thread, waiting until it has run, so the display reads values_ while this thread is stopped.
 * Terminate requests are checked between steps and during rests. Atomics and a mutex-guarded
 * status text let other threads change mode, scale, telegram type and status text while the loop
 * runs.
 */
#include "TTimerThread.h"

#include "DriveParameters.h"
#include "StatusWordBits.h"
#include "Texts.h"
#include "UiDispatcher.h"
#include "UiEvents.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pixels of the position bar: its left end and its length.
constexpr std::int64_t kBarLeft = 25;
constexpr std::int64_t kBarLength = 327;
// Pause between two idle-mode drains of the trace queues.
constexpr int kIdlePauseMs = 100;
// Mode 0 (before the main window chooses one) waits instead of spinning.
constexpr int kNoWorkPauseMs = 10;
// Longest single sleep in restUnlessTerminated, which bounds how long a terminate request can go
// unnoticed while resting.
constexpr int kRestSliceMs = 10;

// Linear search; only codes listed in kDescribedFaultCodes get a description text in readFaults.
bool IsDescribedFault(std::int32_t code) {
    return std::find(kDescribedFaultCodes.begin(), kDescribedFaultCodes.end(), code) !=
           kDescribedFaultCodes.end();
}

} // namespace

TTimerThread::TTimerThread(Host& host) : host_(host) {
    // Starts at Lower; run drops the priority to Idle in idle mode, and each monitoring pass
    // raises it to Normal.
    setPriority(Priority::Lower);
}

TTimerThread::~TTimerThread() {
    // The body uses this object's members: it must have ended before they go. A parked body
    // wakes on the terminate request; one that never started is not started for it.
    terminate();
    waitFor();
}

// Returns a copy taken under the mutex that setQuietStatusText also holds, so a reader on another
// thread never sees the string half assigned.
QString TTimerThread::statusBarText() const {
    std::lock_guard lock(statusTextMutex_);
    return statusBarText_;
}

// The two bounds are stored one after the other; readPosition skips the marker while they are
// equal, which avoids a division by zero.
void TTimerThread::setScale(std::int32_t start, std::int32_t end) {
    scaleStart_.store(start);
    scaleEnd_.store(end);
}

// resume is called only when isSuspended reports true.
void TTimerThread::resumeIfSuspended() {
    if (isSuspended()) {
        resume();
    }
}

void TTimerThread::setQuietStatusText(const QString& text) {
    std::lock_guard lock(statusTextMutex_);
    statusBarText_ = text;
}

// Scales the offset from scaleStart by kBarLength over the scale width with integer division, then
// adds kBarLeft: scale 0..1000 and position 500 give 163500/1000 = 163, so 188.
std::int32_t TTimerThread::MarkerLeft(std::int32_t position, std::int32_t scaleStart,
                                      std::int32_t scaleEnd) {
    // Wide arithmetic: positions far outside the scale must not overflow the product.
    const std::int64_t left = (static_cast<std::int64_t>(position) - scaleStart) * kBarLength /
                                  (static_cast<std::int64_t>(scaleEnd) - scaleStart) +
                              kBarLeft;
    // The clamp only keeps the 64-bit result inside int32; positions beyond the scale still land
    // left of 25 or right of 352.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        left, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

QString TTimerThread::HexWord(std::int16_t word) {
    // Casting to int32 first sign-extends the word: -1 becomes 0xFFFFFFFF and shows FFFFFFFF,
    // while 0x37 is padded to 0037.
    const auto extended = static_cast<std::uint32_t>(static_cast<std::int32_t>(word));
    return QString::number(extended, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

void TTimerThread::run() {
    // The mode is read afresh each round, so setMode takes effect at the next round.
    while (checkSuspend()) {
        switch (mode_.load()) {
        case kIdleMode:
            setPriority(Priority::Idle);
            // The drain runs on the user-interface thread while this thread waits; the result is
            // ignored.
            handToUi(&Host::DrainTraceQueues);
            restUnlessTerminated(kIdlePauseMs);
            break;
        case kMonitoringMode:
            // The early-exit result is not used here; the loop goes straight on to its next round.
            runMonitoringPass();
            break;
        default:
            restUnlessTerminated(kNoWorkPauseMs);
            break;
        }
    }
}

bool TTimerThread::runMonitoringPass() {
    // Raised on every pass because idle mode may have lowered it to Idle.
    setPriority(Priority::Normal);
    if (terminated()) {
        return false;
    }
    readTemperature();
    // A false result from the user-interface hand-off ends the pass just as a terminate request
    // does.
    if (!handToUi(&Host::ShowCyclicValues) || terminated()) {
        return false;
    }
    readPosition();
    // Only telegram type 1 carries speed and current; with type 0 their texts keep whatever they
    // held before.
    if (telegramType_.load() == 1) {
        takeSpeedAndCurrent();
    }
    readFaults();
    if (terminated()) {
        return false;
    }
    readWarnings();
    if (terminated()) {
        return false;
    }
    // These three steps send no request; they format the link's control word and fields of the
    // last received telegram.
    takeControlWord();
    takeStatusWord();
    takeBlock();
    return handToUi(&Host::ShowCyclicValues) && !terminated();
}

std::optional<std::int32_t> TTimerThread::readValue(int code, int index) {
    const ParameterResult read = host_.driveLink().read(code, index, true);
    if (!read.answered()) {
        return std::nullopt;
    }
    return read.value;
}

QString TTimerThread::text(const char* key) const {
    return Texts::text(key);
}

bool TTimerThread::handToUi(void (Host::*operation)()) {
    return UiDispatcher::runAndWait([this, operation] { (host_.*operation)(); });
}

void TTimerThread::restUnlessTerminated(int milliseconds) {
    // Checks terminated before each slice: 100 ms is ten 10 ms sleeps, 15 ms is 10 then 5, and
    // zero or a negative time sleeps not at all.
    for (int rested = 0; rested < milliseconds && !terminated(); rested += kRestSliceMs) {
        SleepMilliseconds(std::min(kRestSliceMs, milliseconds - rested));
    }
}

void TTimerThread::readTemperature() {
    // A failed read keeps the previous temperature text.
    if (const auto temperature =
            readValue(drive_parameter::kMeasuredValues, drive_parameter::kTemperatureIndex)) {
        values_.temperatureText = QString::number(*temperature);
    }
}

void TTimerThread::readPosition() {
    const std::optional<std::int32_t> read = readValue(drive_parameter::kActualPosition);
    if (!read) {
        return;
    }
    const std::int32_t position = *read;
    // The raw position is published even when the marker cannot be placed.
    actualPosition_.store(position);
    const std::int32_t start = scaleStart_.load();
    const std::int32_t end = scaleEnd_.load();
    if (end != start) {
        values_.markerPosition = MarkerLeft(position, start, end);
    }
    values_.actualPositionText = text("Istpos_Lab") + QLatin1Char(' ') + QString::number(position);
    values_.secondActualPositionText = values_.actualPositionText;
}

void TTimerThread::takeSpeedAndCurrent() {
    const PPO2 received = host_.driveLink().received();
    // Both values come from the last received telegram; no request is sent. A speed word of 8192
    // gives 8192/16384*100 = 50, shown as 50%; -100 gives -0.61, truncated toward zero to 0.
    const std::int16_t speedWord = received.PZD4;
    const std::int16_t current = received.PZD5;
    // 16384 is 100 % of the reference speed; the percentage is shown truncated.
    const auto percent = static_cast<std::int32_t>(std::trunc(speedWord * 0.00006103515625 * 100));
    values_.speedText =
        text("Istgesch_Lab") + QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%');
    values_.currentText =
        text("Iststrom_Lab") + QLatin1Char(' ') + QString::number(current) + QStringLiteral("mA");
}

void TTimerThread::readFaults() {
    DriveLink& link = host_.driveLink();
    // Fault bit clear: the fault fields get the no-fault texts and no fault parameter is read.
    if ((link.statusWord() & status_word::kFault) == 0) {
        values_.faultColour = DisplayColour::Lime;
        values_.faultTitleText = text("keinFehler");
        values_.faultNumberText = QStringLiteral("-");
        values_.faultDescriptionText = QStringLiteral("-");
        return;
    }
    std::optional<std::int32_t> code;
    {
        // The link's lock is held across both reads, so no other transaction under that lock can
        // run between reading the fault number and reading the memory slot it names.
        const CriticalSectionLock lock = link.hold();
        // The subindex of the fault memory is the number of the newest fault; without it the
        // fault memory cannot be addressed.
        if (const auto faultNumber = readValue(drive_parameter::kFaultNumber)) {
            code = readValue(drive_parameter::kFaultMemory,
                             static_cast<std::int16_t>(*faultNumber & 0xFFFF));
        }
    }
    // A terminate request during the reads leaves every fault field as the previous pass set it.
    if (terminated()) {
        return;
    }
    values_.faultColour = DisplayColour::Red;
    values_.faultTitleText = text("Fehler");
    // Without a code the fault still shows red, but the number and description keep their earlier
    // texts.
    if (!code) {
        return;
    }
    values_.faultNumberText = QString::number(*code);
    if (IsDescribedFault(*code)) {
        values_.faultDescriptionText =
            Texts::text(QStringLiteral("Fehler-") + QString::number(*code));
    }
}

void TTimerThread::readWarnings() {
    const std::optional<std::int32_t> read = readValue(drive_parameter::kWarnings);
    // A failed read keeps the previous warning texts.
    if (!read) {
        return;
    }
    // The warning bits are the low word of the value (PWE2).
    const auto warnings = static_cast<std::uint16_t>(*read & 0xFFFF);
    QString bits;
    QString list;
    // Most significant bit first: warnings 0x0005 give 0000000000000101 and the list "Bit2, Bit0";
    // with no bit set the list is empty.
    for (int bit = 15; bit >= 0; --bit) {
        const bool set = (warnings >> bit) & 1u;
        bits += set ? QLatin1Char('1') : QLatin1Char('0');
        if (set) {
            list += (list.isEmpty() ? QStringLiteral("Bit") : QStringLiteral(", Bit")) +
                    QString::number(bit);
        }
    }
    values_.warningBitsText = bits;
    values_.warningListText = list;
}

void TTimerThread::takeControlWord() {
    values_.controlWordText = text("show_STW") + HexWord(host_.driveLink().controlWord());
}

void TTimerThread::takeStatusWord() {
    const PPO2 received = host_.driveLink().received();
    if (received.PKE == 0) {
        return; // no parameter answer has arrived yet
    }
    const auto statusWord = static_cast<std::uint16_t>(received.PZD1);
    const QString digits = HexWord(received.PZD1);
    values_.statusWordText = text("show_ZSW") + digits;
    values_.statusWordHexText = QStringLiteral("ZSW: 0x") + digits;

    struct Meaning {
        std::uint16_t mask;
        DisplayColour colour;
        const char* key;
    };
    // Checked in this order, and the first set bit wins: with switching-on inhibited and fault
    // both set, the maroon EINSCHALTSPERRE meaning is shown.
    static constexpr Meaning kMeanings[] = {
        {status_word::kSwitchingOnInhibited, DisplayColour::Maroon, "EINSCHALTSPERRE"},
        {status_word::kTraversingJobActive, DisplayColour::Blue, "FAHRAUFTRAG AKTIV"},
        {status_word::kFault, DisplayColour::Red, "STOERUNG"},
        {status_word::kReadyToSwitchOn, DisplayColour::Lime, "EINSCHALTBEREIT"},
    };
    // Defaults when none of the four bits is set: window-text colour and the plain heading in the
    // current language.
    values_.statusColour = DisplayColour::WindowText;
    values_.statusMeaningText =
        Texts::english() ? QStringLiteral("Description:") : QStringLiteral("Bedeutung:");
    for (const Meaning& meaning : kMeanings) {
        if (statusWord & meaning.mask) {
            values_.statusColour = meaning.colour;
            values_.statusMeaningText = text(meaning.key);
            break;
        }
    }
    values_.targetReachedText =
        (statusWord & status_word::kTargetReached) ? text("Ziel_reached") : QString();
}

void TTimerThread::takeBlock() {
    const PPO2 received = host_.driveLink().received();
    // PZD6 holds HZSW in telegram type 1, PZD2 otherwise.
    const std::int16_t hzsw = telegramType_.load() == 1 ? received.PZD6 : received.PZD2;
    values_.hzswText = QStringLiteral("HZSW 0x") + HexWord(hzsw);
    // The block number is the high byte: HZSW 0x0A12 shows block 10.
    values_.blockText = text("AktualBlock_Lab") + QLatin1Char(' ') + QString::number(hzsw >> 8);
}
