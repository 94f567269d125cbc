#pragma once

#include "BusSession.h"
#include "DpErrorNames.h"
#include "MotorParameterTable.h"
#include "ProfibusHost.h"
#include "SetupParameterHost.h"
#include "StatusSink.h"
#include "TTimerThread.h"
#include "TView.h"
#include "TraceSink.h"

#include <QMainWindow>

#include <atomic>
#include <memory>

class BlockTableTab;
class ControllerGains;
class ConnectionStrip;
class ControlStates;
class ControlValueStore;
class CyclicValuesDisplay;
class DialogService;
class EnduranceTab;
class MainMenu;
class MotorParameterTab;
class ParameterTab;
class PositionControl;
class PositionTab;
class QStatusBar;
class QTabWidget;
class StartupProgress;
class TEinst_Frm;
class THelp_Frm;
class TInfo_Frm;
class TMyDocument;
class WindowTexts;

// The program's main window and the composition root of its parts: the connection strip, the
// five tabs, the status bar and the menu. It owns the bus objects (through BusSession), is the
// document's main view, the facade's host and the cyclic thread's host.
class TMain_Frm : public QMainWindow,
                  public TView,
                  public ProfibusHost,
                  public StatusSink,
                  public TTimerThread::Host,
                  public SetupParameterHost {
    Q_OBJECT

public:
    static constexpr int kTabCount = 5;

    // Throws when the flag glyph of the stored language is missing. progress may be null (no
    // splash window).
    TMain_Frm(TMyDocument& document, DialogService& dialogs, WindowTexts& texts,
              StartupProgress* progress, QWidget* parent = nullptr);
    ~TMain_Frm() override;

    // The windows the main window opens; they are created after it.
    void setCompanions(TEinst_Frm* settings, TInfo_Frm* about, QWidget* traceWindow,
                       QWidget* controllerWindow);
    void setTraceSink(TraceSink* sink);
    // True when the user ended the program at the first-start gate.
    bool programEndRequested() const { return programEndRequested_; }

    void SaveControlValues();
    void RestoreControlValues();
    void Init_BtnClick();
    void DeInit_BtnClick();
    void SlaveID_EDExit();
    // Switches the window texts between German and English with the connection, the edit
    // contents and the list selections kept. A stored language other than 0 and 1 switches
    // nothing.
    void Lan_BtnClick();
    // The menu items act only when the other language is the checked one.
    void English1Click();
    void Deutsch1Click();
    // Opens the help page of the UI language in the program's help viewer.
    void TrelvikHilfe1Click();

    // TView
    void DocumentChanged(TDocument& document) override;

    // ProfibusHost
    StatusSink* statusBar() override { return this; }
    std::shared_ptr<CyclicThreadLink> cyclicThread() override { return session_.cyclicThread; }
    CriticalSection* busLock() override { return session_.busLock(); }
    int telegramSelection() const override;
    QString slaveAddressText() const override;
    void showParameterError(const PPO2& answer) override;
    PPO2& lastReceivedTelegram() override { return session_.link.receivedRecord(); }
    DialogService& dialogs() override { return dialogs_; }
    bool mainWindowVisible() const override { return visible_.load(); }
    bool closeRequested() const override { return pendingClose_ != PendingClose::None; }

    // StatusSink
    void setStatusText(const QString& text) override;

    // TTimerThread::Host
    DriveLink& driveLink() override { return session_.link; }
    void ShowCyclicValues() override;
    void DrainTraceQueues() override;

    // SetupParameterHost
    SharedSetupValues sharedSetupValues() const override;
    void setSharedSetupValues(const SharedSetupValues& values) override;
    void setExternalSetPointMode(bool on) override;
    QString lastOpenedFileName() const override { return openDialogFileName; }
    void setupParametersRead() override;

    BusSession& session() { return session_; }
    const MotorParameterTable& motorParameters() const { return motorParameters_; }
    const DpErrorNames& dpErrorNames() const { return dpErrorNames_; }
    CyclicValuesDisplay& cyclicDisplay() { return *cyclicDisplay_; }
    PositionControl& positionControl() { return *positionControl_; }
    THelp_Frm& helpWindow() { return *helpWindow_; }

    ConnectionStrip* strip;
    QTabWidget* PageControl1;
    PositionTab* TabSheet1;
    ParameterTab* TabSheet2;
    BlockTableTab* TabSheet3;
    EnduranceTab* TabSheet4;
    MotorParameterTab* TabSheet5;
    QStatusBar* StatusBar1;
    MainMenu* menu;
    // The last file chosen in the window's open dialog, shared by its file functions.
    QString openDialogFileName;

signals:
    // The close request has run; the program ends with its main window.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    void connectHandlers();
    void connectPositionTab();
    void connectParameterTab();
    // Flag glyph, menu check, UI language and catalogue of language 0 or 1, then the window's
    // texts; throws when the glyph is missing, before anything changed.
    void applyLanguage(std::uint8_t language);
    void setAxisCaptions();
    void setGearCaptions();
    void setActualValueCaptions();
    // Checks the language menu item of the UI language (neither for other values).
    void showLanguageItems();
    void retranslate();
    void FirstShow();
    void closeRequest();
    void writeSettings();
    void RadioGroup1Click();
    void Interface_RGBClick();
    void PageControl1Change(int index);
    void reportProgress(const char* text);
    void openConnection();
    // A close asked for while the connection was being opened runs once the opening has given
    // way.
    void runPendingClose();
    // Steps shared by both ways of opening: a fresh thread and facade. False when the facade
    // cannot be built for the address typed (the user was told).
    bool startAttempt(int family, bool automatic);
    void raiseSearchBaudRate();
    void reportMissingAddress();
    void reportInterfaceError(int code);
    void openAutomatically();
    // Opens the interface and finds the drive on the bus; 0 found, 2 no slave, 3 the interface
    // failed, 4 another slave.
    int detectDrive();
    // automatic: the selected control-word command is applied in every settling round.
    void establishConnection(int address, bool automatic);
    void endFacade();

    TMyDocument& document_;
    DialogService& dialogs_;
    WindowTexts& texts_;
    StartupProgress* progress_;
    BusSession session_;
    MotorParameterTable motorParameters_;
    DpErrorNames dpErrorNames_;
    std::unique_ptr<ControlStates> controlStates_;
    std::unique_ptr<ControlValueStore> controlValues_;
    CyclicValuesDisplay* cyclicDisplay_ = nullptr;
    PositionControl* positionControl_ = nullptr;
    ControllerGains* controllerGains_ = nullptr;
    THelp_Frm* helpWindow_ = nullptr;
    DroppingTraceSink droppingTrace_;
    TraceSink* trace_ = &droppingTrace_;
    TEinst_Frm* settingsWindow_ = nullptr;
    TInfo_Frm* aboutWindow_ = nullptr;
    QWidget* traceWindow_ = nullptr;
    QWidget* controllerWindow_ = nullptr;
    std::atomic<bool> visible_ = false;
    bool firstShowDone_ = false;
    bool programEndRequested_ = false;
    bool closed_ = false;
    // While Init_BtnClick runs, a close only records itself here; the opening then gives way.
    enum class PendingClose { None, Connection, Program };
    bool openingConnection_ = false;
    std::atomic<PendingClose> pendingClose_ = PendingClose::None;
};
