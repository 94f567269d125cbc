#pragma once

#include "CriticalSection.h"
#include "CyclicThreadLink.h"
#include "DriveLink.h"
#include "TraceQueues.h"
#include "WorkerThread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

// The cyclic exchange thread of an open connection. In monitoring mode it reads temperature,
// actual position, fault memory, warnings and status of the drive through quiet parameter reads,
// one after another, and has the user-interface thread show the results; every read also carries
// the current process data to the drive. In idle mode it only has the trace queues emptied.
//
// It owns the bus lock and the two trace queues that every transaction of every thread uses.
class TTimerThread : public WorkerThread, public CyclicThreadLink {
public:
    static constexpr std::int32_t kIdleMode = 1234;
    static constexpr std::int32_t kMonitoringMode = 123456;

    // Font colours of the status meaning and the fault title.
    enum class DisplayColour { WindowText, Maroon, Blue, Red, Lime };

    // What the thread uses of the main window. The drive link is used on the thread;
    // ShowCyclicValues and DrainTraceQueues run on the user-interface thread while the thread waits
    // without holding the bus lock.
    class Host {
    public:
        virtual ~Host() = default;
        virtual DriveLink& driveLink() = 0;
        virtual void ShowCyclicValues() = 0;
        virtual void DrainTraceQueues() = 0;
    };

    // The display texts and colours of the last pass. Written by the thread, read by
    // ShowCyclicValues while the thread waits for it.
    struct xyz {
        std::int32_t markerPosition = 0;
        QString actualPositionText;
        QString secondActualPositionText;
        QString currentText;
        QString speedText;
        QString faultTitleText;
        QString faultNumberText;
        QString faultDescriptionText;
        QString warningBitsText;
        QString warningListText;
        QString controlWordText;
        QString statusWordText;
        QString statusWordHexText;
        QString statusMeaningText;
        QString blockText;
        QString hzswText;
        DisplayColour statusColour = DisplayColour::WindowText;
        DisplayColour faultColour = DisplayColour::WindowText;
        QString temperatureText;
        QString targetReachedText;
    };

    // Created suspended, mode 0, priority lower.
    explicit TTimerThread(Host& host);
    ~TTimerThread() override;

    CriticalSection& busLock() { return busLock_; }

    std::int32_t mode() const { return mode_.load(); }
    void setMode(std::int32_t mode) { mode_.store(mode); }

    // Read on the user-interface thread while the thread waits for ShowCyclicValues.
    const xyz& values() const { return values_; }
    QString statusBarText() const;

    std::int32_t actualPosition() const { return actualPosition_.load(); }
    void setActualPosition(std::int32_t value) { actualPosition_.store(value); }
    void setScale(std::int32_t start, std::int32_t end);
    // 0 PPO1, 1 PPO2 (the item index of RadioGroup1).
    std::int32_t telegramType() const { return telegramType_.load(); }
    void setTelegramType(std::int32_t type) { telegramType_.store(type); }

    // One monitoring pass; false when it ended early on a terminate request. The thread body
    // runs it in monitoring mode.
    bool runMonitoringPass();

    // CyclicThreadLink
    void resumeIfSuspended() override;
    void setQuietStatusText(const QString& text) override;
    TraceQueues& traceQueues() override { return traceQueues_; }

    // Where the marker of a position sits on the position bar: 25 to 352 pixels across the scale.
    static std::int32_t MarkerLeft(std::int32_t position, std::int32_t scaleStart,
                                   std::int32_t scaleEnd);
    // A 16-bit word as upper-case hexadecimal, at least four digits; a negative word is
    // sign-extended and shows eight.
    static QString HexWord(std::int16_t word);

protected:
    void run() override;

private:
    // A quiet read of the parameter: the value of its answer, or nothing when the read failed
    // (the last received telegram then still holds the answer to another request, so its value
    // would show under the wrong name).
    std::optional<std::int32_t> readValue(int code, int index = 0);
    QString text(const char* key) const;
    bool handToUi(void (Host::*operation)());
    void restUnlessTerminated(int milliseconds);

    void readTemperature();
    void readPosition();
    void takeSpeedAndCurrent();
    void readFaults();
    void readWarnings();
    void takeControlWord();
    void takeStatusWord();
    void takeBlock();

    Host& host_;
    CriticalSection busLock_;
    std::atomic<std::int32_t> mode_ = 0;
    xyz values_;
    mutable std::mutex statusTextMutex_;
    QString statusBarText_;
    TraceQueues traceQueues_;
    std::atomic<std::int32_t> actualPosition_ = 0;
    std::atomic<std::int32_t> scaleStart_ = 0;
    std::atomic<std::int32_t> scaleEnd_ = 0;
    std::atomic<std::int32_t> telegramType_ = 1;
};
