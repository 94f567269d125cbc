/*
 * Runs a motor simulation from the program's other tabs, draws its traces on six charts whose time
 * axes move together, and can replay the simulated blocks on a connected drive with the drive's
 * readings drawn over them. A click on Sim. Start reads the controller texts, the motor grid and
 * the block rows through sources_, converts them with units_, checks the memory budget, then runs
 * sim_ on a worker thread while a local event loop keeps painting. The finished trace_ feeds the
 * charts. The rows, start block and time of that run are kept for a drive run. A drive run is a
 * DriveRun object polled by driveTimer_, with driveState_ going from Writing to Moving and back to
 * Idle. running_ and DriveRunning() keep a simulation and a drive run from overlapping.
 */
#include "TShowSim_Frm.h"

#include "AtomicFile.h"
#include "DialogService.h"
#include "DriveLink.h"
#include "FormHelpers.h"
#include "MotorPresets.h"
#include "SimulationCsvWriter.h"
#include "StatusWordBits.h"
#include "Texts.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <new>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

// Translation context for Tr, so every string of this window is looked up under one name.
const char* const kContext = "TShowSim_Frm";

// The drive's reference speed: 16384 in the actual-speed word is this speed.
// A run on the drive may take this much longer than the simulated time before it is stopped.
constexpr std::chrono::milliseconds kDriveTimeoutMargin{5000};
// Interval of driveTimer_ while a drive run is active; each tick collects the samples gathered
// since the previous one.
constexpr int kDrivePollMs = 50;
// connectionWatch_ runs for the window's whole life, so the run-on-drive button follows a
// connection that comes or goes without any other event in this window.
constexpr int kConnectionWatchMs = 250;
// What one recorded sample takes while the window holds a run: the trace's time and eleven
// values, the charts' copy of each value with its time, and the two copies on the way there.
constexpr std::int64_t kBytesPerRecordedSample =
    (1 + kSimulationSeriesCount) * 8 + kSimulationSeriesCount * 16 + 2 * 8;
// Used only by TooLongText to turn the budget into a longest allowed time. If
// kSimulationSeriesCount is 11, a sample takes 12*8 + 11*16 + 16 = 288 bytes, and an
// 8,000,000,000-byte budget allows 8e9 / (288*1800) ≈ 15432 s.
constexpr std::int64_t kRecordedSamplesPerSecond = 1800;
// The drive's traces: orange, drawn over the simulated ones.
const QColor kDriveColour(255, 140, 0);
// The charts that get the drive's traces, and which of its values each shows.
constexpr std::array<SimulationChart, 3> kDriveCharts = {
    SimulationChart::Position, SimulationChart::Speed, SimulationChart::Current};

