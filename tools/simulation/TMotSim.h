#pragma once

#include "QuantisationNoise.h"
#include "RefTab_st.h"
#include "SimulationMessage.h"
#include "SimulationTrace.h"
#include "TSetpointGenerator.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The 33 controller values of the drive, in the order the drive and its parameter files keep
// them. A run reads only some of them; the rest are carried along.
enum ControllerValue {
    kPolePairs,
    kKa,
    kUrefStart,
    kKpCrt,
    kShPCrt,
    kKiCrt,
    kShICrt,
    kSatOutCrtd,
    kSatOutCrtq,
    kKpSpd,
    kShPSpd,
    kKiSpd,
    kShISpd,
    kSatOutSpd,
    kSatIntSpd,
    kKdPos,
    kShDPos,
    kKpPos,
    kShPPos,
    kKiPos,
    kShIPos,
    kSatOutPos,
    kSatIntPos,
    kKdfPos,
    kKNut,
    kANut,
    kK1,
    kFetProtPT,
    kCalSpd,
    kMaxTemp,
    kPosTol,
    kSpdTol,
    kMTTol,
    kControllerValueCount
};
inline constexpr std::array<std::string_view, kControllerValueCount> kControllerValueNames{
    "_pole_pairs", "_Ka",          "_uref_start",   "_Kp_crt",       "_sh_P_crt",
    "_Ki_crt",     "_sh_I_crt",    "_sat_out_crtd", "_sat_out_crtq", "_Kp_spd",
    "_sh_P_spd",   "_Ki_spd",      "_sh_I_spd",     "_sat_out_spd",  "_sat_int_spd",
    "_Kd_pos",     "_sh_D_pos",    "_Kp_pos",       "_sh_P_pos",     "_Ki_pos",
    "_sh_I_pos",   "_sat_out_pos", "_sat_int_pos",  "_Kdf_pos",      "_k_nut",
    "_a_nut",      "K1",           "FET_prot_PT",   "Cal_spd",       "max_temp",
    "pos_tol",     "spd_tol",      "MTTol"};

// Motor, mechanics and supply. The widths are the drive tool's own: the inertias, the load
// torque and the capacitance are 64-bit, the rest 32-bit floats.
struct MotorData {
    float mr = 0;    // friction torque at standstill and against motion, Nm
    float kMdyn = 0; // speed-proportional friction, Nm/(U/min)
    double JM = 0;   // motor inertia, kgm^2
    double JL = 0;   // load inertia, kgm^2
    float Ri = 0;    // winding resistance, Ohm
    float Li = 0;    // winding inductance, H
    float km = 0;    // torque constant, Nm/A
    float kn = 0;    // speed constant, U/min/V
    float kiq = 0;   // current scaling factor
    float Ra = 0;    // resistance between DC link and capacitor, Ohm
    double Cext = 0; // DC-link capacitance, the number shown under "uF" used unchanged
    double ML = 0;   // load torque, Nm
    float Vs = 0;    // supply voltage, V

    bool operator==(const MotorData&) const = default;
};

// Offline model of the positioning drive: the set-point generator, the cascaded position, speed
// and current controllers in the drive's 16.16 arithmetic, the motor's q-current, the mechanics
// and the DC link with its power limit. Plain arithmetic, no widgets.
class TMotSim {
public:
    using ControllerValues = std::array<std::int32_t, kControllerValueCount>;
    // Called every few thousand samples with the samples done and the samples of the run.
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    void SetControllerValues(const ControllerValues& values) { controller_ = values; }
    const ControllerValues& GetControllerValues() const { return controller_; }
    void SetMotorData(const MotorData& data) { motor_ = data; }
    const MotorData& GetMotorData() const { return motor_; }

    void SetStartBlock(std::int32_t block) { startBlock_ = block; }
    std::int32_t GetStartBlock() const { return startBlock_; }
    void SetStartPosition(std::int32_t increments) { startPosition_ = increments; }
    std::int32_t GetStartPosition() const { return startPosition_; }
    void SetStartSpeed(std::int32_t internalSpeed) { startSpeed_ = internalSpeed; }
    std::int32_t GetStartSpeed() const { return startSpeed_; }
    void SetSimulationTime(std::int32_t seconds) { simulationTime_ = seconds; }
    std::int32_t GetSimulationTime() const { return simulationTime_; }

    // Increments per user position unit and per user speed unit; only the charts use them.
    void SetPositionFactor(std::int32_t factor) { positionFactor_ = factor; }
    std::int32_t GetPositionFactor() const { return positionFactor_; }
    void SetSpeedFactor(float factor) { speedFactor_ = factor; }
    float GetSpeedFactor() const { return speedFactor_; }

    QuantisationNoise& Noise() { return noise_; }
    void SetProgress(Progress progress) { progress_ = std::move(progress); }

    // Why a run with the present inputs would divide by zero or leave the block table; empty
    // when the inputs can run.
    SimulationMessage CheckInputs() const;

