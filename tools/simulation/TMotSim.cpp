/*
 * Simulates the drive one 0.5 ms sample at a time. Simulate checks the inputs, and PrepareRun
 * turns the motor data and the controller integers into the Run state and starts the set-point
 * generator. RunSamples then loops: the generator gives a set-point, the position controller (in
 * position blocks) and the speed controller run once, and ten 50 us plant steps each run the power
 * limit, the current controller, the winding current, the DC link and the mechanics. RunSamples
 * works on a local copy of run_ and writes it back at the end, so StepGenerator and StepTo go on
 * from where a run stopped.
 */
#include "TMotSim.h"

#include "FixedPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using fixed_point::SaturateFixed;
using fixed_point::TruncToInt32;
using fixed_point::Wrap32;

namespace {

constexpr double kCurrentScale = 992.0;
constexpr double kPi = 3.141592653589793;
constexpr double kInv32767 = 1.0 / 32767;
// 1/1.414214, the drive's rounded reciprocal of the square root of 2.
constexpr double kC = 0.7071065623731627;
constexpr double kPlantStep = 0.00005; // 50 us, ten per sample
constexpr int kPlantStepsPerSample = 10;
// 20000 samples are 10 s of simulated time between progress calls.
constexpr std::int64_t kProgressInterval = 20000;

// Gives K * 2^sh / 32767. For example, K = 16384 with sh = 1 gives 32768/32767, just above 1.
double Gain(std::int32_t K, std::int32_t sh) {
    return K * std::ldexp(1.0, sh) * kInv32767;
}

// Only the low four bits choose the block kind; the higher bits carry the generator's dwell and
// halt flags.
bool IsPositionMode(std::int32_t mode) {
    const int kind = mode & 0x0F;
    return kind == 1 || kind == 2;
}

// The time is the sample counter times 0.5 ms, so sample 4000 reads 2.0000 s.
SimulationMessage NotFinite(std::int64_t sample) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.4f", sample * 0.0005);
    return {std::string("The run stopped at ") + seconds +
                " s: the model's values are no longer finite numbers. Check the motor data.",
            std::string("Die Simulation wurde bei ") + seconds +
                " s abgebrochen: Die Werte des Modells sind keine endlichen Zahlen mehr. Bitte "
                "die Motordaten prüfen."};
}

} // namespace

// Only the first zero divisor in table order is reported, so with kn and Li both 0 only the kn
// message appears. The start block, a 0-based index, is checked only after all divisors pass, and
// its message counts rows from 1.
SimulationMessage TMotSim::CheckInputs() const {
    struct Divisor {
        double value;
        const char* english;
        const char* german;
    };
    const Divisor divisors[] = {
        {motor_.JM + motor_.JL, "The inertia JM + JL is 0; the motor cannot accelerate.",
         "Die Trägheit JM + JL ist 0; der Motor kann nicht beschleunigen."},
        {motor_.kn, "The speed constant kn is 0.", "Die Drehzahlkonstante kn ist 0."},
        {motor_.kiq, "The current scaling factor kiq is 0.", "Der Stromfaktor kiq ist 0."},
        {motor_.Li, "The winding inductance Li is 0.", "Die Wicklungsinduktivität Li ist 0."},
        {motor_.Cext, "The DC-link capacitance Cext is 0.",
         "Die Zwischenkreiskapazität Cext ist 0."},
        {motor_.Vs, "The supply voltage Vs is 0; the DC link would have no voltage.",
         "Die Versorgungsspannung Vs ist 0; der Zwischenkreis hätte keine Spannung."},
        {static_cast<double>(positionFactor_),
         "The position factor is 0; check the drive's gearing and unit parameters.",
         "Der Positionsfaktor ist 0; bitte die Getriebe- und Einheitenparameter des Antriebs "
         "prüfen."},
        {speedFactor_,
         "The speed factor is 0: the position factor is smaller than the samples per time unit, "
         "so no speed can be expressed. A coarser position unit (drive parameter 4 on the "
         "Parameter tab, for example mm instead of um) gives a larger position factor.",
         "Der Geschwindigkeitsfaktor ist 0: Der Positionsfaktor ist kleiner als die Abtastungen "
         "pro Zeiteinheit, daher lässt sich keine Geschwindigkeit ausdrücken. Eine gröbere "
         "Positionseinheit (Antriebsparameter 4 im Register Parameter, zum Beispiel mm statt um) "
         "ergibt einen grösseren Positionsfaktor."},
    };
    for (const auto& divisor : divisors) {
        if (divisor.value == 0) {
            return {divisor.english, divisor.german};
        }
    }
    if (startBlock_ < 0 || startBlock_ >= TSetpointGenerator::kTableSize) {
        return {"The start block must lie between 1 and 20.",
                "Die Anfangszeile muss zwischen 1 und 20 liegen."};
    }
    return {};
}

