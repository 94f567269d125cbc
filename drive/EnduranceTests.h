#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class DriveLink;

// The two endurance tests. Both run on the user-interface thread and keep its events flowing
// while they loop; the cyclic exchange carries the control word to the drive and brings the
// status word back.
//
// The 4M test starts a traversing task, waits until the drive is ready to switch on again and
// starts the next one. The general test moves between targets A and B and counts the cycles that
// end exactly on B.
class EnduranceTests {
public:
    struct Display {
        // "Zaehler <n>" of the 4M test and of the general test.
        std::function<void(const QString&)> fourMCounter;
        std::function<void(const QString&)> generalCounter;
        std::function<void(const QString&)> caption;
        // The general test's first cycle: true before its settling pause, false after it.
        std::function<void(bool begin)> generalFirstCycle;
        std::function<void()> processEvents;
    };

    // externalSetPoints: true while the set-points reach the drive through the process data
    // only (external set-point mode with PPO2), so the target parameter is left alone.
    // ppo2: the telegram in use, which places the block-selection word.
    EnduranceTests(DriveLink& link, std::function<bool()> externalSetPoints,
                   std::function<bool()> ppo2, QString normalCaption, Display display);

    // Runs until stopFourM(); false (nothing done) while the test already runs.
    bool runFourM();
    void stopFourM() { fourMRunning_ = false; }
    bool fourMRunning() const { return fourMRunning_; }

    // Runs until stopGeneral() or the window closes.
    void runGeneral(std::int32_t targetA, std::int32_t targetB);
    // Clears the running flag and the drive's enable bit.
    void stopGeneral();
    bool generalRunning() const { return generalRunning_; }
    int hits() const { return hits_; }

    // The status shows "ready to switch on" (and none of the states ranked above it).
    static bool ReadyToSwitchOn(std::uint16_t statusWord);

private:
    // Waits the time with the events flowing; false once the flag is cleared.
    bool pause(int milliseconds, const bool& running);
    // Waits until the drive reports target reached; false when the flag is cleared first.
    bool waitForTarget(const bool& running);
    void writeTarget(std::int32_t target);
    // Sends the control word just set, with the target written again where the drive takes it.
    void carryControlWord(bool targetParameter, std::int32_t target);

    DriveLink& link_;
    std::function<bool()> externalSetPoints_;
    std::function<bool()> ppo2_;
    QString normalCaption_;
    Display display_;
    bool fourMRunning_ = false;
    bool generalRunning_ = false;
    int hits_ = 0;
};
