#include "TMotSim.h"

#include "FixedPoint.h"

#include <cmath>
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
constexpr std::int64_t kProgressInterval = 20000;

double Gain(std::int32_t K, std::int32_t sh) {
    return K * std::ldexp(1.0, sh) * kInv32767;
}

bool IsPositionMode(std::int32_t mode) {
    const int kind = mode & 0x0F;
    return kind == 1 || kind == 2;
}

} // namespace

std::string TMotSim::CheckInputs() const {
    if (motor_.JM + motor_.JL == 0) {
        return "The inertia JM + JL is 0; the motor cannot accelerate.";
    }
    struct Divisor {
        double value;
        const char* message;
    };
    const Divisor divisors[] = {
        {motor_.kn, "The speed constant kn is 0."},
        {motor_.kiq, "The current scaling factor kiq is 0."},
        {motor_.Li, "The winding inductance Li is 0."},
        {motor_.Cext, "The DC-link capacitance Cext is 0."},
        {motor_.Vs, "The supply voltage Vs is 0; the DC link would have no voltage."},
        {static_cast<double>(positionFactor_),
         "The position factor is 0; check the drive's gearing and unit parameters."},
        {speedFactor_, "The speed factor is 0: the position factor is smaller than the samples "
                       "per time unit, so no speed can be expressed."},
    };
    for (const auto& divisor : divisors) {
        if (divisor.value == 0) {
            return divisor.message;
        }
    }
    if (startBlock_ < 0 || startBlock_ >= TSetpointGenerator::kTableSize) {
        return "The start block must lie between 1 and 20.";
    }
    return {};
}

std::int64_t TMotSim::SampleCount() const {
    return simulationTime_ < 0 ? 0 : std::int64_t{simulationTime_} * 2000 + 1;
}

std::int64_t TMotSim::RecordedCount() const {
    // Every sample but those whose counter is a multiple of 10 (sample 0 among them).
    const std::int64_t samples = SampleCount();
    return samples - (samples + 9) / 10;
}

void TMotSim::PrepareRun(const std::vector<RefTab_st>& blocks) {
    s_ = PlantState{};
    generator_.LoadBlocks(blocks);

    mr_ = motor_.mr;
    kMdyn_ = motor_.kMdyn;
    ML_ = motor_.ML;
    J_ = motor_.JM + motor_.JL;
    Ri_ = motor_.Ri;
    Li_ = motor_.Li;
    km_ = motor_.km;
    kn_ = motor_.kn;
    kiq_ = motor_.kiq;
    Ra_ = motor_.Ra;
    Cext_ = motor_.Cext;
    Vs_ = motor_.Vs;

    const auto& c = controller_;
    KpCrt_ = Gain(c[kKpCrt], c[kShPCrt]);
    KiCrt_ = Gain(c[kKiCrt], c[kShICrt]);
    KpSpd_ = Gain(c[kKpSpd], c[kShPSpd]);
    KiSpd_ = Gain(c[kKiSpd], c[kShISpd]);
    limits_.satOutSpd = c[kSatOutSpd];
    limits_.headroom = c[kSatOutSpd];
    limits_.headroomBase = c[kSatOutSpd];
    limits_.satIntSpdBase = c[kSatIntSpd];
    limits_.satIntSpd = c[kSatIntSpd];
    KpPos_ = KpPosBase_ = Gain(c[kKpPos], c[kShPPos]);
    KiPos_ = Gain(c[kKiPos], c[kShIPos]);
    KdPos_ = Gain(c[kKdPos], c[kShDPos]);
    KdfPos_ = c[kKdfPos];

    Vsi_ = Vs_;
    s_.Vc = Vs_;
    s_.k = 32767 / Vsi_;

    generator_.Start(startBlock_);
    s_.speedInteger = startSpeed_;
    s_.measuredSpeed = startSpeed_;
    s_.truePosition = s_.previousMeasuredPosition = s_.measuredPosition = startPosition_;
    s_.n = startSpeed_ * std::ldexp(1.0, -14) * 0.0625 * 2000 * 60;
}