std::int64_t TMotSim::SampleCount() const {
    // 2000 samples per second plus sample 0, so 3 s gives 6001 samples; a negative time gives
    // none.
    return simulationTime_ < 0 ? 0 : std::int64_t{simulationTime_} * 2000 + 1;
}

std::int64_t TMotSim::RecordedCount() const {
    // Every sample but those whose counter is a multiple of 10 (sample 0 among them).
    const std::int64_t samples = SampleCount();
    // (samples + 9) / 10 counts the multiples of 10 below samples: 6001 samples hold 601 of them,
    // which leaves 5400 recorded.
    return samples - (samples + 9) / 10;
}

// The plant state and all integrators are cleared, but lowVoltage keeps its last value. The DC
// link must be charged before the generator starts, because k divides the controller's voltage in
// every plant step.
void TMotSim::PrepareRun(const std::vector<RefTab_st>& blocks) {
    Run& r = run_;
    r.s = PlantState{};
    generator_.LoadBlocks(blocks);
    ApplyInputs();

    r.Vsi = r.Vs;
    r.s.Vc = r.Vs;
    // With Vs = 48 V, k = 32767 / 48 ≈ 682.6, so uq = 32767 stands for the full 48 V.
    r.s.k = 32767 / r.Vsi;

    generator_.Start(startBlock_);
    r.s.speedInteger = startSpeed_;
    r.s.measuredSpeed = startSpeed_;
    r.s.truePosition = r.s.previousMeasuredPosition = r.s.measuredPosition = startPosition_;
    // The measured speed is 16 times the increments per sample, and PlantStep counts 16384
    // increments per revolution. An internal speed of 16384 is thus 1024 increments per sample,
    // 125 rev/s or 7500 rpm.
    r.s.n = startSpeed_ * std::ldexp(1.0, -14) * 0.0625 * 2000 * 60;
}

// The plant state is not touched, so this can run between samples. The speed output limit seeds
// all three headroom fields, which ApplyCurrentLimit and PowerLimitStep later move; KpPosBase
// keeps the gain that PowerLimitStep lowers KpPos from and restores.
void TMotSim::ApplyInputs() {
    Run& r = run_;
    r.mr = motor_.mr;
    r.kMdyn = motor_.kMdyn;
    r.ML = motor_.ML;
    r.J = motor_.JM + motor_.JL;
    r.Ri = motor_.Ri;
    r.Li = motor_.Li;
    r.km = motor_.km;
    r.kn = motor_.kn;
    r.kiq = motor_.kiq;
    r.Ra = motor_.Ra;
    r.Cext = motor_.Cext;
    r.Vs = motor_.Vs;

    const auto& c = controller_;
    r.KpCrt = Gain(c[kKpCrt], c[kShPCrt]);
    r.KiCrt = Gain(c[kKiCrt], c[kShICrt]);
    r.KpSpd = Gain(c[kKpSpd], c[kShPSpd]);
    r.KiSpd = Gain(c[kKiSpd], c[kShISpd]);
    limits_.satOutSpd = c[kSatOutSpd];
    limits_.headroom = c[kSatOutSpd];
    limits_.headroomBase = c[kSatOutSpd];
    limits_.satIntSpdBase = c[kSatIntSpd];
    limits_.satIntSpd = c[kSatIntSpd];
    r.KpPos = r.KpPosBase = Gain(c[kKpPos], c[kShPPos]);
    r.KiPos = Gain(c[kKiPos], c[kShIPos]);
    r.KdPos = Gain(c[kKdPos], c[kShDPos]);
    r.KdfPos = c[kKdfPos];
    r.satOutCrtq = c[kSatOutCrtq];
    r.satOutPos = c[kSatOutPos];
    r.satIntPos = c[kSatIntPos];
    r.fetProtPT = c[kFetProtPT];
}

