#include "TMain_Frm.h"

#include "BlockTableTab.h"
#include "BusOperationRunner.h"
#include "ConnectionStrip.h"
#include "ControlStates.h"
#include "ControlValueStore.h"
#include "ControllerGains.h"
#include "CyclicValuesDisplay.h"
#include "DialogService.h"
#include "DocumentWiring.h"
#include "EnduranceTab.h"
#include "FormHelpers.h"
#include "LanguageSwitch.h"
#include "LeaveHandler.h"
#include "MainMenu.h"
#include "MotorParameterTab.h"
#include "OffUiThread.h"
#include "ParameterTab.h"
#include "ParameterTabHost.h"
#include "PositionControl.h"
#include "PositionTab.h"
#include "ProgressIndicator.h"
#include "StartupProgress.h"
#include "StoredSettings.h"
#include "TMyDocument.h"
#include "TRadioGroup.h"
#include "TVersionInformation.h"
#include "Texts.h"
#include "UiDispatcher.h"
#include "UiEvents.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kFirstShowPauseMs = 200;

} // namespace

TMain_Frm::TMain_Frm(TMyDocument& document, DialogService& dialogs, WindowTexts& texts,
                     StartupProgress* progress, MainWindowCompanions& companions)
    : RetranslatingWindow<QMainWindow>(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint |
                                                    Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                    Qt::WindowMinimizeButtonHint |
                                                    Qt::WindowCloseButtonHint),
      document_(document), dialogs_(dialogs), texts_(texts), progress_(progress),
      companions_(companions) {
    // 1. The form and its controls, with the connection (the block-table thread waits for its
    // first job; no cyclic thread and no facade yet); the motor-parameter table starts with empty
    // stems.
    buildForm();
    // 2. Document defaults; the window's wiring becomes its view and shows it once.
    document_.SetDefaults();
    wiring_ =
        std::make_unique<DocumentWiring>(document_, *TabSheet1, *TabSheet2, connection_->session());
    // 4.
    motorParameters_.fill();
    positionControl_->connectControls();
    controllerGains_->connectControls();
    connectParameterTab();
    connect(menu->Beenden1, &QAction::triggered, this, &QWidget::close);
    connect(strip->RadioGroup1, &TRadioGroup::itemClicked, this, &TMain_Frm::RadioGroup1Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TMain_Frm::PageControl1Change);
    connect(TabSheet2->Pass_Btn, &QPushButton::clicked, TabSheet5,
            &MotorParameterTab::Pass_BtnClick);
    connect(TabSheet5, &MotorParameterTab::accessGranted, this, [this] {
        if (PageControl1->count() <= kTabCount - 1) {
            PageControl1->addTab(TabSheet5, MainText("Motorparameter"));
        }
    });
    // 5. Until a connection is open only the connection strip works.
    controlStates_->applyNotConnected();
    // 6.-7.
    reportProgress("Loading Registry Data...");
    {
        const StoredSettings settings;
        reportProgress("Read Registry-Values (Settings)...");
        reportProgress("Set Language...");
        Texts::setLanguage(static_cast<std::uint8_t>(settings.language().value_or(1)));
    }
    // 8.-11.
    language_->applyStoredLanguage();
    // 12.
    RadioGroup1Click();
    TabSheet1->BlockAus_CB->setCurrentIndex(0);
    // 13.
    const TVersionInformation version(QCoreApplication::applicationFilePath());
    setWindowTitle(version.text(TVersionInformation::ProductName) + QLatin1Char(' ') +
                   version.text(TVersionInformation::FileVersion));
    // 14. The motor-parameter tab stays out until access is granted.
    reportProgress("Read Default-Values from Registry...");
    PageControl1->removeTab(PageControl1->indexOf(TabSheet5));

    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

TMain_Frm::~TMain_Frm() {
    // The threads end before the parts they call back.
    TabSheet4->endTests();
    wiring_.reset();
    connection_.reset();
}

void TMain_Frm::buildForm() {
    setObjectName(QStringLiteral("Main_Frm"));
    menu = new MainMenu(*menuBar());
    strip = new ConnectionStrip;
    PageControl1 = NamedControl<QTabWidget>(nullptr, "PageControl1");
    // A click on a tab label takes the focus first, so the field it leaves sees the user leave.
    PageControl1->tabBar()->setFocusPolicy(Qt::StrongFocus);
    StatusBar1 = QMainWindow::statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    status_.bar = StatusBar1;
    busyProgress_ = new ProgressIndicator(*StatusBar1);
    controlStates_ = std::make_unique<ControlStates>(*this, *strip, *PageControl1, *menu);
    ConnectionView& view = *this;
    connection_ = std::make_unique<DriveConnection>(*this, *strip, *menu, *controlStates_, status_,
                                                    *busyProgress_, dialogs_, view);
    BusSession& session = connection_->session();
    busOperations_ = std::make_unique<BusOperationRunner>(*connection_, *busyProgress_, *this,
                                                          std::vector<QWidget*>{strip->DeInit_Btn});
    TabSheet1 = NamedControl<PositionTab>(PageControl1, "TabSheet1");
    parameterHost_ = std::make_unique<ParameterTabHost>(document_, session, *strip, *TabSheet1,
                                                        *controlStates_, *busOperations_);
    TabSheet2 = NamedControl<ParameterTab>(PageControl1, "TabSheet2", session.link, dialogs_,
                                           status_, *parameterHost_);
    TabSheet3 = NamedControl<BlockTableTab>(
        PageControl1, "TabSheet3",
        BlockTableTab::Context{session.link, dialogs_,
                               [this] { return connection_->session().blockTableThread.get(); },
                               [this] { return document_.PositionUnit(); },
                               [this] { return document_.TimeUnit(); }});
    TabSheet4 = NamedControl<EnduranceTab>(
        PageControl1, "TabSheet4",
        EnduranceTab::Context{session.link, dialogs_,
                              [this] {
                                  return connection_->session().externalSetPointMode &&
                                         connection_->telegramSelection() == 1;
                              },
                              [this] { return connection_->telegramSelection() == 1; }, *TabSheet2,
                              TabSheet3->cells()});
    TabSheet5 = NamedControl<MotorParameterTab>(PageControl1, "TabSheet5", session.link, dialogs_,
                                                session.accessFlag, *busOperations_);
    for (QWidget* page :
         std::initializer_list<QWidget*>{TabSheet1, TabSheet2, TabSheet3, TabSheet4, TabSheet5}) {
        PageControl1->addTab(page, QString());
    }
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(strip);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    controlValues_ = std::make_unique<ControlValueStore>(*strip, *TabSheet1, *TabSheet2);
    cyclicDisplay_ = new CyclicValuesDisplay(*TabSheet1, *TabSheet2, *StatusBar1, this);
    positionControl_ = new PositionControl(session, session.link, busSteps_, document_, dialogs_,
                                           *TabSheet1, *strip->RadioGroup1, this);
    positionControl_->setParameterTabControls(TabSheet2->Sollpos2_ED, TabSheet2->Lageist_ED);
    controllerGains_ = new ControllerGains(session, session.link, busSteps_, document_, dialogs_,
                                           *TabSheet1, this);
    language_ = std::make_unique<LanguageSwitch>(
        *this, *strip, *menu, *TabSheet1, *TabSheet2, *controlValues_, dialogs_, texts_,
        LanguageSwitch::WindowSteps{[this] {
                                        retranslate();
                                        forgetCyclicStatusText();
                                    },
                                    [this] { RadioGroup1Click(); },
                                    [this] { wiring_->refresh(); }});
    retranslate();
}

void TMain_Frm::reportProgress(const char* text) {
    if (progress_) {
        progress_->showProgress(QString::fromLatin1(text));
    }
}

void TMain_Frm::retranslate() {
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), MainText("Position"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet2), MainText("Parameter"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet3), MainText("Fahrdatensätze"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet4), MainText("Dauertest"));
    const int motorPage = PageControl1->indexOf(TabSheet5);
    if (motorPage >= 0) {
        PageControl1->setTabText(motorPage, MainText("Motorparameter"));
    }
    strip->retranslate();
    TabSheet1->retranslate();
    TabSheet2->retranslate();
    menu->retranslate();
}

