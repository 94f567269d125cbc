#pragma once

#include "DriveRun.h"
#include "RetranslatingWindow.h"
#include "SimulationMessage.h"
#include "SimulationSources.h"
#include "SimulationTrace.h"
#include "TMotSim.h"
#include "UnitConversion.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class DialogService;
class DriveLink;
class QCPGraph;
class QComboBox;
class QCustomPlot;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The simulation window: runs the drive model over the block table with a chosen motor and
// shows the result in six charts. It reads the drive's unit parameters through the drive link at
// every start while connected, and keeps the values read last for runs without a connection.
class TShowSim_Frm : public RetranslatingWindow<QWidget> {
    Q_OBJECT

public:
    TShowSim_Frm(DriveLink& link, DialogService& dialogs, SimulationSources sources,
                 QWidget* parent = nullptr);
    ~TShowSim_Frm() override;

    void Motor_CBChange();
    void SimStart_BtnClick();
    // Exports the six charts as one picture, and all recorded series as CSV.
    void ExportPng_BtnClick();
    void ExportCsv_BtnClick();
    // After a simulation: writes its block rows to the drive, starts the drive from its start
    // block and draws the drive's actual values over the simulated ones. While the drive runs
    // the same button stops it.
    void RunOnDrive_BtnClick();
    bool DriveRunning() const { return driveState_ != DriveState::Idle; }
    // The program's close: a run on the drive ends before the connection does, so nothing
    // starts the drive after the close's last exchange.
    void EndDriveRunAtClose();

    const SimulationTrace& Trace() const { return trace_; }
    // The memory a run may take for its charts; half of the computer's memory unless set.
    void SetMemoryBudget(std::int64_t bytes) { memoryBudget_ = bytes; }
    TMotSim& Model() { return sim_; }
    UnitConversion& Units() { return units_; }

    std::array<QCustomPlot*, kSimulationChartCount> charts{};
    QCustomPlot* Position_Ch;
    QCustomPlot* Geschwindigkeit_Ch;
    QCustomPlot* Beschleunigung_Ch;
    QCustomPlot* Vsi_Ch;
    QCustomPlot* Strom_Ch;
    QCustomPlot* u_q_ref_Ch;
    QLabel* Label5;
    QComboBox* Motor_CB;
    QTableWidget* MotLastDef_SG;
    QLabel* Label1;
    QSpinBox* RefStart_SED;
    QLabel* Label2;
    QSpinBox* StartPos_SED;
    QLabel* Label3;
    QSpinBox* StartGesch_SED;
    QLabel* Label4;
    QSpinBox* SimTime_SED;
    QPushButton* SimStart_Btn;
    QLabel* Erk_Lab;
    QLabel* Cursor_Lab;
    QProgressBar* Fortschritt_PB;
    QPushButton* ExportPng_Btn;
    QPushButton* ExportCsv_Btn;
    QPushButton* RunOnDrive_Btn;
    QWidget* Charts_Pnl;
    // The drive's actual position, speed and current of the last run on the drive, drawn over
    // the position, speed and current charts.
    std::array<QCPGraph*, 3> driveGraphs{};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildCharts();
    void FormShow();
    void retranslate() override;
    void SetControlsEnabled(bool enabled);
    // A run that was refused or stopped leaves nothing shown: no charts, no progress, nothing
    // to export or to run on the drive.
    void ClearRun();
    void RefuseRun(const QString& text);
    // Why the present simulation time needs more memory than the window may take; empty if not.
    QString TooLongText() const;
    QString OutOfRangeText(const QLabel* field, int value) const;
    static QString NoMemoryText();
    static QString CannotWriteText(const QString& file, const QString& reason);
    // Runs the model off the user-interface thread while the window keeps painting.
    SimulationMessage RunModel(std::vector<RefTab_st> blocks);
    bool ReadMotorData(MotorData& motor);
    void FillCharts();
    void ResetZoom();
    void ShowError(const QString& text);
    ParameterRead ReadDriveParameter(int parameter);
    QString NoConnectionText() const;

    enum class DriveState { Idle, Writing, Moving };
    void UpdateRunOnDrive();
    void StopDriveRun();
    void PollDriveRun();
    void AddDriveSamples(const std::vector<DriveSample>& samples);
    void EndDriveRun(DriveRun::End end);
    QString DriveFaultText(std::optional<std::int32_t> code) const;

    DriveLink& link_;
    DialogService& dialogs_;
    SimulationSources sources_;
    TMotSim sim_;
    UnitConversion units_;
    SimulationTrace trace_;
    std::int64_t memoryBudget_;
    std::atomic<std::int64_t> samplesDone_{0};
    std::atomic<std::int64_t> samplesTotal_{1};
    bool running_ = false;

    // What the charts show was simulated from these rows, start block and time.
    std::vector<BlockRow> simulatedRows_;
    int simulatedBlock_ = 1;
    int simulatedSeconds_ = 0;
    DriveState driveState_ = DriveState::Idle;
    std::unique_ptr<DriveRun> driveRun_;
    QTimer driveTimer_;
    // The button follows the connection, which other windows open and close.
    QTimer connectionWatch_;
};