void TMotSim::SwitchOnSupply() {
    run_.Vsi = run_.Vs;
    run_.s.Vc = run_.Vs;
    run_.s.k = 32767 / run_.Vsi;
}

// Only the capacitor voltage survives the reset. k is rebuilt from the present Vsi, which can
// differ from Vs after regeneration.
void TMotSim::StartAt(double position) {
    Run& r = run_;
    const double Vc = r.s.Vc;
    r.s = PlantState{};
    r.s.Vc = Vc;
    r.s.k = 32767 / r.Vsi;
    r.s.truePosition = r.s.previousMeasuredPosition = r.s.measuredPosition = position;
}

// A refused run still calls Begin(0) on the recorder before returning the message.
SimulationMessage TMotSim::Simulate(std::vector<RefTab_st> blocks, SimulationRecorder& recorder) {
    SimulationMessage refusal = CheckInputs();
    if (!refusal.empty()) {
        recorder.Begin(0);
        return refusal;
    }
    PrepareRun(blocks);
    return RunSamples(recorder);
}

// A PI step in 16.16 form: each term is shifted into the upper 16 bits and passed to SaturateFixed
// with its limit. The final division truncates toward zero, so a sum of -65537 gives -1, not -2.
[[gnu::always_inline]] inline std::int32_t TMotSim::Run::CurrentController(std::int32_t e) {
    const std::int32_t p = SaturateFixed(satOutCrtq, e * KpCrt * 65536);
    // The integrator may use what the proportional term leaves of the range.
    const std::int32_t headroom = Wrap32(std::int64_t{satOutCrtq} + std::llabs(p) / 65536);
    s.currentIntegrator = SaturateFixed(headroom, e * KiCrt * 65536 + s.currentIntegrator);
    return Wrap32(std::int64_t{p} + s.currentIntegrator) / 65536;
}

// The same PI form, but its output limit is limits.headroom, which changes during a run. The
// integrator has its own limit satIntSpd, and the sum is saturated rather than wrapped.
[[gnu::always_inline]] inline std::int32_t TMotSim::Run::SpeedController(const SpeedLimits& limits,
                                                                         std::int32_t e) {
    const std::int32_t p = SaturateFixed(limits.headroom, e * KpSpd * 65536);
    s.speedIntegrator = SaturateFixed(limits.satIntSpd, e * KiSpd * 65536 + s.speedIntegrator);
    return SaturateFixed(limits.headroom, static_cast<double>(p) + s.speedIntegrator) / 65536;
}

[[gnu::always_inline]] inline std::int32_t TMotSim::Run::PositionController(std::int32_t e0) {
    // The halved error is reduced to 16 bits as the drive's register does; 0x8000 becomes -32767.
    const std::int32_t halved = e0 / 2;
    const std::int32_t e =
        SaturateFixed(0, Wrap32(std::int64_t{static_cast<std::uint32_t>(halved) << 16})) / 65536;

    // The derivative is the change of the 16-bit error times KdPos, plus the previous sample's d
    // scaled by KdfPos / 32767; KdfPos = 16384 keeps about half of it. Only the unfiltered d is
    // stored.
    const double d = (e - s.previousError) * KdPos;
    const double D = s.derivativeMemory * KdfPos * kInv32767 + d;
    s.previousError = e;
    s.derivativeMemory = TruncToInt32(d);

    const std::int32_t p = SaturateFixed(satOutPos, (e * KpPos + D) * 65536);
    s.positionIntegrator = SaturateFixed(satIntPos, e * KiPos * 65536 + s.positionIntegrator);
    const std::int32_t sum =
        SaturateFixed(satOutPos, static_cast<double>(p) + s.positionIntegrator);
    // The saturated sum is doubled in 64 bits and wrapped before the fraction is dropped, so a sum
    // of 3 << 16 gives a speed reference of 6.
    return Wrap32(std::int64_t{sum} * 2) / 65536;
}