void TMain_Frm::forgetCyclicStatusText() {
    // The monitoring's last status text and the values not yet shown were written in the
    // language before the switch; its next reads bring the text in the new one.
    if (TTimerThread* thread = connection_->session().cyclicThread.get()) {
        thread->setQuietStatusText(QString());
    }
    cyclicDisplay_->discardPending();
}

void TMain_Frm::showEvent(QShowEvent* event) {
    visible_ = true;
    QMainWindow::showEvent(event);
    if (!firstShowDone_) {
        firstShowDone_ = true;
        FirstShow();
    }
}

void TMain_Frm::hideEvent(QHideEvent* event) {
    visible_ = false;
    QMainWindow::hideEvent(event);
}

void TMain_Frm::FirstShow() {
    const StoredSettings settings;
    if (const std::optional<int> password = settings.password()) {
        connection_->session().accessFlag = *password;
        if (PageControl1->count() <= kTabCount - 1) {
            PageControl1->addTab(TabSheet5, MainText("Motorparameter"));
        }
    }
    reportProgress("Read Registry-Values (Settings)...");
    if (!settings.baudRate() && companions_.settingsGateEndsProgram()) {
        programEndRequested_ = true;
        return;
    }
    companions_.showTraceWindow(settings.traceWindow().value_or(0) != 0);
    if (const std::optional<QString> address = settings.slaveAddress()) {
        strip->SlaveID_ED->setText(*address);
    }
    // The stored choices take effect as the user's clicks on them would.
    strip->Interface_RGB->setItemIndex(settings.interfaceIndex().value_or(-1));
    if (const std::optional<QString> device = settings.serialDevice()) {
        strip->SerialDevice_CB->setCurrentText(*device);
    }
    connection_->Interface_RGBClick();
    strip->RadioGroup1->setItemIndex(settings.telegramIndex().value_or(1));
    RadioGroup1Click();
    // The speed set-point lives in the document, whose views would otherwise overwrite the edit
    // with the document's value at the next refresh.
    const QString speed = settings.speed().value_or(QStringLiteral("0"));
    TabSheet1->Sollgesch_ED->setText(speed);
    document_.SetSpeedSetPoint(speed);
    TabSheet1->maxSollstrom_ED->setText(settings.current().value_or(QStringLiteral("0")));
    const QString start = settings.scaleStart().value_or(QStringLiteral("-3000"));
    TabSheet1->anfang_ED->setText(start);
    int value = 0;
    if (ReadInteger(start, value)) {
        document_.SetScaleStart(value);
    }
    // With "softing " the box cannot be ticked, whatever was stored.
    if (strip->Auto_CB->isEnabled()) {
        strip->Auto_CB->setChecked(settings.autoInit().value_or(0) != 0);
        controlStates_->applyAutoInit(strip->Auto_CB->isChecked());
    }
    const QString end = settings.scaleEnd().value_or(QStringLiteral("3000"));
    TabSheet1->ziel_ED->setText(end);
    if (ReadInteger(end, value)) {
        document_.SetScaleEnd(value);
    }
    if (progress_) {
        SleepMilliseconds(kFirstShowPauseMs);
        progress_->finish();
        progress_ = nullptr;
    }
}

