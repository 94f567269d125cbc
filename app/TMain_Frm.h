#pragma once

#include "BusStepQueue.h"
#include "DriveConnection.h"
#include "LanguageSwitch.h"
#include "MainWindowCompanions.h"
#include "MotorParameterTable.h"
#include "RetranslatingWindow.h"
#include "StatusSink.h"

#include <QMainWindow>

#include <atomic>
#include <memory>

class BlockTableTab;
class BusOperationRunner;
class BusOperations;
class ControllerGains;
class ConnectionStrip;
class ControlStates;
class ControlValueStore;
class CyclicValuesDisplay;
class DialogService;
class DocumentWiring;
class EnduranceTab;
class MainMenu;
class MotorParameterTab;
class ParameterTab;
class ParameterTabHost;
class PositionControl;
class PositionTab;
class ProgressIndicator;
class QStatusBar;
class QTabWidget;
class StartupProgress;
class TMyDocument;
class WindowTexts;

// The program's main window: the connection strip, the five tabs, the status bar and the menu,
// and the parts that work on them: the drive connection, the document wiring, the Position tab's
// handlers and the Parameter tab's host.
class TMain_Frm : public RetranslatingWindow<QMainWindow>, private ConnectionView {
    Q_OBJECT

public:
    static constexpr int kTabCount = 5;

    // Throws when the flag glyph of the stored language is missing. progress may be null (no
    // splash window).
    TMain_Frm(TMyDocument& document, DialogService& dialogs, WindowTexts& texts,
              StartupProgress* progress, MainWindowCompanions& companions);
    ~TMain_Frm() override;

    // True when the user ended the program at the first-start gate.
    bool programEndRequested() const { return programEndRequested_; }

    void Init_BtnClick() { connection_->Init_BtnClick(); }
    void DeInit_BtnClick() { connection_->DeInit_BtnClick(); }
    void Lan_BtnClick() { language_->Lan_BtnClick(); }

    // The trace window gives it its sink (setTraceSink).
    DriveConnection& connection() { return *connection_; }
    BusOperations& busOperations();
    BusSession& session() { return connection_->session(); }
    ParameterTabHost& parameterHost() { return *parameterHost_; }
    const MotorParameterTable& motorParameters() const { return motorParameters_; }
    CyclicValuesDisplay& cyclicDisplay() { return *cyclicDisplay_; }

    ConnectionStrip* strip;
    QTabWidget* PageControl1;
    PositionTab* TabSheet1;
    ParameterTab* TabSheet2;
    BlockTableTab* TabSheet3;
    EnduranceTab* TabSheet4;
    MotorParameterTab* TabSheet5;
    QStatusBar* StatusBar1;
    MainMenu* menu;

signals:
    // The close request has run; the program ends with its main window.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void retranslate() override;

private:
    // The one-panel status bar as the place where bus operations report.
    class StatusBarText : public StatusSink {
    public:
        QStatusBar* bar = nullptr;
        void setStatusText(const QString& text) override;
    };

    void buildForm();
    void connectParameterTab();
    void FirstShow();
    void closeRequest();
    void writeSettings();
    void RadioGroup1Click();
    void forgetCyclicStatusText();
    void PageControl1Change(int index);
    void reportProgress(const char* text);

    // ConnectionView
    bool windowShown() const override { return visible_.load(); }
    void closeWindow() override { close(); }
    void refreshFromDocument() override;
    bool monitoringPageShown() const override;
    int uploadSetupParameters() override;
    void lockUploadedFields() override;
    int slaveTelegram() const override;
    void setSlaveTelegram(int index) override;
    void masterTelegramChosen() override { RadioGroup1Click(); }
    int controlWordCommand() const override;
    void showControlWordCommand(int command) override;
    void presentCyclicValues(CyclicValuesDisplay::Snapshot snapshot) override;
    void discardCyclicValues() override;
    void showParameterError(const PPO2& answer) override;

    TMyDocument& document_;
    DialogService& dialogs_;
    WindowTexts& texts_;
    StartupProgress* progress_;
    MainWindowCompanions& companions_;
    StatusBarText status_;
    ProgressIndicator* busyProgress_ = nullptr;
    std::unique_ptr<BusOperationRunner> busOperations_;
    MotorParameterTable motorParameters_;
    std::unique_ptr<ControlStates> controlStates_;
    std::unique_ptr<DriveConnection> connection_;
    std::unique_ptr<ParameterTabHost> parameterHost_;
    std::unique_ptr<ControlValueStore> controlValues_;
    std::unique_ptr<DocumentWiring> wiring_;
    std::unique_ptr<LanguageSwitch> language_;
    CyclicValuesDisplay* cyclicDisplay_ = nullptr;
    BusStepQueue busSteps_;
    PositionControl* positionControl_ = nullptr;
    ControllerGains* controllerGains_ = nullptr;
    std::atomic<bool> visible_ = false;
    bool firstShowDone_ = false;
    bool programEndRequested_ = false;
    bool closed_ = false;
    bool closeDeferred_ = false;
};