std::string TMotSim::Simulate(std::vector<RefTab_st> blocks, SimulationTrace& trace) {
    trace.Clear();
    std::string refusal = CheckInputs();
    if (!refusal.empty()) {
        return refusal;
    }
    PrepareRun(blocks);
    RunSamples(trace);
    return {};
}

std::int32_t TMotSim::CurrentController(std::int32_t e) {
    const std::int32_t satOut = controller_[kSatOutCrtq];
    const std::int32_t p = SaturateFixed(satOut, e * KpCrt_ * 65536);
    // The integrator may use what the proportional term leaves of the range.
    const std::int32_t headroom = Wrap32(std::int64_t{satOut} + std::llabs(p) / 65536);
    s_.currentIntegrator = SaturateFixed(headroom, e * KiCrt_ * 65536 + s_.currentIntegrator);
    return Wrap32(std::int64_t{p} + s_.currentIntegrator) / 65536;
}

std::int32_t TMotSim::SpeedController(std::int32_t e) {
    const std::int32_t p = SaturateFixed(limits_.headroom, e * KpSpd_ * 65536);
    s_.speedIntegrator = SaturateFixed(limits_.satIntSpd, e * KiSpd_ * 65536 + s_.speedIntegrator);
    return SaturateFixed(limits_.headroom, static_cast<double>(p) + s_.speedIntegrator) / 65536;
}

std::int32_t TMotSim::PositionController(std::int32_t e0) {
    // The halved error is reduced to 16 bits as the drive's register does; 0x8000 becomes -32767.
    const std::int32_t halved = e0 / 2;
    const std::int32_t e =
        SaturateFixed(0, Wrap32(std::int64_t{static_cast<std::uint32_t>(halved) << 16})) / 65536;

    const double d = (e - s_.previousError) * KdPos_;
    const double D = s_.derivativeMemory * KdfPos_ * kInv32767 + d;
    s_.previousError = e;
    s_.derivativeMemory = TruncToInt32(d);

    const std::int32_t satOut = controller_[kSatOutPos];
    const std::int32_t p = SaturateFixed(satOut, (e * KpPos_ + D) * 65536);
    s_.positionIntegrator =
        SaturateFixed(controller_[kSatIntPos], e * KiPos_ * 65536 + s_.positionIntegrator);
    const std::int32_t sum = SaturateFixed(satOut, static_cast<double>(p) + s_.positionIntegrator);
    return Wrap32(std::int64_t{sum} * 2) / 65536;
}

void TMotSim::PowerLimitStep() {
    if (lowVoltage_) {
        limits_.headroom = std::max(limits_.headroom - 40, limits_.headroomBase);
        const double blockPosition = generator_.Table()[generator_.CurrentBlock()].position;
        if (std::abs(TruncToInt32(s_.measuredPosition - blockPosition)) < 16 &&
            std::abs(s_.speedInteger) < 64) {
            KpPos_ = KpPosBase_;
        }
        return;
    }
    // A high DC-link voltage protects the output stage: the current limit falls in proportion
    // to FET_prot_PT / |speed| and the position gain is lowered.
    const std::int32_t protect = controller_[kFetProtPT];
    const std::int32_t speed = std::abs(s_.speedInteger);
    if (speed > protect) {
        const std::int32_t headroom =
            TruncToInt32(32767 - static_cast<double>(protect) / speed * 32767);
        limits_.headroom = std::max(headroom, limits_.headroomBase);
        KpPos_ = std::max(KpPos_ - 3.0, KpPosBase_ / 4);
    } else {
        limits_.headroom = limits_.headroomBase;
    }
}

void TMotSim::DcLinkStep(double iq, double uq) {
    double Idc = std::fabs((kC * iq / kiq_ / kCurrentScale) * (uq / s_.k / Vsi_));
    if (!lowVoltage_) {
        Idc = Idc - 50 / Vsi_;
    }
    if ((iq < 0) != (uq < 0)) {
        // The motor feeds energy back and charges the capacitor.
        s_.Vc = s_.Vc + Idc / Cext_ * kPlantStep;
        Vsi_ = s_.Vc + Idc * Ra_;
    } else {
        s_.Vc = s_.Vc - Idc / Cext_ * kPlantStep;
        if (s_.Vc < Vs_) {
            s_.Vc = Vs_;
        }
        Vsi_ = s_.Vc - Idc * Ra_;
    }
    lowVoltage_ = !(Vsi_ > 28.0);
}