void TMain_Frm::closeEvent(QCloseEvent* event) {
    if (UiDispatcher::handOverRunning()) {
        // A worker (the cyclic thread showing its values) waits for the operation under way on
        // this thread, and the close waits for that worker: it comes once the operation returned.
        event->ignore();
        if (!closeDeferred_) {
            closeDeferred_ = true;
            UiDispatcher::afterHandOvers([this] {
                closeDeferred_ = false;
                close();
            });
        }
        return;
    }
    if (connection_->busy()) {
        // The opening or closing under way still uses the thread and the facade: it gives way
        // first (its transactions now end at once), then closes the window.
        connection_->requestProgramClose();
        event->ignore();
        return;
    }
    if (!closed_) {
        closed_ = true;
        closeRequest();
        emit closed();
    }
    event->accept();
}

void TMain_Frm::closeRequest() {
    // 1.-3. The threads stop and the drive's start bit goes off with one last exchange. The
    // endurance tests and a run on the drive end first, so that none of their exchanges comes
    // after that one.
    setCursor(Qt::WaitCursor);
    busSteps_.close();
    TabSheet4->endTests();
    companions_.endDriveRuns();
    connection_->beginClose();
    // 4.
    companions_.closeTraceWindow();
    hide();
    // 5. The program ends even when the settings cannot be written.
    try {
        writeSettings();
    } catch (...) {
    }
    // 6.
    connection_->finishClose();
    unsetCursor();
}