// Runs in every 50 us step. While lowVoltage holds, the headroom falls by 40 per step but never
// below headroomBase. KpPos returns to its base only within 16 increments of the block position
// and below 64 internal speed units.
[[gnu::always_inline]] inline void TMotSim::Run::PowerLimitStep(SpeedLimits& limits,
                                                                double blockPosition) {
    if (lowVoltage) {
        limits.headroom = static_cast<std::int32_t>(
            std::max(std::int64_t{limits.headroom} - 40, std::int64_t{limits.headroomBase}));
        if (std::llabs(TruncToInt32(s.measuredPosition - blockPosition)) < 16 &&
            std::llabs(s.speedInteger) < 64) {
            KpPos = KpPosBase;
        }
        return;
    }
    // A high DC-link voltage protects the output stage: the current limit falls in proportion
    // to FET_prot_PT / |speed| (taken in 64 bits, which hold |-2^31|) and the position gain is
    // lowered.
    const std::int64_t speed = std::llabs(s.speedInteger);
    if (speed > fetProtPT) {
        // For example, fetProtPT = 1000 at speed 4000 gives 32767 - 0.25 * 32767 = 24575.25,
        // truncated to 24575. KpPos loses 3 per step, 30 per sample, down to a quarter of its
        // base.
        const std::int32_t headroom =
            TruncToInt32(32767 - static_cast<double>(fetProtPT) / speed * 32767);
        limits.headroom = std::max(headroom, limits.headroomBase);
        KpPos = std::max(KpPos - 3.0, KpPosBase / 4);
    } else {
        limits.headroom = limits.headroomBase;
    }
}

// Idc is the product of the current and voltage fractions, not signed. Opposite signs of iq and uq
// charge the capacitor; an iq or uq of 0 counts as positive. Discharge never takes Vc below Vs.
// lowVoltage is set at 28 V or below, and also when Vsi is NaN.
[[gnu::always_inline]] inline void TMotSim::Run::DcLinkStep(double iq, double uq) {
    double Idc = std::fabs((kC * iq / kiq / kCurrentScale) * (uq / s.k / Vsi));
    if (!lowVoltage) {
        Idc = Idc - 50 / Vsi;
    }
    if ((iq < 0) != (uq < 0)) {
        // The motor feeds energy back and charges the capacitor.
        s.Vc = s.Vc + Idc / Cext * kPlantStep;
        Vsi = s.Vc + Idc * Ra;
    } else {
        s.Vc = s.Vc - Idc / Cext * kPlantStep;
        if (s.Vc < Vs) {
            s.Vc = Vs;
        }
        Vsi = s.Vc - Idc * Ra;
    }
    lowVoltage = !(Vsi > 28.0);
}