// QCoreApplication::translate returns the source text when no translation is loaded, so the German
// strings below are also the fallback.
QString Tr(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

// Passes whether the interface is not English, so the message's own Text picks the wording that
// matches the user interface.
QString InUiLanguage(const SimulationMessage& message) {
    return QString::fromStdString(message.Text(!Texts::english()));
}

// Half of the computer's memory: a run that needs more would push the live connection and
// everything else out.
std::int64_t DefaultMemoryBudget() {
    // sysconf gives -1 when the value is unknown; then the budget is unlimited and TooLongText
    // never refuses a run.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // The product is formed in 64 bits. For example, 4,194,304 pages of 4096 bytes give a budget
    // of 8,589,934,592 bytes.
    return pages > 0 && pageSize > 0 ? std::int64_t{pages} * pageSize / 2 : INT64_MAX;
}

// One row of the motor-data grid. name is both the Texts key shown in column 0 and the label in
// error messages. get and set move a MotorData field to and from the grid, widening float fields
// to double and narrowing them back.
struct GridRow {
    const char* name;
    const char* unit;
    double (*get)(const MotorData&);
    void (*set)(MotorData&, double);
};

// The motor-data grid, rows 1 to 13.
const GridRow kGridRows[] = {
    {"mr", "Nm", [](const MotorData& m) { return double{m.mr}; },
     [](MotorData& m, double v) { m.mr = static_cast<float>(v); }},
    {"kMdyn", "Nm/(U/min)", [](const MotorData& m) { return double{m.kMdyn}; },
     [](MotorData& m, double v) { m.kMdyn = static_cast<float>(v); }},
    {"JM", "kgm^2", [](const MotorData& m) { return m.JM; },
     [](MotorData& m, double v) { m.JM = v; }},
    {"JL", "kgm^2", [](const MotorData& m) { return m.JL; },
     [](MotorData& m, double v) { m.JL = v; }},
    {"ML", "Nm", [](const MotorData& m) { return m.ML; }, [](MotorData& m, double v) { m.ML = v; }},
    {"Ri", "Ohm", [](const MotorData& m) { return double{m.Ri}; },
     [](MotorData& m, double v) { m.Ri = static_cast<float>(v); }},
    {"Li", "H", [](const MotorData& m) { return double{m.Li}; },
     [](MotorData& m, double v) { m.Li = static_cast<float>(v); }},
    {"km", "Nm/A", [](const MotorData& m) { return double{m.km}; },
     [](MotorData& m, double v) { m.km = static_cast<float>(v); }},
    {"kn", "U/min/V", [](const MotorData& m) { return double{m.kn}; },
     [](MotorData& m, double v) { m.kn = static_cast<float>(v); }},
    {"kiq", "", [](const MotorData& m) { return double{m.kiq}; },
     [](MotorData& m, double v) { m.kiq = static_cast<float>(v); }},
    {"Ra", "Ohm", [](const MotorData& m) { return double{m.Ra}; },
     [](MotorData& m, double v) { m.Ra = static_cast<float>(v); }},
    {"Cext", "uF", [](const MotorData& m) { return m.Cext; },
     [](MotorData& m, double v) { m.Cext = v; }},
    {"Vs", "V", [](const MotorData& m) { return double{m.Vs}; },
     [](MotorData& m, double v) { m.Vs = static_cast<float>(v); }},
};

// German source strings translated by retranslate, in SimulationChart order, so index i matches
// charts[i].
const char* const kChartTitles[kSimulationChartCount] = {
    "Position", "Geschwindigkeit", "Beschleunigung", "Vsi", "Strom iq", "u_q_ref"};
// Object names for the six charts, in the same order as the titles.
const char* const kChartNames[kSimulationChartCount] = {
    "Position_Ch", "Geschwindigkeit_Ch", "Beschleunigung_Ch", "Vsi_Ch", "Strom_Ch", "u_q_ref_Ch"};

// The range is set before the value because QSpinBox clamps the value to its current range, which
// starts out as 0 to 99.
QSpinBox* MakeSpin(const char* name, int minimum, int maximum, int value) {
    auto* spin = new QSpinBox;
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// Tries the user's locale first, so "1,5" is accepted under a German locale, then the C locale, so
// a point-decimal number is accepted too. Text that neither locale reads, including an empty cell,
// gives nullopt.
std::optional<double> ParseCellNumber(const QString& text) {
    bool ok = false;
    double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) {
        value = QLocale::c().toDouble(text.trimmed(), &ok);
    }
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

// units_ is given ReadDriveParameter as its reader, so converting blocks and start values fetches
// the unit parameters over the link only when units_ needs them.
TShowSim_Frm::TShowSim_Frm(DriveLink& link, DialogService& dialogs, SimulationSources sources,
                           QWidget* parent)
    : RetranslatingWindow<QWidget>(parent, Qt::Window), link_(link), dialogs_(dialogs),
      sources_(std::move(sources)), memoryBudget_(DefaultMemoryBudget()) {
    setObjectName(QStringLiteral("ShowSim_Frm"));
    resize(800, 617);
    units_.SetReader([this](int parameter) { return ReadDriveParameter(parameter); });

    Charts_Pnl = new QWidget(this);
    BuildCharts();

    Label5 = new QLabel;
    Motor_CB = new QComboBox;
    Motor_CB->setObjectName(QStringLiteral("Motor_CB"));
    for (const std::string_view name : kMotorPresetNames) {
        Motor_CB->addItem(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
    }
    // No preset is selected at first. Motor_CBChange ignores index -1, and SimStart_BtnClick
    // refuses with "MotAuswahl" until the user picks a motor.
    Motor_CB->setCurrentIndex(-1);
    // activated fires only on a user's choice, not on setCurrentIndex, so a preset is loaded only
    // when the user picks one.
    connect(Motor_CB, &QComboBox::activated, this, [this] { Motor_CBChange(); });

    // Row 0 holds the headings and rows 1 to 13 the kGridRows entries; the columns are name, unit
    // and value.
    MotLastDef_SG = new QTableWidget(14, 3);
    MotLastDef_SG->setObjectName(QStringLiteral("MotLastDef_SG"));
    MotLastDef_SG->horizontalHeader()->hide();
    MotLastDef_SG->verticalHeader()->hide();
    MotLastDef_SG->verticalHeader()->setDefaultSectionSize(15);
    for (int row = 0; row < 14; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem;
            // Only the values below the heading row can be edited.
            if (row == 0 || column != 2) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
            MotLastDef_SG->setItem(row, column, item);
        }
    }

    Label1 = new QLabel;
    RefStart_SED = MakeSpin("RefStart_SED", 1, 20, 1);
    Label2 = new QLabel;
    // The start values may use the full int range; a value that leaves the drive's range after
    // unit conversion is caught later by OutOfRangeText.
    StartPos_SED = MakeSpin("StartPos_SED", INT_MIN, INT_MAX, 0);
    Label3 = new QLabel;
    StartGesch_SED = MakeSpin("StartGesch_SED", INT_MIN, INT_MAX, 0);
    Label4 = new QLabel;
    // The upper limit works out to 2147483647 / 2000 - 1 = 1073740 s; the window opens with 4 s.
    SimTime_SED = MakeSpin("SimTime_SED", 0, INT_MAX / 2000 - 1, 4);
    SimStart_Btn = new QPushButton;
    SimStart_Btn->setObjectName(QStringLiteral("SimStart_Btn"));
    connect(SimStart_Btn, &QPushButton::clicked, this, [this] { SimStart_BtnClick(); });
    Erk_Lab = new QLabel;
    Erk_Lab->setObjectName(QStringLiteral("Erk_Lab"));
    Cursor_Lab = new QLabel;
    Cursor_Lab->setObjectName(QStringLiteral("Cursor_Lab"));
    Fortschritt_PB = new QProgressBar;
    Fortschritt_PB->setObjectName(QStringLiteral("Fortschritt_PB"));
    // The bar counts in thousandths, so RunModel and PollDriveRun scale their counts to 0..1000.
    Fortschritt_PB->setRange(0, 1000);
    Fortschritt_PB->setValue(0);
    ExportPng_Btn = new QPushButton;
    ExportPng_Btn->setObjectName(QStringLiteral("ExportPng_Btn"));
    connect(ExportPng_Btn, &QPushButton::clicked, this, [this] { ExportPng_BtnClick(); });
    ExportCsv_Btn = new QPushButton;
    ExportCsv_Btn->setObjectName(QStringLiteral("ExportCsv_Btn"));
    connect(ExportCsv_Btn, &QPushButton::clicked, this, [this] { ExportCsv_BtnClick(); });
    RunOnDrive_Btn = new QPushButton;
    RunOnDrive_Btn->setObjectName(QStringLiteral("RunOnDrive_Btn"));
    connect(RunOnDrive_Btn, &QPushButton::clicked, this, [this] { RunOnDrive_BtnClick(); });
    connect(&driveTimer_, &QTimer::timeout, this, [this] { PollDriveRun(); });
    connect(&connectionWatch_, &QTimer::timeout, this, [this] { UpdateRunOnDrive(); });
    // Started here and never stopped, unlike driveTimer_, which runs only during a drive run.
    connectionWatch_.start(kConnectionWatchMs);

    auto* inputs = new QGridLayout;
    inputs->addWidget(Label5, 0, 0);
    inputs->addWidget(Motor_CB, 0, 1);
    inputs->addWidget(Label1, 1, 0);
    inputs->addWidget(RefStart_SED, 1, 1);
    inputs->addWidget(Label2, 2, 0);
    inputs->addWidget(StartPos_SED, 2, 1);
    inputs->addWidget(Label3, 3, 0);
    inputs->addWidget(StartGesch_SED, 3, 1);
    inputs->addWidget(Label4, 4, 0);
    inputs->addWidget(SimTime_SED, 4, 1);
    inputs->addWidget(SimStart_Btn, 5, 0, 1, 2);
    inputs->addWidget(Fortschritt_PB, 6, 0, 1, 2);
    auto* outputs = new QVBoxLayout;
    outputs->addWidget(Erk_Lab);
    outputs->addWidget(Cursor_Lab);
    outputs->addWidget(ExportPng_Btn);
    outputs->addWidget(ExportCsv_Btn);
    outputs->addWidget(RunOnDrive_Btn);
    outputs->addStretch();
    auto* controls = new QHBoxLayout;
    controls->addWidget(MotLastDef_SG, 1);
    controls->addLayout(inputs);
    controls->addLayout(outputs);
    auto* layout = new QVBoxLayout(this);
    // The charts take three shares of the height and the controls one.
    layout->addWidget(Charts_Pnl, 3);
    layout->addLayout(controls, 1);

    // Fills every text before the first show. SetControlsEnabled also leaves both export buttons
    // disabled, because trace_ is still empty.
    retranslate();
    SetControlsEnabled(true);
    UpdateRunOnDrive();
}

TShowSim_Frm::~TShowSim_Frm() = default;

// Each chart gets a title row inserted above its plot area; retranslate relies on that text
// element sitting at (0, 0).
void TShowSim_Frm::BuildCharts() {
    auto* grid = new QGridLayout(Charts_Pnl);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kSimulationChartCount; ++i) {
        auto* chart = new QCustomPlot;
        chart->setObjectName(QLatin1String(kChartNames[i]));
        chart->setMinimumSize(400, 169);
        chart->plotLayout()->insertRow(0);
        chart->plotLayout()->addElement(0, 0, new QCPTextElement(chart, QString()));
        chart->xAxis->setLabel(QStringLiteral("[s]"));
        chart->legend->setVisible(false);
        chart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
        chart->setNoAntialiasingOnDrag(true);
        // Charts 0 to 2 fill the first column and 3 to 5 the second; for example, i = 4 goes to
        // row 1, column 1.
        grid->addWidget(chart, i % 3, i / 3);
        charts[i] = chart;
    }
    // The named pointers follow SimulationChart order, which kChartTitles and kChartNames share.
    Position_Ch = charts[0];
    Geschwindigkeit_Ch = charts[1];
    Beschleunigung_Ch = charts[2];
    Vsi_Ch = charts[3];
    Strom_Ch = charts[4];
    u_q_ref_Ch = charts[5];
    // The Vsi chart keeps this fixed range; ResetZoom restores it instead of rescaling.
    Vsi_Ch->yAxis->setRange(20, 30);

    // Graphs are created in kSimulationSeries order. FillCharts walks the same order with a
    // per-chart counter, so series s always lands on the graph made for it here.
    for (const SimulationSeries& series : kSimulationSeries) {
        QCustomPlot* chart = charts[static_cast<int>(series.chart)];
        QCPGraph* graph = chart->addGraph();
        graph->setPen(QPen(QColor(QRgb(series.colour))));
        graph->setName(
            QString::fromLatin1(series.name.data(), static_cast<int>(series.name.size())));
        // The legend names only the drive's traces.
        graph->removeFromLegend();
    }
    // Drive graphs are added after all simulated ones, so they are drawn on top. driveGraphs[i]
    // belongs to kDriveCharts[i] and to the i-th of position, speed and current in
    // AddDriveSamples.
    for (std::size_t i = 0; i < kDriveCharts.size(); ++i) {
        QCustomPlot* chart = charts[static_cast<int>(kDriveCharts[i])];
        driveGraphs[i] = chart->addGraph();
        driveGraphs[i]->setPen(QPen(kDriveColour, 2));
        // The legend stays hidden until drive samples arrive, since the simulated graphs were
        // removed from it.
        chart->legend->setVisible(false);
    }

    for (QCustomPlot* chart : charts) {
        // The time axes of all six charts move together.
        connect(chart->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
                [this](const QCPRange& range) {
                    for (QCustomPlot* other : charts) {
                        // The comparison ends the echo. Setting another chart's range fires its
                        // own rangeChanged, which then finds every range equal and does nothing.
                        if (other->xAxis->range() != range) {
                            other->xAxis->setRange(range);
                            // A queued replot folds the many range changes of one drag into one
                            // repaint per chart.
                            other->replot(QCustomPlot::rpQueuedReplot);
                        }
                    }
                });
        // A double-click restores the full time span of the run and of the drive trace.
        connect(chart, &QCustomPlot::mouseDoubleClick, this, [this] { ResetZoom(); });
        connect(chart, &QCustomPlot::mouseMove, this, [this, chart](QMouseEvent* event) {
            // The readout uses the hovered chart's own axes. The axis label gives the unit name,
            // and before the first run, when the label is empty, it falls back to "y".
            const double t = chart->xAxis->pixelToCoord(event->position().x());
            const double y = chart->yAxis->pixelToCoord(event->position().y());
            Cursor_Lab->setText(QStringLiteral("t = %1 s    %2 = %3")
                                    .arg(QLocale().toString(t, 'f', 4),
                                         chart->yAxis->label().isEmpty() ? QStringLiteral("y")
                                                                         : chart->yAxis->label(),
                                         QLocale().toString(y, 'g', 6)));
        });
    }
}

// Also refreshes the run-on-drive button, whose text depends on both language and drive state.
void TShowSim_Frm::retranslate() {
    setWindowTitle(Tr("Simulation"));
    for (int i = 0; i < kSimulationChartCount; ++i) {
        // The cast relies on BuildCharts having put a QCPTextElement at (0, 0) of every chart.
        static_cast<QCPTextElement*>(charts[i]->plotLayout()->element(0, 0))
            ->setText(Tr(kChartTitles[i]));
    }
    Label5->setText(Tr("Motor:"));
    Label1->setText(Tr("Anfangszeile (Ref. Tab):"));
    Label2->setText(Tr("Startposition:"));
    Label3->setText(Tr("Startgeschwindigkeit:"));
    Label4->setText(Tr("Simulationszeit [s]:"));
    SimStart_Btn->setText(Tr("Sim. Start"));
    ExportPng_Btn->setText(Tr("Diagramme als PNG..."));
    ExportCsv_Btn->setText(Tr("Messreihen als CSV..."));
    // The drive graphs are the only graphs left in the legends, so this name is what the legends
    // show.
    for (QCPGraph* graph : driveGraphs) {
        graph->setName(Tr("Antrieb"));
    }
    for (QCustomPlot* chart : charts) {
        chart->replot(QCustomPlot::rpQueuedReplot);
    }
    // The grid uses the program's Texts dictionary, not Tr, for its headings and row names.
    MotLastDef_SG->item(0, 0)->setText(Texts::text("Parameter"));
    MotLastDef_SG->item(0, 1)->setText(Texts::text("Einheit"));
    MotLastDef_SG->item(0, 2)->setText(Texts::text("Wert"));
    // Grid row r shows kGridRows[r - 1], because row 0 holds the headings.
    for (int row = 1; row <= 13; ++row) {
        MotLastDef_SG->item(row, 0)->setText(Texts::text(kGridRows[row - 1].name));
        MotLastDef_SG->item(row, 1)->setText(QString::fromLatin1(kGridRows[row - 1].unit));
    }
    Erk_Lab->setText(Tr("rot: Vorgabe Generator\nblau: Istwert Regler\ngrün: Sollwert Regler"));
    UpdateRunOnDrive();
}

// Every show goes through FormShow, so language changes made while the window was hidden appear on
// the next show.
void TShowSim_Frm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

// Controls are re-enabled only when no simulation is running. Sim. Start stays disabled while a
// drive run is active.
void TShowSim_Frm::FormShow() {
    retranslate();
    if (!running_) {
        SetControlsEnabled(true);
        SimStart_Btn->setEnabled(!DriveRunning());
        UpdateRunOnDrive();
    }
    MotLastDef_SG->setColumnWidth(0, 140);
    MotLastDef_SG->setColumnWidth(1, 60);
    MotLastDef_SG->setColumnWidth(2, 100);
    // Names and units whole, in either language: "Trägheitsmoment Motor JM" and
    // "Trägheitsmoment Last JL" differ only at their end.
    QStringList names = Texts::textInEachLanguage(QStringLiteral("Parameter"));
    QStringList units = Texts::textInEachLanguage(QStringLiteral("Einheit"));
    for (const GridRow& row : kGridRows) {
        names += Texts::textInEachLanguage(QString::fromLatin1(row.name));
        units += QString::fromLatin1(row.unit);
    }
    ReserveWidth(*MotLastDef_SG, 0, names);
    ReserveWidth(*MotLastDef_SG, 1, units);
}

// Loading a preset sets sim_'s motor data and also writes the values into the grid with six
// decimals in the user's locale. SimStart_BtnClick reads the grid back, so edits made after
// loading a preset win. A name MotorPreset does not know changes nothing.
void TShowSim_Frm::Motor_CBChange() {
    if (Motor_CB->currentIndex() < 0) {
        return;
    }
    const auto preset = MotorPreset(Motor_CB->currentText().toStdString());
    if (!preset) {
        return;
    }
    sim_.SetMotorData(*preset);
    for (int row = 1; row <= 13; ++row) {
        MotLastDef_SG->item(row, 2)->setText(
            QLocale().toString(kGridRows[row - 1].get(*preset), 'f', 6));
    }
}

// Every named descendant widget is switched on or off. Unnamed widgets, such as the labels, keep
// their state, and Charts_Pnl itself is skipped.
void TShowSim_Frm::SetControlsEnabled(bool enabled) {
    for (QWidget* control : findChildren<QWidget*>()) {
        if (!control->objectName().isEmpty() && control != Charts_Pnl) {
            control->setEnabled(enabled);
        }
    }
    // Only a run that is shown can be exported.
    ExportPng_Btn->setEnabled(enabled && !trace_.time.empty());
    ExportCsv_Btn->setEnabled(enabled && !trace_.time.empty());
}

// Forgetting simulatedRows_ also disables the run on the drive. FillCharts with an empty trace
// empties the simulated graphs and resets the time axis to 0..1.
void TShowSim_Frm::ClearRun() {
    trace_.Clear();
    simulatedRows_.clear();
    for (QCPGraph* graph : driveGraphs) {
        graph->data()->clear();
    }
    FillCharts();
    Fortschritt_PB->setValue(0);
}

// A refused run leaves no earlier results on screen that could be exported or replayed on the
// drive.
void TShowSim_Frm::RefuseRun(const QString& text) {
    ClearRun();
    ShowError(text);
}

// An empty result means the run fits. For example, 10,000,000 recorded samples at 288 bytes need
// 2.88e9 bytes, shown as "2880 MB" because megabytes divides by 1,000,000 and truncates.
QString TShowSim_Frm::TooLongText() const {
    const std::int64_t needed = sim_.RecordedCount() * kBytesPerRecordedSample;
    if (needed <= memoryBudget_) {
        return {};
    }
    const std::int64_t longest =
        memoryBudget_ / (kBytesPerRecordedSample * kRecordedSamplesPerSecond);
    const auto megabytes = [](std::int64_t bytes) { return QString::number(bytes / 1000000); };
    return (Texts::english()
                ? QStringLiteral("A simulation of %1 s needs about %2 MB of memory for its charts, "
                                 "more than the %3 MB (half of this computer's memory) it may "
                                 "take. Choose a simulation time of at most %4 s.")
                : QStringLiteral("Eine Simulation von %1 s braucht für ihre Diagramme etwa %2 MB "
                                 "Speicher, mehr als die %3 MB (die Hälfte des Arbeitsspeichers), "
                                 "die sie belegen darf. Bitte eine Simulationszeit von höchstens "
                                 "%4 s wählen."))
        .arg(sim_.GetSimulationTime())
        .arg(megabytes(needed), megabytes(memoryBudget_))
        .arg(longest);
}

// Uses the label's current text, so the message names the field in the interface language.
QString TShowSim_Frm::OutOfRangeText(const QLabel* field, int value) const {
    return (Texts::english()
                ? QStringLiteral("%1 %2 gives a value outside the drive's 32-bit range.")
                : QStringLiteral("%1 %2 ergibt einen Wert ausserhalb des 32-Bit-Bereichs des "
                                 "Antriebs."))
        .arg(field->text())
        .arg(value);
}

void TShowSim_Frm::ShowError(const QString& text) {
    dialogs_.messageBox(text, QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
}

// Without a connection, the failure carries a text that units_ later hands back through Error().
// With a connection, answered() decides success.
ParameterRead TShowSim_Frm::ReadDriveParameter(int parameter) {
    if (!link_.connected()) {
        return {false, 0,
                (Texts::english()
                     ? QStringLiteral("No connection to the drive: the unit parameter %1 is not "
                                      "known yet. Connect to the drive and start again.")
                     : QStringLiteral("Keine Verbindung zum Antrieb: Der Einheitenparameter %1 "
                                      "ist noch nicht bekannt. Bitte verbinden und neu starten."))
                    .arg(parameter)
                    .toStdString()};
    }
    const ParameterResult read = link_.read(parameter, 0, false);
    // The drive link has already reported a failed read to the user.
    return {read.answered(), read.value, {}};
}

// motor starts from sim_'s current data, and each grid row overwrites its field. The first cell
// that does not parse stops the read with an error, and the caller then drops motor.
bool TShowSim_Frm::ReadMotorData(MotorData& motor) {
    for (int row = 1; row <= 13; ++row) {
        const QString text = MotLastDef_SG->item(row, 2)->text();
        const auto value = ParseCellNumber(text);
        if (!value) {
            ShowError((Texts::english()
                           ? QStringLiteral("Motor data \"%1\": \"%2\" is not a number.")
                           : QStringLiteral("Motordaten \"%1\": \"%2\" ist keine Zahl."))
                          .arg(QLatin1String(kGridRows[row - 1].name), text));
            return false;
        }
        kGridRows[row - 1].set(motor, *value);
    }
    return true;
}

// The scope guard restores the flag, the controls, the button and the cursor on every return
// below, including the early error returns and an exception.
void TShowSim_Frm::SimStart_BtnClick() {
    if (running_ || DriveRunning()) {
        return;
    }
    running_ = true;
    SetControlsEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        running_ = false;
        SetControlsEnabled(true);
        UpdateRunOnDrive();
        QApplication::restoreOverrideCursor();
    });

    // resize pads a short list with empty strings or cuts a long one, so every index below exists.
    // An empty text then fails toInt and is reported.
    QStringList texts = sources_.controllerTexts ? sources_.controllerTexts() : QStringList{};
    texts.resize(kControllerValueCount);
    // Both the pole-pair and Ka texts being empty is taken as motor parameters that were never
    // entered, reported with the "MotParam" text.
    if (texts[kPolePairs].trimmed().isEmpty() && texts[kKa].trimmed().isEmpty()) {
        ShowError(Texts::text("MotParam"));
        return;
    }
    if (Motor_CB->currentIndex() < 0) {
        ShowError(Texts::text("MotAuswahl"));
        return;
    }
    // Every text must be a whole number after trimming: " 12 " gives 12, while "12.5" is reported
    // by name.
    TMotSim::ControllerValues values{};
    for (int i = 0; i < kControllerValueCount; ++i) {
        bool ok = false;
        values[i] = texts[i].trimmed().toInt(&ok);
        if (!ok) {
            const auto name = kControllerValueNames[i];
            ShowError(
                (Texts::english()
                     ? QStringLiteral("Motor parameter \"%1\": \"%2\" is not a whole number.")
                     : QStringLiteral("Motorparameter \"%1\": \"%2\" ist keine ganze Zahl."))
                    .arg(QLatin1String(name.data(), static_cast<int>(name.size())), texts[i]));
            return;
        }
    }
    sim_.SetControllerValues(values);
    MotorData motor = sim_.GetMotorData();
    if (!ReadMotorData(motor)) {
        return;
    }
    sim_.SetMotorData(motor);

    // While connected, every run reads the drive's unit parameters afresh: the Parameter tab, the
    // parameter list or a new connection may have changed them since the last run, and a run in
    // the old unit would convert every block wrongly. Without a connection the values read last
    // stay in use.
    if (link_.connected()) {
        units_.Clear();
    }
    const std::vector<BlockRow> rows =
        sources_.blockRows ? sources_.blockRows() : std::vector<BlockRow>{};
    // A failure with an empty error has already been reported, for example by the drive link for a
    // failed read.
    BlockList list = BuildBlockList(rows, units_);
    if (list.failed) {
        if (!list.error.empty()) {
            ShowError(InUiLanguage(list.error));
        }
        return;
    }
    // An empty first block only warns; the run goes on.
    if (list.firstBlockEmpty) {
        ShowError(Texts::text("leereRefTab"));
    }
    // The speed is converted only when the position succeeded, so an out-of-range result can be
    // put on the field that caused it: a present startPosition means the speed failed.
    const auto startPosition = units_.ConvertPosition(StartPos_SED->value());
    const auto startSpeed =
        startPosition ? units_.ConvertSpeed(StartGesch_SED->value()) : std::nullopt;
    if (!startPosition || !startSpeed) {
        if (units_.OutOfRange()) {
            ShowError(startPosition ? OutOfRangeText(Label3, StartGesch_SED->value())
                                    : OutOfRangeText(Label2, StartPos_SED->value()));
        } else if (!units_.Error().empty()) {
            ShowError(QString::fromStdString(units_.Error()));
        }
        return;
    }
    sim_.SetStartPosition(*startPosition);
    sim_.SetStartSpeed(*startSpeed);
    // The spin box counts rows from 1 and the model from 0: row 1 starts at block 0.
    sim_.SetStartBlock(RefStart_SED->value() - 1);
    sim_.SetSimulationTime(SimTime_SED->value());
    sim_.SetPositionFactor(units_.PositionFactor());
    sim_.SetSpeedFactor(units_.SpeedFactor());

    // With units "mm" and "s", the axes read "[mm]", "[mm/s]" and "[mm/s^2]"; missing sources give
    // "[]", "[/]" and "[/^2]".
    const QString U = sources_.positionUnit ? sources_.positionUnit() : QString();
    const QString Z = sources_.timeUnit ? sources_.timeUnit() : QString();
    Position_Ch->yAxis->setLabel("[" + U + "]");
    Geschwindigkeit_Ch->yAxis->setLabel("[" + U + "/" + Z + "]");
    Beschleunigung_Ch->yAxis->setLabel("[" + U + "/" + Z + "^2]");
    Vsi_Ch->yAxis->setLabel(QStringLiteral("[V]"));
    Strom_Ch->yAxis->setLabel(QStringLiteral("[mA]"));

    // Comes after all settings are passed to sim_, so its recorded count and time are those of
    // this run.
    if (const QString tooLong = TooLongText(); !tooLong.isEmpty()) {
        RefuseRun(tooLong);
        return;
    }
    // Taken before the blocks are moved into RunModel, to know how many rows the run took.
    const std::size_t blockCount = list.blocks.size();
    const SimulationMessage stop = RunModel(std::move(list.blocks));
    if (!stop.empty()) {
        RefuseRun(InUiLanguage(stop));
        return;
    }
    // The drive gets exactly the rows the run took.
    simulatedRows_.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(
                                                           std::min(blockCount, rows.size())));
    // The start block and time are kept with the rows, so later edits to the spin boxes do not
    // change what a drive run replays.
    simulatedBlock_ = RefStart_SED->value();
    simulatedSeconds_ = SimTime_SED->value();
    for (QCPGraph* graph : driveGraphs) {
        graph->data()->clear();
    }
    // The drive graphs were just emptied, so their legends are hidden again.
    for (const SimulationChart chart : kDriveCharts) {
        charts[static_cast<int>(chart)]->legend->setVisible(false);
    }
    // Copying the trace into the charts allocates a second copy of every series; if that fails,
    // the run is cleared and refused.
    try {
        FillCharts();
    } catch (const std::bad_alloc&) {
        RefuseRun(NoMemoryText());
    }
}

