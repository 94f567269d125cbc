#pragma once

#include "BusSession.h"
#include "CyclicValuesDisplay.h"
#include "DpErrorNames.h"
#include "ProfibusHost.h"
#include "TTimerThread.h"
#include "TraceSink.h"

#include <QString>

#include <atomic>

class ConnectionStrip;
class ControlStates;
class DialogService;
class MainMenu;
class ProgressIndicator;
class QWidget;
class StatusSink;

// What the connection asks of the window that shows it. Called on the user-interface thread,
// except windowShown(), which a transaction of any thread may ask.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;

    virtual bool windowShown() const = 0;
    // A close of the whole program that waited for an opening to give way.
    virtual void closeWindow() = 0;
    // The views of the document show it again; a new cyclic thread takes its scale from there.
    virtual void refreshFromDocument() = 0;
    // True when the page shown watches the drive as the connection opens.
    virtual bool monitoringPageShown() const = 0;
    // The setup parameters come from the drive into the Parameter tab; its result (999: the user
    // cancelled).
    virtual int uploadSetupParameters() = 0;
    // After the upload the fields that do not apply to this drive are locked.
    virtual void lockUploadedFields() = 0;
    // The slave telegram list of the Parameter tab: 0 PPO1, 1 PPO2.
    virtual int slaveTelegram() const = 0;
    virtual void setSlaveTelegram(int index) = 0;
    // The master telegram choice took effect (the Position tab's layout follows it).
    virtual void masterTelegramChosen() = 0;
    // The control-word command chosen on the Position tab (-1: none), and the Position tab's
    // fields following a command that went to the drive.
    virtual int controlWordCommand() const = 0;
    virtual void showControlWordCommand(int command) = 0;
    // A pass of the cyclic thread for the window's displays (the view adds the position unit);
    // and dropping what is still pending of a thread that has ended.
    virtual void presentCyclicValues(CyclicValuesDisplay::Snapshot snapshot) = 0;
    virtual void discardCyclicValues() = 0;
    // The parameter channel's last answer in the Parameter tab's error labels.
    virtual void showParameterError(const PPO2& answer) = 0;
};

// Opening and closing the communication with the drive, by hand or by searching the bus. Owns the
// bus session (the drive link with the facade, both worker threads); the facade and the cyclic
// thread call back here. The steps that wait for the bus run off the user-interface thread while
// the window keeps answering; closing the communication or the program meanwhile makes the
// opening give way after the step under way.
class DriveConnection : public QObject, public ProfibusHost, public TTimerThread::Host {
    Q_OBJECT

public:
    // form: the window whose controls a long operation disables and whose cursor shows it.
    DriveConnection(QWidget& form, ConnectionStrip& strip, MainMenu& menu, ControlStates& states,
                    StatusSink& status, ProgressIndicator& progress, DialogService& dialogs,
                    ConnectionView& view);
    ~DriveConnection() override;

    BusSession& session() { return session_; }
    void setTraceSink(TraceSink* sink);

    void Init_BtnClick();
    void DeInit_BtnClick();
    void SlaveID_EDExit();
    void Interface_RGBClick();
    // True while Init_BtnClick or DeInit_BtnClick runs.
    bool busy() const { return busy_; }
    // A close of the program asked for while opening: the opening gives way first.
    void requestProgramClose();
    // A long read or write of a page or window runs off the user-interface thread: the connection
    // is busy meanwhile as while it opens, so a close of the communication or of the program
    // makes its transactions end at once and waits for it. False when the connection is busy
    // already.
    bool beginOperation();
    // The operation has ended; a close asked for meanwhile follows from the event loop, once the
    // handler that ran the operation has returned.
    void endOperation();
    // A page of the window became active; the cyclic thread watches the drive or idles, and the
    // block-table thread stops unless its page is shown. True when a cyclic thread exists.
    bool pageShown(bool blockTablePage, bool monitoringPage);

    // The bus part of closing the program, before and after the window saves its settings: the
    // threads are stopped, the drive's start bit goes off with one last exchange, then the
    // threads end.
    void beginClose();
    void finishClose();

    // ProfibusHost
    StatusSink* statusBar() override { return &status_; }
    std::shared_ptr<CyclicThreadLink> cyclicThread() override { return session_.cyclicThread; }
    CriticalSection* busLock() override { return session_.busLock(); }
    int telegramSelection() const override;
    QString slaveAddressText() const override;
    void showParameterError(const PPO2& answer) override;
    PPO2& lastReceivedTelegram() override { return session_.link.receivedRecord(); }
    DialogService& dialogs() override { return dialogs_; }
    bool mainWindowVisible() const override { return view_.windowShown(); }
    // While the settling rounds run the drive still exchanges: they end with the start bit off.
    bool closeRequested() const override {
        return pendingClose_ != PendingClose::None && !settling_;
    }
    std::optional<std::int16_t> currentControlWord() override {
        return session_.link.controlWord();
    }

    // TTimerThread::Host
    DriveLink& driveLink() override { return session_.link; }
    void ShowCyclicValues() override;
    void DrainTraceQueues() override;

private:
    void openConnection();
    void closeConnection();
    void runPendingClose();
    // True when a close was asked for while opening: the opening ends here and leaves the rest
    // to that close.
    bool givesWay();
    // Steps shared by both ways of opening: a fresh thread and facade. False when the facade
    // cannot be built for the address typed (the user was told).
    bool startAttempt(int family, bool automatic);
    void raiseSearchBaudRate();
    void reportMissingAddress();
    void reportInterfaceError(int code);
    void openAutomatically();
    // Opens the interface and finds the drive on the bus; 0 found, 2 no slave, 3 the interface
    // failed, 4 another slave, -1 a close came meanwhile.
    int detectDrive();
    // automatic: the selected control-word command is applied in every settling round.
    void establishConnection(int address, bool automatic);
    // The settling rounds of establishing, off the user-interface thread; a close stops them
    // and takes the start bit away.
    void settle(bool automatic);
    // Worker: the command chosen on the Position tab now goes to the drive; returns it.
    int applyChosenCommand();
    // A close was asked for while the settling rounds run.
    bool settlingStopped() const { return pendingClose_ != PendingClose::None; }
    void endFacade();
    void setStatusText(const QString& text);

    QWidget& form_;
    ConnectionStrip& strip_;
    MainMenu& menu_;
    ControlStates& states_;
    StatusSink& status_;
    ProgressIndicator& progress_;
    DialogService& dialogs_;
    ConnectionView& view_;
    BusSession session_;
    DpErrorNames dpErrorNames_;
    DroppingTraceSink droppingTrace_;
    TraceSink* trace_ = &droppingTrace_;
    // While Init_BtnClick or DeInit_BtnClick runs, a close only records itself here; the opening
    // then gives way.
    enum class PendingClose { None, Connection, Program };
    bool busy_ = false;
    // The slave of the facade answered its opening: the close's last exchange can reach it.
    bool slaveOpened_ = false;
    // True while the settling rounds run: a close takes the start bit away at once.
    std::atomic<bool> settling_ = false;
    std::atomic<PendingClose> pendingClose_ = PendingClose::None;
};