// The order matters. The power limit sets this step's headroom first, the current controller uses
// the iq of the previous step, and k follows the Vsi left by the previous DcLinkStep.
[[gnu::always_inline]] inline void
TMotSim::Run::PlantStep(SpeedLimits& limits, double blockPosition, std::int32_t currentReference) {
    PowerLimitStep(limits, blockPosition);
    s.uq = CurrentController(Wrap32(std::int64_t{currentReference} - TruncToInt32(s.iq)));
    s.k = 32767 / Vsi;
    const double iq = s.iq;
    const double n = s.n;
    const double uq = s.uq;
    // One explicit Euler step of Li di/dt = u - Ri i - n/kn, with voltages taken as uq / k and the
    // result converted back into the drive's current scaling.
    s.iq = iq +
           (uq / s.k - Ri * iq / 992.0 / kiq * kC - n / kn) * 0.00005 * 992.0 * kiq * 1.414214 / Li;
    DcLinkStep(s.iq, s.uq);
    s.I_A = s.iq / kCurrentScale / kiq / std::sqrt(2.0);
    s.Te = s.I_A * km;
    // The motor starts only when the torque beyond dynamic friction, plus the load, exceeds mr;
    // once it turns, it keeps being accelerated. For example, Te = 0.5, mr = 0.2 and n = 0 give
    // alpha = 0.3 / J.
    if (std::fabs(s.Te - kMdyn * s.n) + ML > mr || std::fabs(s.n) > 0.0001) {
        const double sign = s.n >= 0 ? 1.0 : -1.0;
        s.alpha = ((s.Te - sign * mr) - kMdyn * s.n - ML) / J;
    } else {
        s.alpha = 0; // static friction holds the motor
    }
    // alpha in rad/s^2 becomes rpm through 60 / (2 pi). At 7500 rpm the position gains 125 * 16384
    // * 50 us = 102.4 increments per step.
    s.n = s.n + s.alpha * 60 * 0.5 / kPi * kPlantStep;
    s.truePosition = s.truePosition + (1.0 / 60) * s.n * 16384 * kPlantStep;
}

// The controllers see the measurement of the previous sample, and the current reference is held
// for all ten plant steps. The measured speed is 16 times the change per sample, so 64 increments
// read as 1024.
[[gnu::always_inline]] inline TMotSim::Control
TMotSim::Run::Sample(SpeedLimits& limits, QuantisationNoise& noise, bool positionControl,
                     std::int32_t setpoint, double blockPosition) {
    const std::int32_t speedReference =
        positionControl ? PositionController(TruncToInt32(setpoint - s.measuredPosition))
                        : setpoint;
    const std::int32_t currentReference =
        SpeedController(limits, TruncToInt32(speedReference - s.measuredSpeed));
    for (int i = 0; i < kPlantStepsPerSample; ++i) {
        PlantStep(limits, blockPosition, currentReference);
    }
    s.previousMeasuredPosition = s.measuredPosition;
    s.measuredPosition = s.truePosition;
    if (noise.Enabled()) {
        // Quantisation noise of the measuring system, +-0.5 increment.
        s.measuredPosition += noise.Next() * kInv32767 - 0.5;
    }
    s.measuredSpeed = (s.measuredPosition - s.previousMeasuredPosition) * 16;
    s.speedInteger = TruncToInt32(s.measuredSpeed);
    return {speedReference, currentReference};
}

// The same step that RunSamples takes, but on run_ and without recording. The block position is
// read after NextSetpoint, which may have moved to another block.
TMotSim::Control TMotSim::StepGenerator() {
    const SetpointStep step =
        generator_.NextSetpoint(run_.s.measuredPosition, run_.s.speedInteger, limits_);
    const double blockPosition = generator_.Table()[generator_.CurrentBlock()].position;
    return run_.Sample(limits_, noise_, IsPositionMode(step.mode), step.setpoint, blockPosition);
}

// The target also stands as the block position for PowerLimitStep's KpPos check.
TMotSim::Control TMotSim::StepTo(std::int32_t position) {
    return run_.Sample(limits_, noise_, true, position, position);
}

// These wrappers act on run_ and limits_, so their effects carry into later single steps.
std::int32_t TMotSim::CurrentController(std::int32_t e) {
    return run_.CurrentController(e);
}

std::int32_t TMotSim::SpeedController(std::int32_t e) {
    return run_.SpeedController(limits_, e);
}

std::int32_t TMotSim::PositionController(std::int32_t e0) {
    return run_.PositionController(e0);
}