void TMain_Frm::writeSettings() {
    StoredSettings settings;
    settings.setAutoInit(strip->Auto_CB->isChecked());
    settings.setInterfaceIndex(strip->Interface_RGB->itemIndex());
    settings.setTelegramIndex(strip->RadioGroup1->itemIndex());
    settings.setLanguage(Texts::language());
    settings.setSlaveAddress(strip->SlaveID_ED->text());
    settings.setScaleStart(TabSheet1->anfang_ED->text());
    settings.setScaleEnd(TabSheet1->ziel_ED->text());
    settings.setSpeed(TabSheet1->Sollgesch_ED->text());
    settings.setCurrent(TabSheet1->maxSollstrom_ED->text());
    if (!settings.flush()) {
        dialogs_.messageBox(tr("Die Einstellungen konnten nicht gespeichert werden.") +
                                QLatin1Char('\n') + settings.errorString(),
                            QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
    }
}

void TMain_Frm::mousePressEvent(QMouseEvent* event) {
    // Clicks on controls, disabled ones included, and on the tab labels come here too; only the
    // window's own surface (the margins and the strip's background) reminds of the connection.
    const QWidget* hit = childAt(event->position().toPoint());
    const bool onSurface = !hit || hit == centralWidget() || hit == strip;
    if (onSurface && strip->Init_Btn->isEnabled()) {
        dialogs_.messageBox(Texts::text(QStringLiteral("InitFirst")), QString(),
                            MessageIcon::Exclamation, MessageButtons::Ok);
    }
    QMainWindow::mousePressEvent(event);
}

void TMain_Frm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        document_.Notify();
    }
    QMainWindow::keyPressEvent(event);
}

void TMain_Frm::RadioGroup1Click() {
    const int index = strip->RadioGroup1->itemIndex();
    TabSheet1->applyTelegramLayout(index != 0);
    if (TTimerThread* cyclic = connection_->session().cyclicThread.get()) {
        cyclic->setTelegramType(index);
    }
}

void TMain_Frm::PageControl1Change(int index) {
    const QWidget* page = PageControl1->widget(index);
    const bool monitoring = page == TabSheet1 || page == TabSheet4;
    if (connection_->pageShown(page == TabSheet3, monitoring) && page == TabSheet2) {
        TabSheet2->UpdateSpeedProposals();
    }
}

void TMain_Frm::connectParameterTab() {
    ParameterTab& p = *TabSheet2;
    const std::pair<QLineEdit*, void (ParameterTab::*)()> leaves[] = {
        {p.Weg_p_Um_ED, &ParameterTab::Weg_p_Um_EDExit},
        {p.Getriebeunters_ED, &ParameterTab::Getriebeunters_EDExit},
        {p.Edit7, &ParameterTab::Edit7Exit},
        {p.Edit8, &ParameterTab::Edit8Exit},
        {p.Edit9, &ParameterTab::Edit9Exit},
        {p.Lageist_ED, &ParameterTab::Lageist_EDExit},
        {p.Edit14, &ParameterTab::Edit14Exit},
    };
    for (const auto& [edit, handler] : leaves) {
        LeaveHandler::attach(*edit, [&p, handler] { (p.*handler)(); });
    }
    // The target and the software limits of the tab share the Position tab's handlers.
    PositionControl* control = positionControl_;
    LeaveHandler::attach(*p.Sollpos2_ED,
                         [control, &p] { control->Sollpos_EDExit(*p.Sollpos2_ED); });
    LeaveHandler::attach(*p.anfangEnd_ED,
                         [control, &p] { control->anfangEnd_EDExit(p.anfangEnd_ED->text()); });
    LeaveHandler::attach(*p.EndeEnd_ED,
                         [control, &p] { control->EndeEnd_EDExit(p.EndeEnd_ED->text()); });
}

void TMain_Frm::StatusBarText::setStatusText(const QString& text) {
    bar->showMessage(text);
}

void TMain_Frm::refreshFromDocument() {
    wiring_->refresh();
}

bool TMain_Frm::monitoringPageShown() const {
    const QWidget* page = PageControl1->currentWidget();
    return page == TabSheet1 || page == TabSheet5;
}

BusOperations& TMain_Frm::busOperations() {
    return *busOperations_;
}

int TMain_Frm::uploadSetupParameters() {
    return TabSheet2->ReadSetupParameters(RunOffUiThread);
}

void TMain_Frm::lockUploadedFields() {
    TabSheet2->lockUploadedFields();
}

int TMain_Frm::slaveTelegram() const {
    return TabSheet2->Telegramm_CB->currentIndex();
}

void TMain_Frm::setSlaveTelegram(int index) {
    TabSheet2->Telegramm_CB->setCurrentIndex(index);
}

int TMain_Frm::controlWordCommand() const {
    return TabSheet1->STW_CB->currentIndex();
}

void TMain_Frm::showControlWordCommand(int command) {
    positionControl_->showCommand(command);
}

void TMain_Frm::presentCyclicValues(CyclicValuesDisplay::Snapshot snapshot) {
    snapshot.positionUnit = TabSheet2->Einheit_CB->currentText();
    cyclicDisplay_->present(std::move(snapshot));
}

void TMain_Frm::discardCyclicValues() {
    cyclicDisplay_->discardPending();
}

void TMain_Frm::showParameterError(const PPO2& answer) {
    TabSheet2->showParameterError(answer);
}
