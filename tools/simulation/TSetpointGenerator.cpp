/*
 * Produces one set-point per sample from a table of motion blocks: a speed for blocks of kind 0,
 * and a position in increments for kinds 1 (absolute target) and 2 (relative target); other kinds
 * leave the output unchanged. On entering a block it plans its ramp times (kPlan), then advances
 * them each sample (kRunning). BlockEnd counts the dwell and reads the next row's time as a loop
 * marker to go on, repeat a loop or halt. Each block also sets the speed controller's limits from
 * its current. Start must come before NextSetpoint.
 */
#include "TSetpointGenerator.h"

#include "FixedPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using fixed_point::TruncToInt32;

namespace {

// Mode flag: the dwell counts every sample of the block, not only those after the ramp.
constexpr std::int32_t kDwellFromStart = 0x10;
// Mode flag: halt after this block instead of moving on.
constexpr std::int32_t kHaltAfter = 0x20;

// Speed blocks advance their ramp time by 1/128 per sample, position blocks by 1/64.
constexpr float kSpeedTimeStep = 0.0078125f;
constexpr float kPositionTimeStep = 0.015625f;

// Ramp times divide by these rates, so a rate of 0 becomes 1.
float OrOne(double value) {
    return value == 0 ? 1.0f : static_cast<float>(value);
}

} // namespace

// Rows beyond the given blocks keep their old contents.
void TSetpointGenerator::LoadBlocks(std::span<const RefTab_st> blocks) {
    const auto count = std::min<std::size_t>(blocks.size(), kTableSize);
    std::copy_n(blocks.begin(), count, table_.begin());
}

// passes_ = 0 makes the next NextSetpoint take the measured position and speed as the starting
// point. A start block of -3 starts at row 0.
void TSetpointGenerator::Start(int startBlock) {
    current_ = std::clamp(startBlock, 0, kTableSize - 1);
    loopStart_ = 0;
    passes_ = 0;
    keepTarget_ = false;
}

SetpointStep TSetpointGenerator::NextSetpoint(double measuredPosition, std::int32_t speedInteger,
                                              SpeedLimits& limits) {
    const RefTab_st& block = table_[current_];
    const SetpointStep step{0, block.mode};

    if (passes_ == 0) {
        vStart_ = static_cast<float>(speedInteger);
        blockPosition_ = static_cast<float>(measuredPosition);
        previousOutput_ = blockPosition_;
        passes_ = 1;
        dwell_ = 0;
        phase_ = kPlan;
    }

    // A halted generator at zero speed computes nothing more and keeps returning its last output.
    if (!(phase_ == kHalted && vStart_ == 0)) {
        const int kind = block.mode & 0x0F;
        if (kind == 0) {
            SpeedBlock(block, limits);
        } else if (kind == 1 || kind == 2) {
            PositionBlock(block, kind, limits);
        }
    }

    previousOutput_ = output_;
    return {TruncToInt32(output_), step.mode};
}

// Restarts the present block from the measured state. A position block keeps its planned target,
// so a relative move is not measured again from the new position.
void TSetpointGenerator::Resume(double measuredPosition, std::int32_t speedInteger) {
    if (passes_ == 0 || phase_ == kHalted) {
        return;
    }
    vStart_ = static_cast<float>(speedInteger);
    blockPosition_ = static_cast<float>(measuredPosition);
    output_ = previousOutput_ = blockPosition_;
    phase_ = kPlan;
    const int kind = table_[current_].mode & 0x0F;
    keepTarget_ = kind == 1 || kind == 2;
}

// For example, satOutSpd = 30000 and current = 2000 give a range of 2767, so the headroom is
// 30767. With satIntSpdBase = 31000 the integrator limit is 32767 - 1767 / 2767 * 2000, truncated
// to 31489. A current beyond the range restores the configured limits.
void TSetpointGenerator::ApplyCurrentLimit(double current, SpeedLimits& limits) {
    // Headrooms may be any 32-bit value, so their distances to 32767 need more than 32 bits.
    const std::int64_t range = 32767 - std::int64_t{limits.satOutSpd};
    if (static_cast<double>(range) >= current) {
        limits.headroom = TruncToInt32(32767 - current);
        limits.headroomBase = limits.headroom;
        // The integrator's range shrinks in the same proportion as the output's.
        const auto integratorRange =
            static_cast<double>(32767 - std::int64_t{limits.satIntSpdBase});
        limits.satIntSpd =
            TruncToInt32(32767 - integratorRange / static_cast<double>(range) * current);
    } else {
        limits.headroom = limits.satOutSpd;
        limits.headroomBase = limits.satOutSpd;
        limits.satIntSpd = limits.satIntSpdBase;
    }
}

