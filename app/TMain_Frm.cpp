#include "TMain_Frm.h"

#include "BlockTableTab.h"
#include "ConnectionStrip.h"
#include "ControlStates.h"
#include "ControlValueStore.h"
#include "ControlWord.h"
#include "ControllerGains.h"
#include "CriticalSection.h"
#include "CyclicValuesDisplay.h"
#include "DialogService.h"
#include "DriveParameters.h"
#include "EnduranceTab.h"
#include "ExecutableFolder.h"
#include "FormHelpers.h"
#include "LeaveHandler.h"
#include "MainMenu.h"
#include "MotorParameterTab.h"
#include "NumberHelpers.h"
#include "ParameterTab.h"
#include "PkwErrorTexts.h"
#include "PositionBar.h"
#include "PositionControl.h"
#include "PositionTab.h"
#include "SetFormControlsEnabled.h"
#include "StartupProgress.h"
#include "StoredSettings.h"
#include "TEinst_Frm.h"
#include "THelp_Frm.h"
#include "TInfo_Frm.h"
#include "TMyDocument.h"
#include "TRadioGroup.h"
#include "TVersionInformation.h"
#include "Texts.h"
#include "UiEvents.h"
#include "WindowTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

constexpr int kFirstShowPauseMs = 200;

QPixmap FlagGlyph(const char* file) {
    const QString path = ExecutableFolder() + QLatin1Char('/') + QString::fromLatin1(file);
    QPixmap glyph;
    if (!glyph.load(path)) {
        throw std::runtime_error("Cannot open file \"" + path.toStdString() +
                                 "\". No such file or directory");
    }
    return glyph;
}

// A number as the program prints its computed captions (no exponent for whole numbers).
QString NumberText(double value) {
    return QString::number(value, 'g', 15);
}

double FieldValue(const QLineEdit& edit) {
    return edit.text().trimmed().toDouble();
}

} // namespace

