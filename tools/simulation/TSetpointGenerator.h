#pragma once

#include "RefTab_st.h"

#include <array>
#include <cstdint>
#include <span>

// What the generator reads of the controllers and what it writes back: a block's current limit
// narrows the speed controller's output and integrator range.
struct SpeedLimits {
    std::int32_t satOutSpd = 0;     // configured output headroom (_sat_out_spd)
    std::int32_t satIntSpdBase = 0; // configured integrator headroom
    std::int32_t headroom = 0;      // present output headroom
    std::int32_t headroomBase = 0;
    std::int32_t satIntSpd = 0; // present integrator headroom
};

struct SetpointStep {
    std::int32_t setpoint = 0; // the output truncated
    std::int32_t mode = 0;     // mode word of the block that was current when the step began
};

// Executes the traversing blocks once per 0.5 ms sample: speed ramps for speed blocks, a
// trapezoid or triangle for position blocks, dwell times, loops and halts. Its floats and the
// block table survive from one run to the next, as in the drive.
class TSetpointGenerator {
public:
    static constexpr int kTableSize = 20;
    static constexpr std::int32_t kEndlessLoop = -32767;

    // Copies the blocks into entries 0, 1, ... (at most the table's 20); later entries keep what
    // an earlier run left there.
    void LoadBlocks(std::span<const RefTab_st> blocks);
    const std::array<RefTab_st, kTableSize>& Table() const { return table_; }

    // Prepares a run: the generator initialises itself from the measured values at its first
    // call. startBlock must lie within the table.
    void Start(int startBlock);

    SetpointStep NextSetpoint(double measuredPosition, std::int32_t speedInteger,
                              SpeedLimits& limits);

    // Continues the present block after the drive has held the axis elsewhere (an intermediate
    // stop): the block is planned again from the measured values, a position block towards the
    // target it had. Loops, passes and the dwell go on as they were.
    void Resume(double measuredPosition, std::int32_t speedInteger);

    // A block's current limit (32768 = 33 A) narrows the speed controller's output and its
    // integrator in proportion; a limit beyond the configured output gives the configured ranges.
    static void ApplyCurrentLimit(double current, SpeedLimits& limits);

    double Output() const { return output_; }
    int CurrentBlock() const { return current_; }
    int LoopStart() const { return loopStart_; }
    int PassCounter() const { return passes_; }
    bool Halted() const { return phase_ == kHalted; }
    // Halted and no longer braking: the output holds from now on.
    bool Holding() const { return phase_ == kHalted && vStart_ == 0; }
    std::int32_t Target() const { return target_; }

private:
    enum Phase { kPlan = 0, kRunning = 1, kHalted = 2 };
    enum class Kind { Speed, Position };

    void SpeedBlock(const RefTab_st& block, SpeedLimits& limits);
    void PositionBlock(const RefTab_st& block, int kind, SpeedLimits& limits);
    void BlockEnd(const RefTab_st& block, Kind kind);
    void HandOver(Kind kind);
    void Halt(Kind kind);
    // Moves to entry index and plans it; past the table the generator halts and holds.
    bool MoveTo(int index, Kind kind);

    std::array<RefTab_st, kTableSize> table_{};

    int current_ = 0;
    int loopStart_ = 0;
    std::int32_t passes_ = 0;
    // A dwell may outlast 2^31 samples (12 days) in a long run.
    std::int64_t dwell_ = 0;
    int phase_ = kPlan;
    bool backwards_ = false;
    std::int32_t target_ = 0;
    bool keepTarget_ = false;

    float blockPosition_ = 0;
    float acceleration_ = 0;
    float deceleration_ = 0;
    float vmax_ = 0;
    float vStart_ = 0;
    float t_ = 0;
    float t1_ = 0;
    float tEnd_ = 0;
    float t2_ = 0;
    float pDec_ = 0;

    double output_ = 0;
    double previousOutput_ = 0;
};