void TMotSim::RunSamples(SimulationTrace& trace) {
    const std::int64_t samples = SampleCount();
    trace.Reserve(static_cast<std::size_t>(RecordedCount()));
    const double F = positionFactor_;
    const double S = speedFactor_;
    const double sqrt2 = std::sqrt(2.0);

    double generatorPosition = startPosition_;
    double previousGeneratorPosition = startPosition_;
    double generatorSpeed = 0;
    double previousGeneratorSpeed = startSpeed_;

    for (std::int64_t counter = 0; counter < samples; ++counter) {
        const SetpointStep step =
            generator_.NextSetpoint(s_.measuredPosition, s_.speedInteger, limits_);
        const double output = generator_.Output();
        const bool positionBlock = IsPositionMode(step.mode);

        const std::int32_t speedReference =
            positionBlock ? PositionController(TruncToInt32(step.setpoint - s_.measuredPosition))
                          : step.setpoint;
        const std::int32_t currentReference =
            SpeedController(TruncToInt32(speedReference - s_.measuredSpeed));

        for (int i = 0; i < kPlantStepsPerSample; ++i) {
            PowerLimitStep();
            s_.uq = CurrentController(Wrap32(std::int64_t{currentReference} - TruncToInt32(s_.iq)));
            s_.k = 32767 / Vsi_;
            const double iq = s_.iq;
            const double n = s_.n;
            const double uq = s_.uq;
            s_.iq = iq + (uq / s_.k - Ri_ * iq / 992.0 / kiq_ * kC - n / kn_) * 0.00005 * 992.0 *
                             kiq_ * 1.414214 / Li_;
            DcLinkStep(s_.iq, s_.uq);
            s_.I_A = s_.iq / kCurrentScale / kiq_ / sqrt2;
            s_.Te = s_.I_A * km_;
            if (std::fabs(s_.Te - kMdyn_ * s_.n) + ML_ > mr_ || std::fabs(s_.n) > 0.0001) {
                const double sign = s_.n >= 0 ? 1.0 : -1.0;
                s_.alpha = ((s_.Te - sign * mr_) - kMdyn_ * s_.n - ML_) / J_;
            } else {
                s_.alpha = 0; // static friction holds the motor
            }
            s_.n = s_.n + s_.alpha * 60 * 0.5 / kPi * kPlantStep;
            s_.truePosition = s_.truePosition + (1.0 / 60) * s_.n * 16384 * kPlantStep;
        }

        s_.previousMeasuredPosition = s_.measuredPosition;
        s_.measuredPosition = s_.truePosition;
        if (noise_.Enabled()) {
            // Quantisation noise of the measuring system, +-0.5 increment.
            s_.measuredPosition += noise_.Next() * kInv32767 - 0.5;
        }
        s_.measuredSpeed = (s_.measuredPosition - s_.previousMeasuredPosition) * 16;
        s_.speedInteger = TruncToInt32(s_.measuredSpeed);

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

        if (counter % 10 != 0) {
            auto& v = trace.values;
            trace.time.push_back(counter * 0.0005);
            v[0].push_back(generatorPosition / F);
            v[1].push_back(s_.measuredPosition / F);
            v[2].push_back(generatorSpeed / S * 0.0625);
            v[3].push_back(s_.measuredSpeed / S * 0.0625);
            v[4].push_back(speedReference / S * 0.0625);
            v[5].push_back(s_.alpha * 0.5 / kPi * 16384 * 16 * 128 * 0.0005 * 0.0005);
            v[6].push_back(generatorAcceleration);
            v[7].push_back(Vsi_);
            v[8].push_back(
                static_cast<std::int16_t>(TruncToInt32(s_.iq * 33 * 1000 / 32768 + 0.5)));
            v[9].push_back(static_cast<std::int16_t>(
                TruncToInt32(currentReference * 33.0 * 1000 / 32768 + 0.5)));
            v[10].push_back(s_.uq);
        }
        if (progress_ && counter % kProgressInterval == 0) {
            progress_(counter, samples);
        }
    }
    if (progress_) {
        progress_(samples, samples);
    }
}