TMain_Frm::TMain_Frm(TMyDocument& document, DialogService& dialogs, WindowTexts& texts,
                     StartupProgress* progress, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      document_(document), dialogs_(dialogs), texts_(texts), progress_(progress) {
    // 1. The form and its controls; the motor-parameter table starts with empty stems.
    buildForm();
    // 2. Document defaults; the window becomes its view and shows it once.
    document_.SetDefaults();
    document_.Attach(*this);
    // 3. The block-table thread waits for its first job; no cyclic thread and no facade yet.
    session_.blockTableThread = std::make_unique<TRefTabThread>();
    session_.accessFlag = 0;
    // 4.
    motorParameters_.fill();
    connectHandlers();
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
    // 8.-11. The stored contents survive the translation of the form.
    SaveControlValues();
    applyLanguage(Texts::language());
    setAxisCaptions();
    RestoreControlValues();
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
    // Without a close request (the program ended at the first-start gate, or a test drops the
    // window) the threads still end before the objects they use.
    session_.blockTableThread.reset();
    session_.endCyclicThread();
    session_.link.replaceFacade(nullptr);
}

void TMain_Frm::buildForm() {
    setObjectName(QStringLiteral("Main_Frm"));
    menu = new MainMenu(*menuBar());
    strip = new ConnectionStrip;
    PageControl1 = NamedControl<QTabWidget>(nullptr, "PageControl1");
    // A click on a tab label takes the focus first, so the field it leaves sees the user leave.
    PageControl1->tabBar()->setFocusPolicy(Qt::StrongFocus);
    TabSheet1 = NamedControl<PositionTab>(PageControl1, "TabSheet1");
    TabSheet2 = NamedControl<ParameterTab>(PageControl1, "TabSheet2", *this, *this, *this);
    TabSheet3 = NamedControl<BlockTableTab>(PageControl1, "TabSheet3");
    TabSheet4 = NamedControl<EnduranceTab>(PageControl1, "TabSheet4");
    TabSheet5 = NamedControl<MotorParameterTab>(PageControl1, "TabSheet5", session_.link, dialogs_,
                                                session_.accessFlag);
    for (QWidget* page :
         std::initializer_list<QWidget*>{TabSheet1, TabSheet2, TabSheet3, TabSheet4, TabSheet5}) {
        PageControl1->addTab(page, QString());
    }
    StatusBar1 = QMainWindow::statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(strip);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    controlStates_ = std::make_unique<ControlStates>(*this, *strip, *PageControl1, *menu);
    controlValues_ = std::make_unique<ControlValueStore>(*strip, *TabSheet1, *TabSheet2);
    cyclicDisplay_ = new CyclicValuesDisplay(*TabSheet1, *TabSheet2, *StatusBar1, this);
    positionControl_ = new PositionControl(session_, session_.link, document_, dialogs_, *TabSheet1,
                                           *strip->RadioGroup1, this);
    positionControl_->setParameterTabControls(TabSheet2->Sollpos2_ED, TabSheet2->Lageist_ED);
    controllerGains_ =
        new ControllerGains(session_, session_.link, document_, dialogs_, *TabSheet1, this);
    helpWindow_ = new THelp_Frm(dialogs_, THelp_Frm::DefaultHelpFolder(), this);
    retranslate();
}

void TMain_Frm::connectHandlers() {
    // Enter moves on to the next control (and so through the edits' leave handlers).
    connect(strip->Init_Btn, &QPushButton::clicked, this, &TMain_Frm::Init_BtnClick);
    connect(menu->Init1, &QAction::triggered, this, &TMain_Frm::Init_BtnClick);
    connect(strip->DeInit_Btn, &QToolButton::clicked, this, &TMain_Frm::DeInit_BtnClick);
    connect(menu->Kommunikationschliessen1, &QAction::triggered, this, &TMain_Frm::DeInit_BtnClick);
    connect(menu->Beenden1, &QAction::triggered, this, &QWidget::close);
    connect(strip->Auto_CB, &QCheckBox::clicked, this,
            [this](bool checked) { controlStates_->applyAutoInit(checked); });
    connect(strip->Interface_RGB, &TRadioGroup::itemClicked, this, &TMain_Frm::Interface_RGBClick);
    connect(strip->RadioGroup1, &TRadioGroup::itemClicked, this, &TMain_Frm::RadioGroup1Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TMain_Frm::PageControl1Change);
    connect(TabSheet2->Pass_Btn, &QPushButton::clicked, TabSheet5,
            &MotorParameterTab::Pass_BtnClick);
    connect(TabSheet5, &MotorParameterTab::accessGranted, this, [this] {
        if (PageControl1->count() <= kTabCount - 1) {
            PageControl1->addTab(TabSheet5, MainText("Motorparameter"));
        }
    });
    LeaveHandler::attach(*strip->SlaveID_ED, [this] { SlaveID_EDExit(); });
    connectPositionTab();
    connectParameterTab();
    connect(menu->Optionen1, &QAction::triggered, this, [this] {
        if (settingsWindow_) {
            settingsWindow_->exec();
        }
    });
    connect(menu->Info1, &QAction::triggered, this, [this] {
        if (aboutWindow_) {
            aboutWindow_->exec();
        }
    });
    connect(menu->Trace1, &QAction::triggered, this, [this] {
        if (traceWindow_) {
            traceWindow_->show();
        }
    });
    connect(strip->Lan_Btn, &QToolButton::clicked, this, &TMain_Frm::Lan_BtnClick);
    connect(menu->English1, &QAction::triggered, this, &TMain_Frm::English1Click);
    connect(menu->Deutsch1, &QAction::triggered, this, &TMain_Frm::Deutsch1Click);
    connect(menu->TrelvikHilfe1, &QAction::triggered, this, &TMain_Frm::TrelvikHilfe1Click);
    connect(TabSheet2->Regler_Btn, &QPushButton::clicked, this, [this] {
        if (controllerWindow_) {
            controllerWindow_->show();
            controllerWindow_->raise();
        }
    });
}

void TMain_Frm::connectPositionTab() {
    PositionTab& t = *TabSheet1;
    PositionControl* control = positionControl_;
    connect(t.STW_CB, &QComboBox::activated, control, &PositionControl::STW_CBChange);
    connect(t.BlockAus_CB, &QComboBox::activated, control, &PositionControl::BlockAus_CBChange);
    for (QLineEdit* target : {t.Sollpos_ED, t.Sollpos3_ED}) {
        LeaveHandler::attach(*target, [control, target] { control->Sollpos_EDExit(*target); });
    }
    LeaveHandler::attach(*t.Sollgesch_ED, [control] { control->Sollgesch_EDExit(); });
    LeaveHandler::attach(*t.maxSollstrom_ED, [control] { control->maxSollstrom_EDExit(); });
    LeaveHandler::attach(*t.anfang_ED, [control] { control->anfang_EDExit(); });
    LeaveHandler::attach(*t.ziel_ED, [control] { control->ziel_EDExit(); });
    connect(t.Bar, &PositionBar::markReleased, control, &PositionControl::markReleased);
    // The buttons' captions are the other way round: "+" is TipMinus_Btn.
    connect(t.TipMinus_Btn, &QPushButton::pressed, control,
            [control] { control->jog(control_word::kJogPositive, true); });
    connect(t.TipMinus_Btn, &QPushButton::released, control,
            [control] { control->jog(control_word::kJogPositive, false); });
    connect(t.TipPlus_Btn, &QPushButton::pressed, control,
            [control] { control->jog(control_word::kJogNegative, true); });
    connect(t.TipPlus_Btn, &QPushButton::released, control,
            [control] { control->jog(control_word::kJogNegative, false); });
    connect(t.Quittieren_Btn, &QPushButton::clicked, control,
            &PositionControl::Quittieren_BtnClick);
    controllerGains_->connectControls();
}

void TMain_Frm::setCompanions(TEinst_Frm* settings, TInfo_Frm* about, QWidget* traceWindow,
                              QWidget* controllerWindow) {
    settingsWindow_ = settings;
    aboutWindow_ = about;
    traceWindow_ = traceWindow;
    controllerWindow_ = controllerWindow;
}

void TMain_Frm::setTraceSink(TraceSink* sink) {
    trace_ = sink ? sink : &droppingTrace_;
}

void TMain_Frm::reportProgress(const char* text) {
    if (progress_) {
        progress_->showProgress(QString::fromLatin1(text));
    }
}

void TMain_Frm::applyLanguage(std::uint8_t language) {
    // The glyph comes first: without it the language stays as it was.
    if (language == 1) {
        strip->Lan_Btn->setIcon(FlagGlyph("GB.bmp"));
        Texts::setLanguage(language);
        showLanguageItems();
        texts_.select(QStringLiteral("de_CH"));
    } else if (language == 0) {
        strip->Lan_Btn->setIcon(FlagGlyph("DE.bmp"));
        Texts::setLanguage(language);
        showLanguageItems();
        texts_.select(QStringLiteral("en_US"));
    }
    // Any other value leaves the design texts, and every looked-up text gives its fallback.
    retranslate();
}

void TMain_Frm::showLanguageItems() {
    menu->English1->setChecked(Texts::language() == 0);
    menu->Deutsch1->setChecked(Texts::language() == 1);
}

void TMain_Frm::setAxisCaptions() {
    setGearCaptions();
    setActualValueCaptions();
}

void TMain_Frm::setGearCaptions() {
    ParameterTab& p = *TabSheet2;
    p.Label11->setText(Texts::text(QStringLiteral("Label11")) +
                       NumberText(FieldValue(*p.Getriebeunters_ED) * 0.0001));
    p.Label9->setText(NumberText(FieldValue(*p.Weg_p_Um_ED) * 0.0001) + QStringLiteral("mm/") +
                      Texts::text(QStringLiteral("Label9")));
}

void TMain_Frm::setActualValueCaptions() {
    ParameterTab& p = *TabSheet2;
    PositionTab& t = *TabSheet1;
    const QString unit = p.Einheit_CB->currentText();
    const QString position =
        Texts::text(QStringLiteral("Istpos_Lab")) + QStringLiteral(" 0") + unit;
    t.Mompos_Lab->setText(position);
    t.Istpos_Lab->setText(position);
    t.Istgesch_Lab->setText(Texts::text(QStringLiteral("Istgesch_Lab")) + QLatin1Char(' ') + unit +
                            QLatin1Char('/') + p.Gesch_CB->currentText());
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

void TMain_Frm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QMainWindow::changeEvent(event);
}

void TMain_Frm::SaveControlValues() {
    controlValues_->SaveControlValues();
}

void TMain_Frm::RestoreControlValues() {
    controlValues_->RestoreControlValues();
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
        session_.accessFlag = *password;
        if (PageControl1->count() <= kTabCount - 1) {
            PageControl1->addTab(TabSheet5, MainText("Motorparameter"));
        }
    }
    reportProgress("Read Registry-Values (Settings)...");
    if (!settings.baudRate() && settingsWindow_) {
        settingsWindow_->exec();
        if (settingsWindow_->programEndRequested()) {
            programEndRequested_ = true;
            return;
        }
    }
    if (traceWindow_) {
        traceWindow_->setVisible(settings.traceWindow().value_or(0) != 0);
    }
    if (const std::optional<QString> address = settings.slaveAddress()) {
        strip->SlaveID_ED->setText(*address);
    }
    // The stored choices take effect as the user's clicks on them would.
    strip->Interface_RGB->setItemIndex(settings.interfaceIndex().value_or(-1));
    Interface_RGBClick();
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
    if (openingConnection_) {
        // The opening under way still uses the thread and the facade: it gives way first (its
        // transactions now end at once), then Init_BtnClick closes the window.
        pendingClose_ = PendingClose::Program;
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
    TTimerThread* cyclic = session_.cyclicThread.get();
    TRefTabThread* blockTable = session_.blockTableThread.get();
    // 1.
    if (cyclic) {
        cyclic->setMode(TTimerThread::kIdleMode);
    }
    blockTable->setStopFlag(1);
    // 2. The drive's start bit goes off with one last exchange.
    setCursor(Qt::WaitCursor);
    {
        const CriticalSectionLock lock = session_.link.hold();
        session_.link.setControlWordBits(control_word::kEnableOperation, false);
        session_.link.read(drive_parameter::kActualPosition, 0, true);
    }
    // 3.
    blockTable->resume();
    blockTable->setStopFlag(1);
    blockTable->terminate();
    blockTable->setDoneFlag(1);
    if (cyclic) {
        cyclic->resume();
        cyclic->terminate();
    }
    // 4.
    if (traceWindow_) {
        traceWindow_->close();
    }
    hide();
    // 5. The program ends even when the settings cannot be written.
    try {
        writeSettings();
    } catch (...) {
    }
    // 6.
    blockTable->waitFor();
    session_.blockTableThread.reset();
    if (cyclic) {
        cyclic->waitFor();
        session_.cyclicThread.reset();
        cyclicDisplay_->discardPending();
    }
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
    settings.flush();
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

void TMain_Frm::DocumentChanged(TDocument& document) {
    auto* doc = dynamic_cast<TMyDocument*>(&document);
    if (!doc) {
        return;
    }
    PositionTab& t = *TabSheet1;
    ParameterTab& p = *TabSheet2;
    PositionBar& bar = *t.Bar;
    int value = 0;
    // 1.
    if (ReadInteger(t.maxSollstrom_ED->text(), value)) {
        doc->SetCurrentLimit(value);
    }
    // 2.
    const std::int32_t gains[] = {doc->PosP(), doc->SpeedP(), doc->PosI(), doc->SpeedI()};
    QSlider* gainBars[] = {t.P_pos_TB, t.P_gesch_TB, t.I_pos_TB, t.I_gesch_TB};
    QLineEdit* gainEdits[] = {t.P_pos_ED, t.P_gesch_ED, t.I_pos_ED, t.I_gesch_ED};
    for (int i = 0; i < 4; ++i) {
        gainBars[i]->setValue(gains[i]);
        gainEdits[i]->setText(QString::number(gains[i]));
    }
    // 3.
    const QString unit = doc->PositionUnit();
    const QString timeUnit = doc->TimeUnit();
    // Only items the lists hold are selected; an unknown unit leaves the list without selection.
    p.Einheit_CB->setCurrentIndex(p.Einheit_CB->findText(unit));
    p.Gesch_CB->setCurrentIndex(p.Gesch_CB->findText(timeUnit));
    // 4.
    if (ReadInteger(t.anfang_ED->text(), value)) {
        doc->SetScaleStart(value);
    }
    if (ReadInteger(t.ziel_ED->text(), value)) {
        doc->SetScaleEnd(value);
    }
    const std::int32_t start = doc->ScaleStart();
    const std::int32_t end = doc->ScaleEnd();
    // 5.
    if (end != start) {
        bar.EndStart_Img->move(TTimerThread::MarkerLeft(doc->LowerLimit(), start, end),
                               bar.EndStart_Img->y());
        bar.EndEnd_Img->move(TTimerThread::MarkerLeft(doc->UpperLimit(), start, end),
                             bar.EndEnd_Img->y());
    }
    // 6.
    p.anfangEnd_ED->setText(QString::number(doc->LowerLimit()));
    p.EndeEnd_ED->setText(QString::number(doc->UpperLimit()));
    // 7. The target mark measures from the start edit's value.
    if (end != start && ReadInteger(t.anfang_ED->text(), value)) {
        const qint64 left = (static_cast<qint64>(doc->TargetPosition()) - value) * 327 /
                                (static_cast<qint64>(end) - start) +
                            PositionBar::kLeftEnd;
        bar.Sollpos_Img->move(static_cast<int>(left), bar.Sollpos_Img->y());
    }
    // 8.
    const QString target = QString::number(doc->TargetPosition());
    for (QLineEdit* edit : {t.Sollpos_ED, p.Sollpos2_ED, t.Sollpos3_ED}) {
        edit->setText(target);
    }
    t.Sollgesch_ED->setText(doc->SpeedSetPoint());
    p.Edit14->setText(doc->SpeedSetPoint());
    p.Edit7->setText(QString::number(doc->ReferenceSpeed()));
    // 9.
    int percent = 0;
    const bool percentValid = ReadInteger(doc->SpeedSetPoint(), percent);
    session_.link.setTargetPosition(doc->TargetPosition());
    session_.link.setSpeedSetPoint(static_cast<std::int32_t>(std::trunc(percent * 0.01 * 16384)));
    session_.link.setCurrentLimit(doc->CurrentLimit());
    // 10.
    const QString speed =
        QStringLiteral("% = ") +
        (percentValid ? NumberText(RoundToDecimals(doc->ReferenceSpeed() * percent * 0.01, 0))
                      : QString()) +
        unit + QLatin1Char('/') + timeUnit;
    t.SollGesch_Lab->setText(speed);
    p.SollGesch2_Lab->setText(speed);
    // 11.
    const bool limitsShown = doc->LowerLimit() != 0 || doc->UpperLimit() != 0;
    bar.EndStart_Img->setVisible(limitsShown);
    bar.EndEnd_Img->setVisible(limitsShown);
    // 12.
    p.Sollpospar_ED->setText(p.Sollpos2_ED->text() + unit);
    p.Lageist_Lab->setText(p.Lageist_ED->text() + unit);
    t.Sollpos3_Lab->setText(unit);
    p.Einheit1_Lab->setText(unit + QLatin1Char('/') + timeUnit);
    p.Einheit2_Lab->setText(unit + QLatin1Char('/') + timeUnit);
    // 13.
    if (session_.cyclicThread) {
        session_.cyclicThread->setScale(start, end);
        session_.cyclicThread->setActualPosition(0);
    }
}

int TMain_Frm::telegramSelection() const {
    return strip->RadioGroup1->itemIndex();
}

QString TMain_Frm::slaveAddressText() const {
    return strip->SlaveID_ED->text();
}

void TMain_Frm::setStatusText(const QString& text) {
    StatusBar1->showMessage(text);
}

void TMain_Frm::showParameterError(const PPO2& answer) {
    PPO2 copy;
    {
        CriticalSectionLock lock(session_.busLock());
        copy = answer;
    }
    ParameterTab& p = *TabSheet2;
    const auto colour = [](QLabel* label, const QColor& c) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, c);
        label->setPalette(palette);
    };
    const int identifier = (static_cast<std::uint16_t>(copy.PKE) >> 12) & 0xF;
    if (identifier != 7) {
        p.Label59->setText(QString());
        colour(p.Label47, QColor(0, 128, 0));
        p.Label47->setText(!Texts::english() ? QStringLiteral("kein Fehler!")
                                             : QStringLiteral("no Error!"));
        for (QLabel* label : {p.Label3, p.Label57, p.Label43}) {
            label->setText(QStringLiteral(" - "));
        }
        return;
    }
    const int errorNumber = static_cast<std::uint16_t>(copy.PWE2);
    {
        CriticalSectionLock lock(session_.busLock());
        session_.lastRefusal = BusSession::ParameterRefusal{copy.PKE & 0x0FFF, errorNumber};
    }
    colour(p.Label47, QColor(255, 0, 0));
    p.Label47->setText(Texts::text(QStringLiteral("Fehler")));
    colour(p.Label59, QColor(255, 0, 0));
    p.Label59->setText(Texts::text(QStringLiteral("Parameterfehler")));
    p.Label3->setText(QString::number(copy.PKE & 0x0FFF));
    if (const std::optional<QString> description = PkwErrorText(errorNumber, !Texts::english())) {
        p.Label43->setText(QString::number(errorNumber));
        p.Label57->setText(*description);
    }
}