    // Runs the whole simulation time over the blocks (a longer list than the table is cut to
    // its 20 entries) and hands the recorded samples to the recorder, until the time is done or
    // the recorder takes no more. Returns an empty message, CheckInputs()'s refusal (nothing
    // ran, nothing was recorded), or why the run stopped early: the model's values stopped being
    // finite numbers (extreme motor data), and the samples recorded before stay.
    SimulationMessage Simulate(std::vector<RefTab_st> blocks, SimulationRecorder& recorder);

    // The samples a run of the present simulation time computes and records.
    std::int64_t SampleCount() const;
    std::int64_t RecordedCount() const;

    const TSetpointGenerator& Generator() const { return generator_; }
    TSetpointGenerator& Generator() { return generator_; }
    bool LowVoltage() const { return run_.lowVoltage; }
    double DcLinkVoltage() const { return run_.Vsi; }
    double KpPos() const { return run_.KpPos; }
    double KpPosBase() const { return run_.KpPosBase; }

    // One 16.16 controller step each, exposed for checking the drive's arithmetic.
    std::int32_t CurrentController(std::int32_t e);
    std::int32_t SpeedController(std::int32_t e);
    std::int32_t PositionController(std::int32_t e0);
    void PowerLimitStep();
    void DcLinkStep(double iq, double uq);

    // Run state that the controller checks above read and write.
    struct PlantState {
        double n = 0, Te = 0, alpha = 0, truePosition = 0, I_A = 0, iq = 0, uq = 0;
        double Vc = 0, k = 0;
        double measuredPosition = 0, previousMeasuredPosition = 0, measuredSpeed = 0;
        std::int32_t speedInteger = 0;
        std::int32_t currentIntegrator = 0, speedIntegrator = 0, positionIntegrator = 0;
        std::int32_t previousError = 0, derivativeMemory = 0;
    };
    PlantState& State() { return run_.s; }
    const PlantState& State() const { return run_.s; }
    SpeedLimits& Limits() { return limits_; }
    const SpeedLimits& Limits() const { return limits_; }
    void PrepareRun(const std::vector<RefTab_st>& blocks);

    // A model that runs on sample by sample, as the drive runs it: the controller values and
    // motor data take effect without touching the motion, the supply charges the DC link, and
    // StartAt puts the motor at rest at a position with its controllers cleared (the DC link
    // keeps its charge).
    void ApplyInputs();
    void SwitchOnSupply();
    void StartAt(double position);

    // The references one 0.5 ms sample gave the speed and current controllers.
    struct Control {
        std::int32_t speedReference;
        std::int32_t currentReference;
    };
    // One sample with the set-point of the generator, as a run computes it.
    Control StepGenerator();
    // One sample that holds or follows a position set-point (increments) given from outside.
    Control StepTo(std::int32_t position);

private:
    // What a run computes with: the reals and gains taken from the inputs at its start and the
    // state it advances. The sample loop works on a local copy and its steps are always inlined,
    // so the compiler keeps the state in registers instead of storing and reloading it at every
    // 50 us step; the checks above work on the object's own copy.
    struct Run {
        double mr = 0, kMdyn = 0, ML = 0, J = 0, Ri = 0, Li = 0, km = 0, kn = 0, kiq = 0;
        double Ra = 0, Cext = 0, Vs = 0;
        double KpCrt = 0, KiCrt = 0, KpSpd = 0, KiSpd = 0, KpPos = 0, KpPosBase = 0;
        double KiPos = 0, KdPos = 0, KdfPos = 0;
        std::int32_t satOutCrtq = 0, satOutPos = 0, satIntPos = 0, fetProtPT = 0;
        double Vsi = 0;
        // The drive starts below its working voltage; the flag survives from run to run.
        bool lowVoltage = true;
        PlantState s;

        std::int32_t CurrentController(std::int32_t e);
        std::int32_t SpeedController(const SpeedLimits& limits, std::int32_t e);
        std::int32_t PositionController(std::int32_t e0);
        void PowerLimitStep(SpeedLimits& limits, double blockPosition);
        void DcLinkStep(double iq, double uq);
        // One 50 us step of the output stage, the motor and the mechanics.
        void PlantStep(SpeedLimits& limits, double blockPosition, std::int32_t currentReference);
        // One 0.5 ms sample after the set-point: the controllers, ten plant steps and the
        // measurement of position and speed.
        Control Sample(SpeedLimits& limits, QuantisationNoise& noise, bool positionControl,
                       std::int32_t setpoint, double blockPosition);
    };

    SimulationMessage RunSamples(SimulationRecorder& recorder);

    ControllerValues controller_{};
    MotorData motor_;
    std::int32_t startBlock_ = 0;
    std::int32_t startPosition_ = 0;
    std::int32_t startSpeed_ = 0;
    std::int32_t simulationTime_ = 0;
    std::int32_t positionFactor_ = 0;
    float speedFactor_ = 0;

    QuantisationNoise noise_;
    Progress progress_;
    TSetpointGenerator generator_;
    SpeedLimits limits_;
    Run run_;
};
