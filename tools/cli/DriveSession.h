#pragma once

#include "BusDriveLink.h"
#include "CriticalSection.h"
#include "CyclicThreadLink.h"
#include "DriveCommandLine.h"
#include "ProfibusHost.h"
#include "StatusSink.h"
#include "TraceQueues.h"
#include "TraceSink.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class DialogService;
class ScanGrid;

// The connection of one drive command: the bus facade of the chosen interface, opened the way the
// program's Init opens it, and a drive link over it. While the drive is connected a thread keeps
// the data exchange going, so the drive never misses its master between two requests. Closing
// (also at destruction, after Ctrl+C) clears the start bit in one last exchange, as the program's
// close does, and closes the interface. A drive the command switched on is switched off first.
class DriveSession : private ProfibusHost, private StatusSink, private CyclicThreadLink {
public:
    // Why a command could not go on: its exit status and the message for the user.
    struct Failure {
        int status;
        std::string message;
    };
    // The drive's refusal of a request: its parameter and the error number of the answer.
    struct Refusal {
        int parameter;
        int errorNumber;
    };

    DriveSession(const ConnectionSettings& settings, DialogService& dialogs);
    ~DriveSession() override;
    DriveSession(const DriveSession&) = delete;
    DriveSession& operator=(const DriveSession&) = delete;

    // Opens the interface and the slave and checks that the station is the drive; then the drive
    // gets the control word of a new connection and the exchange runs. Nothing when it stands.
    std::optional<Failure> open();
    // The interface alone, for a scan of the bus.
    std::optional<Failure> openInterface();
    // The command switched the drive on: closing switches it off again in order, so the drive
    // has no lost master to report once the interface has left the bus, and leaves it switching
    // on inhibited, as the command found it, so the next connection's control word does not
    // switch it on.
    void switchOffAtClose() { switchOffAtClose_ = true; }
    // The live list into the grid, as the bus-scan window reads it.
    void scanBus(ScanGrid& grid);
    void close();

    DriveLink& link() { return link_; }
    const ConnectionSettings& settings() const { return settings_; }

    // Where the telegrams of every transaction go while it is set; null drops them.
    void setTraceSink(TraceSink* sink);
    // Hands the telegrams recorded so far to the sink.
    void drainTrace();

    // The last refusal since the last call, and forgets it.
    std::optional<Refusal> takeRefusal();
    // What a failed transaction on the parameter (a transaction result other than 0) means: a
    // refusal, no answer, an interruption or no connection.
    Failure failureOf(int result, const QString& parameter);

private:
    // ProfibusHost
    StatusSink* statusBar() override { return this; }
    std::shared_ptr<CyclicThreadLink> cyclicThread() override;
    CriticalSection* busLock() override { return &busLock_; }
    int telegramSelection() const override { return settings_.telegram; }
    QString slaveAddressText() const override { return QString::number(settings_.address); }
    void showParameterError(const PPO2& answer) override;
    PPO2& lastReceivedTelegram() override { return link_.receivedRecord(); }
    DialogService& dialogs() override { return dialogs_; }
    bool mainWindowVisible() const override { return false; }
    bool closeRequested() const override;
    // StatusSink: the status-bar texts of the transactions are not shown.
    void setStatusText(const QString&) override {}
    // CyclicThreadLink
    void resumeIfSuspended() override {}
    void setQuietStatusText(const QString&) override {}
    // Every transaction hands its telegrams over here, so this is where the session learns that
    // the bus is busy and its own exchange can wait.
    TraceQueues& traceQueues() override;

    std::optional<Failure> createFacade();
    void settle();
    void switchOff();
    void exchangeLoop();
    void stopExchange();

    ConnectionSettings settings_;
    DialogService& dialogs_;
    CriticalSection busLock_;
    TraceQueues traceQueues_;
    BusDriveLink link_{[this] { return &busLock_; }};
    bool interfaceOpen_ = false;
    bool connected_ = false;
    bool switchOffAtClose_ = false;
    // True while closing: the last exchange goes out even after an interruption.
    std::atomic<bool> closing_ = false;

    std::mutex refusalMutex_;
    std::optional<Refusal> refusal_;

    std::mutex traceMutex_;
    TraceSink* traceSink_ = nullptr;

    std::atomic<std::chrono::steady_clock::rep> lastTraffic_{0};
    std::mutex loopMutex_;
    std::condition_variable loopWake_;
    bool stopLoop_ = false;
    std::thread loop_;
};