void TMain_Frm::ShowCyclicValues() {
    TTimerThread* thread = session_.cyclicThread.get();
    if (!thread) {
        return;
    }
    CyclicValuesDisplay::Snapshot snapshot;
    snapshot.values = thread->values();
    snapshot.actualPosition = thread->actualPosition();
    snapshot.statusBarText = thread->statusBarText();
    snapshot.positionUnit = TabSheet2->Einheit_CB->currentText();
    cyclicDisplay_->present(std::move(snapshot));
    thread->setTelegramType(strip->RadioGroup1->itemIndex());
    DrainTraceQueues();
    ProcessPendingEvents();
}

void TMain_Frm::DrainTraceQueues() {
    TTimerThread* thread = session_.cyclicThread.get();
    if (!thread) {
        return;
    }
    TraceQueues& queues = thread->traceQueues();
    while (!queues.empty()) {
        if (const std::optional<PPO2> sent = queues.takeSent()) {
            trace_->TraceSent(*sent, 1);
        }
        ProcessPendingEvents();
        if (const std::optional<PPO2> received = queues.takeReceived()) {
            trace_->TraceReceived(*received, 1);
        }
        ProcessPendingEvents();
    }
}

void TMain_Frm::RadioGroup1Click() {
    const int index = strip->RadioGroup1->itemIndex();
    TabSheet1->applyTelegramLayout(index != 0);
    if (session_.cyclicThread) {
        session_.cyclicThread->setTelegramType(index);
    }
}