// Shared by RunModel and SimStart_BtnClick for a run that runs out of memory.
QString TShowSim_Frm::NoMemoryText() {
    return Texts::english() ? QStringLiteral("There is not enough memory for the charts of this "
                                             "run. Choose a shorter simulation time.")
                            : QStringLiteral("Für die Diagramme dieser Simulation reicht der "
                                             "Speicher nicht. Bitte eine kürzere Simulationszeit "
                                             "wählen.");
}

// samplesTotal_ is at least 1, so the per-mille division never divides by zero. For example, 500
// of 2000 samples shows 250.
SimulationMessage TShowSim_Frm::RunModel(std::vector<RefTab_st> blocks) {
    samplesDone_ = 0;
    samplesTotal_ = std::max<std::int64_t>(sim_.SampleCount(), 1);
    Fortschritt_PB->setValue(0);
    // A fresh seed on each run makes the noise differ between runs.
    sim_.Noise().Seed(std::random_device{}());
    // The callback runs on the worker thread and only stores the count; the GUI timer below reads
    // it every 100 ms.
    sim_.SetProgress([this](std::int64_t done, std::int64_t) { samplesDone_ = done; });

    QEventLoop wait;
    QTimer progress;
    connect(&progress, &QTimer::timeout, this, [this] {
        Fortschritt_PB->setValue(static_cast<int>(samplesDone_ * 1000 / samplesTotal_));
    });
    progress.start(100);
    SimulationMessage stop;
    bool outOfMemory = false;
    // The worker captures locals by reference; they outlive it because join comes before any
    // return.
    std::thread worker([&] {
        try {
            stop = sim_.Simulate(std::move(blocks), trace_);
        } catch (const std::bad_alloc&) {
            // The memory check before the run leaves room, but other programs take their share.
            outOfMemory = true;
        }
        // The quit is queued to the loop's thread. If the worker finishes before exec starts, the
        // posted event is still handled once the loop runs, so the wait cannot hang.
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Painting and the progress go on; user input reaches only disabled controls.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    progress.stop();
    Fortschritt_PB->setValue(1000);
    // The callback captures this and is cleared, so sim_ keeps no handle to the window between
    // runs.
    sim_.SetProgress({});
    if (outOfMemory) {
        const QString text = NoMemoryText();
        // Both language slots get the same text, already chosen in the interface language by
        // NoMemoryText.
        return {text.toStdString(), text.toStdString()};
    }
    return stop;
}

// next counts the graphs used so far on each chart, so the series meet the graphs in the order
// BuildCharts created them. The final true tells QCustomPlot the times are already sorted.
void TShowSim_Frm::FillCharts() {
    const QVector<double> time(trace_.time.begin(), trace_.time.end());
    std::array<int, kSimulationChartCount> next{};
    for (int s = 0; s < kSimulationSeriesCount; ++s) {
        const SimulationSeries& series = kSimulationSeries[s];
        const int chart = static_cast<int>(series.chart);
        const auto& values = trace_.values[s];
        charts[chart]
            ->graph(next[chart]++)
            ->setData(time, QVector<double>(values.begin(), values.end()), true);
    }
    ResetZoom();
}

// The span runs from 0 to the last simulated time, or to the drive's last sample if that is later.
// With no data at all, it is 0..1.
void TShowSim_Frm::ResetZoom() {
    double end = trace_.time.empty() ? 1.0 : trace_.time.back();
    if (!driveGraphs[0]->data()->isEmpty()) {
        // The drive data is kept sorted by key, so the element before constEnd holds the latest
        // time.
        end = std::max(end, (driveGraphs[0]->data()->constEnd() - 1)->key);
    }
    for (QCustomPlot* chart : charts) {
        chart->xAxis->setRange(0, end);
        if (chart != Vsi_Ch) {
            chart->yAxis->rescale();
        } else {
            chart->yAxis->setRange(20, 30);
        }
        chart->replot();
    }
}

// The image is encoded into memory first; a failed grab or encoding is reported by the
// short-circuit before AtomicFile writes anything.
void TShowSim_Frm::ExportPng_BtnClick() {
    const auto file =
        dialogs_.saveFile({Tr("Diagramme als PNG speichern"), QStringLiteral("PNG|*.png"),
                           QString(), QStringLiteral("png")});
    if (!file) {
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!Charts_Pnl->grab().save(&buffer, "PNG") || !AtomicFile::writeFile(*file, png, &error)) {
        ShowError(CannotWriteText(*file, error));
    }
}

// The writer hands over the CSV in pieces. The && chain stops at the first failing step, so commit
// runs only after every piece was written.
void TShowSim_Frm::ExportCsv_BtnClick() {
    const auto file =
        dialogs_.saveFile({Tr("Messreihen als CSV speichern"), QStringLiteral("CSV|*.csv"),
                           QString(), QStringLiteral("csv")});
    if (!file) {
        return;
    }
    AtomicFile csv(*file);
    const bool written =
        csv.open() &&
        SimulationCsvWriter::Write(trace_,
                                   [&csv](std::string_view piece) {
                                       return csv.write(QByteArrayView(
                                           piece.data(), static_cast<qsizetype>(piece.size())));
                                   }) &&
        csv.commit();
    if (!written) {
        ShowError(CannotWriteText(*file, csv.errorString()));
    }
}

// The reason is appended on its own line only when there is one.
QString TShowSim_Frm::CannotWriteText(const QString& file, const QString& reason) {
    QString text = Tr("Die Datei konnte nicht geschrieben werden: ") + file;
    if (!reason.isEmpty()) {
        text += QLatin1Char('\n') + reason;
    }
    return text;
}

QString TShowSim_Frm::NoConnectionText() const {
    return Tr("Keine Verbindung zum Antrieb.");
}

void TShowSim_Frm::closeEvent(QCloseEvent* event) {
    // A window that is gone leaves no drive running behind it.
    StopDriveRun();
    QWidget::closeEvent(event);
}

// While a drive run is active, the button stays enabled so it can stop the run. Otherwise a run on
// the drive needs a finished simulation, no simulation in progress and a connection.
void TShowSim_Frm::UpdateRunOnDrive() {
    const bool active = DriveRunning();
    RunOnDrive_Btn->setText(active ? Tr("Stopp") : Tr("Auf Antrieb ausführen"));
    RunOnDrive_Btn->setEnabled(active ||
                               (!running_ && !simulatedRows_.empty() && link_.connected()));
}

// The same button starts and stops. A second click during a drive run only asks it to stop.
void TShowSim_Frm::RunOnDrive_BtnClick() {
    if (DriveRunning()) {
        StopDriveRun();
        return;
    }
    if (running_ || simulatedRows_.empty()) {
        return;
    }
    if (!link_.connected()) {
        ShowError(NoConnectionText());
        UpdateRunOnDrive();
        return;
    }
    const DialogAnswer answer = dialogs_.messageBox(
        Tr("Die Fahrdatensätze der Simulation werden in den Antrieb geschrieben, und der Antrieb "
           "fährt ab Satz %1 los. Jetzt ausführen?")
            .arg(simulatedBlock_),
        Tr("Auf Antrieb ausführen"), MessageIcon::Warning, MessageButtons::YesNo);
    if (answer != DialogAnswer::Yes) {
        return;
    }

    // Only whole numbers can be written, so the first non-integer cell is named before anything is
    // written.
    const BlockRowCells cells(simulatedRows_);
    if (const auto bad = cells.FirstNonInteger()) {
        ShowError(Texts::text("IntNeeded") + QStringLiteral(" (") + Texts::text("Zeile") +
                  QLatin1Char(' ') + QString::number(bad->row - 1) + QStringLiteral(", ") +
                  Texts::text("Spalte") + QLatin1Char(' ') + QString::number(bad->column) +
                  QLatin1Char(')'));
        return;
    }

    DriveRun::Setup setup;
    setup.block = simulatedBlock_;
    // Without a telegram source, PPO2 is assumed.
    setup.ppo2 = !sources_.telegramType || sources_.telegramType() == TelegramType::PPO2;
    // For example, a 4 s simulation gives the drive 4 s + 5 s = 9 s.
    setup.timeout = std::chrono::seconds(simulatedSeconds_) + kDriveTimeoutMargin;
    // The run talks to the drive on its own task; the timer shows its progress and readings.
    driveRun_ = std::make_unique<DriveRun>(link_, setup, simulatedRows_);
    driveRun_->start();
    // PollDriveRun shows block-writing progress until the run reports that it has started.
    driveState_ = DriveState::Writing;
    SimStart_Btn->setEnabled(false);
    Fortschritt_PB->setValue(0);
    UpdateRunOnDrive();
    driveTimer_.start(kDrivePollMs);
}

// Only asks the run to stop. The next poll sees its end and tidies up through EndDriveRun.
void TShowSim_Frm::StopDriveRun() {
    if (driveRun_) {
        driveRun_->stop();
    }
}

// Unlike StopDriveRun, tears the run down at once instead of waiting for a poll, and shows no
// message.
void TShowSim_Frm::EndDriveRunAtClose() {
    if (!driveRun_) {
        return;
    }
    driveRun_->stop();
    driveRun_->finish();
    driveTimer_.stop();
    driveRun_.reset();
    driveState_ = DriveState::Idle;
    SimStart_Btn->setEnabled(true);
    UpdateRunOnDrive();
}

// While Writing, the bar shows blocks written out of the rows: for example, 3 of 6 gives 500. Once
// the drive has started, the earlier drive traces are cleared and the state becomes Moving.
void TShowSim_Frm::PollDriveRun() {
    if (!driveRun_) {
        return;
    }
    if (driveState_ == DriveState::Writing) {
        if (!driveRun_->started()) {
            Fortschritt_PB->setValue(
                driveRun_->blocksWritten() * 1000 /
                static_cast<int>(std::max<std::size_t>(simulatedRows_.size(), 1)));
        } else {
            // The bar belongs to the simulation again, which is complete.
            Fortschritt_PB->setValue(1000);
            for (QCPGraph* graph : driveGraphs) {
                graph->data()->clear();
            }
            driveState_ = DriveState::Moving;
        }
    }
    // Samples that arrive with the end are still drawn before the run is closed.
    std::vector<DriveSample> samples;
    const DriveRun::End end = driveRun_->poll(samples);
    AddDriveSamples(samples);
    if (end != DriveRun::End::Running) {
        EndDriveRun(end);
    }
}

// A NaN reading is skipped only for its own channel, so one sample may add points to some drive
// graphs and not others. A legend appears once its graph has data.
void TShowSim_Frm::AddDriveSamples(const std::vector<DriveSample>& samples) {
    if (samples.empty()) {
        return;
    }
    for (const DriveSample& s : samples) {
        const double values[] = {s.position, s.speed, s.current};
        for (std::size_t i = 0; i < driveGraphs.size(); ++i) {
            if (!std::isnan(values[i])) {
                driveGraphs[i]->addData(s.time, values[i]);
            }
        }
    }
    for (std::size_t i = 0; i < kDriveCharts.size(); ++i) {
        QCustomPlot* chart = charts[static_cast<int>(kDriveCharts[i])];
        chart->legend->setVisible(!driveGraphs[i]->data()->isEmpty());
        chart->replot(QCustomPlot::rpQueuedReplot);
    }
}

// The refusal and fault code are copied out before reset destroys the run that holds them.
void TShowSim_Frm::EndDriveRun(DriveRun::End end) {
    driveTimer_.stop();
    const DriveRun::Refusal refusal = driveRun_->refusal();
    const std::optional<std::int32_t> faultCode = driveRun_->faultCode();
    driveRun_.reset();
    driveState_ = DriveState::Idle;
    SimStart_Btn->setEnabled(true);
    Fortschritt_PB->setValue(1000);
    UpdateRunOnDrive();
    ResetZoom();
    switch (end) {
    case DriveRun::End::NotStarted:
        // A refused or unanswered read that reached the bus has been reported by the drive link.
        if (refusal.readResult == DriveLink::kNotConnected) {
            ShowError(NoConnectionText());
        } else if (refusal.write) {
            ShowError(refusal.write->result == DriveLink::kNotConnected
                          ? NoConnectionText()
                          : Texts::text("No_write") +
                                QStringLiteral(" (Parameter#:%1)").arg(refusal.write->code));
        }
        break;
    case DriveRun::End::Fault:
        ShowError(DriveFaultText(faultCode));
        break;
    case DriveRun::End::TimedOut:
        ShowError(
            Tr("Der Antrieb hat sein Ziel nicht innerhalb der Simulationszeit und %1 s "
               "erreicht und wurde angehalten.")
                .arg(
                    std::chrono::duration_cast<std::chrono::seconds>(kDriveTimeoutMargin).count()));
        break;
    case DriveRun::End::ConnectionLost:
        ShowError(NoConnectionText());
        break;
    // These ends need no message; the button, bar and zoom are already updated above.
    case DriveRun::End::Running:
    case DriveRun::End::TargetReached:
    case DriveRun::End::Stopped:
        break;
    }
}

// A description is appended only for codes listed in kDescribedFaultCodes. For example, a listed
// code 7 adds Texts::text("Fehler-7") after "Fehler 7".
QString TShowSim_Frm::DriveFaultText(std::optional<std::int32_t> code) const {
    QString text = Tr("Der Antrieb meldet eine Störung; die Fahrt wurde abgebrochen.");
    if (!code) {
        return text;
    }
    text += QLatin1Char('\n') + Tr("Fehler %1").arg(*code);
    const QString key = QStringLiteral("Fehler-") + QString::number(*code);
    if (std::find(kDescribedFaultCodes.begin(), kDescribedFaultCodes.end(), *code) !=
        kDescribedFaultCodes.end()) {
        text += QStringLiteral(": ") + Texts::text(key);
    }
    return text;
}