void TMotSim::PowerLimitStep() {
    run_.PowerLimitStep(limits_, generator_.Table()[generator_.CurrentBlock()].position);
}

void TMotSim::DcLinkStep(double iq, double uq) {
    run_.DcLinkStep(iq, uq);
}

// The chart's generator position and speed are rebuilt here. In position blocks the output is a
// position, and the speed is its change times 16; in speed blocks the output is a speed, and the
// position grows by speed / 16 per sample.
SimulationMessage TMotSim::RunSamples(SimulationRecorder& recorder) {
    const std::int64_t samples = SampleCount();
    recorder.Begin(static_cast<std::size_t>(RecordedCount()));
    const double F = positionFactor_;
    const double S = speedFactor_;

    double generatorPosition = startPosition_;
    double previousGeneratorPosition = startPosition_;
    double generatorSpeed = 0;
    double previousGeneratorSpeed = startSpeed_;

    Run r = run_;
    PlantState& s = r.s;
    SimulationMessage stop;
    SimulationValues v;
    for (std::int64_t counter = 0; counter < samples; ++counter) {
        const SetpointStep step =
            generator_.NextSetpoint(s.measuredPosition, s.speedInteger, limits_);
        const double output = generator_.Output();
        const bool positionBlock = IsPositionMode(step.mode);
        const double blockPosition = generator_.Table()[generator_.CurrentBlock()].position;
        const auto [speedReference, currentReference] =
            r.Sample(limits_, noise_, positionBlock, step.setpoint, blockPosition);

        if (positionBlock) {
            generatorSpeed = (output - previousGeneratorPosition) * 16;
            generatorPosition = output;
        } else {
            generatorSpeed = output;
            generatorPosition = generatorPosition + generatorSpeed * 0.0625;
        }
        previousGeneratorPosition = generatorPosition;
        const double generatorAcceleration = (generatorSpeed - previousGeneratorSpeed) * 128;
        previousGeneratorSpeed = generatorSpeed;

        // Extreme motor data (a huge Ra, a tiny or negative inertia) make the plant diverge;
        // from then on every value would be nonsense, so the run ends at the first such sample.
        if (!(std::isfinite(s.measuredSpeed) && std::isfinite(s.iq) && std::isfinite(s.alpha) &&
              std::isfinite(r.Vsi) && std::isfinite(generatorAcceleration))) {
            stop = NotFinite(counter);
            break;
        }

        // Samples at multiples of 10 are computed but not recorded, as RecordedCount expects. If
        // Record returns false, the run ends without a message.
        if (counter % 10 != 0) {
            v[0] = generatorPosition / F;
            v[1] = s.measuredPosition / F;
            v[2] = generatorSpeed / S * 0.0625;
            v[3] = s.measuredSpeed / S * 0.0625;
            v[4] = speedReference / S * 0.0625;
            v[5] = s.alpha * 0.5 / kPi * 16384 * 16 * 128 * 0.0005 * 0.0005;
            v[6] = generatorAcceleration;
            v[7] = r.Vsi;
            // Adding 0.5 before truncation rounds positive values. For example, iq = 992 gives
            // 999.02 + 0.5, stored as 999.
            v[8] = static_cast<std::int16_t>(TruncToInt32(s.iq * 33 * 1000 / 32768 + 0.5));
            v[9] = static_cast<std::int16_t>(
                TruncToInt32(currentReference * 33.0 * 1000 / 32768 + 0.5));
            v[10] = s.uq;
            // Finite but huge values may still overflow on their way into the chart's units.
            if (!std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); })) {
                stop = NotFinite(counter);
                break;
            }
            if (!recorder.Record(counter, counter * 0.0005, v)) {
                break;
            }
        }
        // Progress comes at sample 0 and every 20000 samples after. A final call with done equal
        // to total follows the loop, also after an early stop.
        if (progress_ && counter % kProgressInterval == 0) {
            progress_(counter, samples);
        }
    }
    run_ = r;
    if (progress_) {
        progress_(samples, samples);
    }
    return stop;
}