void TMain_Frm::Interface_RGBClick() {
    // The automatic way exists for the ifak family only.
    if (strip->Interface_RGB->itemIndex() == 1) {
        strip->Auto_CB->setChecked(false);
        strip->Auto_CB->setEnabled(false);
        controlStates_->applyAutoInit(false);
    } else {
        strip->Auto_CB->setEnabled(true);
    }
}

void TMain_Frm::PageControl1Change(int index) {
    QWidget* page = PageControl1->widget(index);
    if (session_.blockTableThread && page != TabSheet3) {
        session_.blockTableThread->suspend();
        session_.blockTableThread->setStopFlag(1);
    }
    if (!session_.cyclicThread) {
        return;
    }
    const bool monitoring = page == TabSheet1 || page == TabSheet4;
    session_.cyclicThread->setMode(monitoring ? TTimerThread::kMonitoringMode
                                              : TTimerThread::kIdleMode);
    if (page == TabSheet2) {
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

SharedSetupValues TMain_Frm::sharedSetupValues() const {
    SharedSetupValues values;
    values.targetPosition = document_.TargetPosition();
    values.lowerLimit = document_.LowerLimit();
    values.upperLimit = document_.UpperLimit();
    values.referenceSpeed = document_.ReferenceSpeed();
    values.positionP = document_.PosP();
    values.positionI = document_.PosI();
    values.speedP = document_.SpeedP();
    values.speedI = document_.SpeedI();
    values.speedSetPoint = document_.SpeedSetPoint();
    values.positionUnit = document_.PositionUnit();
    values.timeUnit = document_.TimeUnit();
    return values;
}

void TMain_Frm::setSharedSetupValues(const SharedSetupValues& values) {
    document_.SetTargetPosition(values.targetPosition);
    document_.SetLowerLimit(values.lowerLimit);
    document_.SetUpperLimit(values.upperLimit);
    document_.SetReferenceSpeed(values.referenceSpeed);
    document_.SetPosP(values.positionP);
    document_.SetPosI(values.positionI);
    document_.SetSpeedP(values.speedP);
    document_.SetSpeedI(values.speedI);
    document_.SetSpeedSetPoint(values.speedSetPoint);
    document_.SetPositionUnit(values.positionUnit);
    document_.SetTimeUnit(values.timeUnit);
}

void TMain_Frm::setExternalSetPointMode(bool on) {
    session_.externalSetPointMode = on;
    PositionTab& t = *TabSheet1;
    for (QWidget* control :
         std::initializer_list<QWidget*>{t.maxSollstrom_ED, t.Label45, t.Label55}) {
        control->setVisible(on);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{t.BlockAus_CB, t.Label22}) {
        control->setVisible(!on);
    }
}

void TMain_Frm::setupParametersRead() {
    PageControl1->setCurrentWidget(TabSheet2);
    SetFormControlsEnabled(*this, true, Qt::ArrowCursor);
    controlStates_->applyConnected();
}