void TSetpointGenerator::SpeedBlock(const RefTab_st& block, SpeedLimits& limits) {
    if (phase_ == kPlan) {
        t_ = 0;
        vmax_ = static_cast<float>(block.speed);
        acceleration_ = OrOne(block.acceleration);
        deceleration_ = OrOne(block.deceleration);
        ApplyCurrentLimit(block.current, limits);
        const float a = acceleration_;
        const float d = deceleration_;
        // There are three cases: a sign change brakes to 0 and then ramps the other way, a faster
        // start decelerates, and otherwise the block accelerates. For example, a start of 1000, a
        // target of 3000 and a = 100 give t1 = 20, reached after 2560 samples.
        if ((vStart_ < 0) != (block.speed < 0)) {
            // Brake to standstill, then accelerate the other way.
            t1_ = std::fabs(vStart_) / d;
            tEnd_ = std::fabs(vmax_) / a + t1_;
        } else if (std::llabs(TruncToInt32(vStart_)) > std::fabs(vmax_)) {
            t1_ = std::fabs(vmax_ - vStart_) / d;
            tEnd_ = t1_;
        } else {
            t1_ = std::fabs(vmax_ - vStart_) / a;
            tEnd_ = t1_;
        }
        phase_ = kRunning;
    }

    t_ = t_ + kSpeedTimeStep;
    const float a = acceleration_;
    const float d = deceleration_;
    if (t_ < t1_) {
        if (vStart_ < 0) {
            output_ = vmax_ > vStart_ ? vStart_ + t_ * d : vStart_ - t_ * a;
        } else {
            output_ = vmax_ > vStart_ ? vStart_ + t_ * a : vStart_ - t_ * d;
        }
    } else if (t_ < tEnd_) {
        output_ = vmax_ > 0 ? (t_ - t1_) * a : -(t_ - t1_) * a;
    } else {
        output_ = vmax_;
        if (!(block.mode & kDwellFromStart)) {
            ++dwell_;
        }
    }
    // The position follows the speed, so a following position block starts from where this one
    // ends.
    blockPosition_ = static_cast<float>(blockPosition_ + output_ * 0.0625);
    BlockEnd(block, Kind::Speed);
}

void TSetpointGenerator::PositionBlock(const RefTab_st& block, int kind, SpeedLimits& limits) {
    if (phase_ == kPlan) {
        t_ = 0;
        vmax_ = static_cast<float>(block.speed);
        acceleration_ = OrOne(block.acceleration);
        deceleration_ = OrOne(block.deceleration);
        ApplyCurrentLimit(block.current, limits);
        const float a = acceleration_;
        const float d = deceleration_;

        // Kind 1 takes the block position as the target; kind 2 adds it to the start.
        if (!keepTarget_) {
            target_ = kind == 1 ? TruncToInt32(block.position)
                                : TruncToInt32(blockPosition_ + block.position);
        }
        keepTarget_ = false;
        const float dist = std::fabs(target_ - blockPosition_);
        backwards_ = target_ < blockPosition_;
        const float sum = d + a;

        if (vmax_ == 0) {
            // The block gives a travel time instead of a speed.
            const double D = block.time * block.time - 4096 * sum / d / a * dist;
            // A negative D has no real root, so the speed falls back to 32767.
            vmax_ = D >= 0
                        ? static_cast<float>((block.time - std::sqrt(D)) / sum * 0.0078125 * d * a)
                        : 32767.0f;
        }

        const float r = vmax_ / d;
        // In the triangular case tEnd_ equals t1_, so the constant-speed segment is skipped and
        // pDec_ is not needed.
        if (vmax_ * r * 4 > dist * a / sum) {
            // The speed is never reached: triangular profile.
            const float q = a / d;
            t1_ = std::sqrt(dist / (sum * q));
            tEnd_ = t1_;
            t2_ = t1_ * q + t1_;
        } else {
            const float u = vmax_ / a;
            t1_ = 2 * u;
            tEnd_ = static_cast<float>(dist / vmax_ * 0.25 - u - r + t1_);
            t2_ = 2 * r + tEnd_;
            pDec_ = backwards_ ? blockPosition_ - vmax_ * u * 4 : blockPosition_ + vmax_ * u * 4;
        }
        phase_ = kRunning;
    }

    t_ = t_ + kPositionTimeStep;
    const float a = acceleration_;
    const float d = deceleration_;
    // While vStart_ is nonzero, the plan waits. For example, a start speed of 100 with d = 10
    // brakes for t < 20, or 1280 samples; then the stopping point becomes the new start, and the
    // block is planned again from rest.
    if (vStart_ != 0) {
        // The block began while the generator was moving: brake to standstill first.
        const float braked = vStart_ > 0 ? t_ * vStart_ * 4 + blockPosition_ - d * t_ * t_
                                         : t_ * vStart_ * 4 + blockPosition_ + d * t_ * t_;
        if (std::llabs(TruncToInt32(vStart_)) / d * 2 > t_) {
            output_ = braked;
        } else {
            blockPosition_ = braked;
            vStart_ = 0;
            if (phase_ != kHalted) {
                phase_ = kPlan;
            }
            output_ = blockPosition_;
            previousOutput_ = blockPosition_;
        }
    } else if (t_ < t1_) {
        output_ = backwards_ ? blockPosition_ - a * t_ * t_ : blockPosition_ + a * t_ * t_;
    } else if (t_ < tEnd_) {
        output_ = backwards_ ? pDec_ - (t_ - t1_) * vmax_ * 4 : pDec_ + (t_ - t1_) * vmax_ * 4;
    } else if (t_ < t2_) {
        output_ = backwards_ ? target_ + (t2_ - t_) * d * (t2_ - t_)
                             : target_ - (t2_ - t_) * (t2_ - t_) * d;
    } else {
        output_ = previousOutput_;
        if (!(block.mode & kDwellFromStart)) {
            ++dwell_;
        }
    }
    BlockEnd(block, Kind::Position);
}

// With a marker of -3 after a block, passes 1 and 2 jump back to loopStart_, and at passes_ = 3
// the block after the marker follows, so the loop body runs three times. A marker equal to
// kEndlessLoop resets passes_ to 1 instead of counting.
void TSetpointGenerator::BlockEnd(const RefTab_st& block, Kind kind) {
    if (block.mode & kDwellFromStart) {
        ++dwell_;
    }
    if (dwell_ < block.time) {
        return;
    }
    if (kind == Kind::Speed) {
        vStart_ = static_cast<float>(output_);
        dwell_ = 0;
    }
    if (block.time <= 0) {
        // The current block is itself a loop marker: a new loop starts after it.
        if (MoveTo(current_ + 1, kind)) {
            loopStart_ = current_;
            passes_ = 1;
        }
        return;
    }

    const bool haltAfter = (block.mode & kHaltAfter) != 0;
    const int next = current_ + 1;
    // Past the table there is no marker: the block is followed as by an ordinary one.
    if (next >= kTableSize || table_[next].time > 0) {
        if (haltAfter) {
            Halt(kind);
        } else if (MoveTo(next, kind)) {
            HandOver(kind);
        }
        return;
    }

    const double marker = table_[next].time;
    if (std::llabs(TruncToInt32(marker)) > passes_) {
        passes_ = marker == kEndlessLoop ? 1 : passes_ + 1;
        MoveTo(loopStart_, kind);
        HandOver(kind);
        return;
    }

    if (haltAfter) {
        Halt(kind);
    } else if (MoveTo(current_ + 2, kind)) {
        loopStart_ = current_;
        passes_ = 1;
        HandOver(kind);
    }
}

// Past the table's end the generator halts and returns false, so callers skip the handover.
bool TSetpointGenerator::MoveTo(int index, Kind kind) {
    if (index >= kTableSize) {
        Halt(kind);
        return false;
    }
    current_ = index;
    dwell_ = 0;
    phase_ = kPlan;
    keepTarget_ = false;
    return true;
}

// The next block starts at the last position set-point, with the last change times 16 as its
// speed. For speed blocks BlockEnd has already stored the end speed.
void TSetpointGenerator::HandOver(Kind kind) {
    if (kind == Kind::Position) {
        blockPosition_ = static_cast<float>(output_);
        vStart_ = static_cast<float>((output_ - previousOutput_) * 16);
    }
}

// A halted position block restarts its timing from its last output and speed, so a moving
// set-point brakes to a stop before NextSetpoint stops computing.
void TSetpointGenerator::Halt(Kind kind) {
    phase_ = kHalted;
    if (kind == Kind::Speed) {
        vStart_ = 0;
        --dwell_;
        return;
    }
    if (t2_ > 0) {
        blockPosition_ = static_cast<float>(output_);
        vStart_ = static_cast<float>((output_ - previousOutput_) * 16);
        t_ = 0;
        t1_ = tEnd_ = t2_ = 0;
        --dwell_;
    }
}
