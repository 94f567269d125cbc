#include "SpeedProposal.h"

#include <gtest/gtest.h>

#include <cmath>

using SetupCodes::AxisType;

TEST(SpeedProposalTest, MotorSpeedTruncatesTowardZero) {
    EXPECT_EQ(SpeedProposal::MotorSpeed(16384), 62); // 16384000 / 262144 = 62.5
    EXPECT_EQ(SpeedProposal::MotorSpeed(32768), 0);
    EXPECT_EQ(SpeedProposal::MotorSpeed(32767 + 16384 + 1), -62);
}

// Expected values worked out apart from the program, in 32-bit floats rounded after every step:
// s = n / (gear * 0.0001), times travel * 0.0001 on a linear axis, times the unit factor, times
// 60 or 3600 for "min" or "h". Motor speed 62 (parameter 300 index 569 at its default 16384),
// gear 6.3, travel 2.2 mm per revolution unless the row says otherwise. Every unit item of both
// axis types appears, so each factor is checked.
TEST(SpeedProposalTest, PossibleSpeedFollowsAxisUnitGearAndTimeUnit) {
    const struct {
        AxisType axis;
        int unitItem;
        std::int32_t gear;
        std::int32_t travel;
        const char* timeUnit;
        float expected;
    } cases[] = {
        {AxisType::Linear, 0, 63000, 22000, "s", 0x1.5a69a6p+18f},   // 354726.59375
        {AxisType::Linear, 1, 63000, 22000, "s", 0x1.4a5d6ap+24f},   // 21650794.0
        {AxisType::Linear, 2, 63000, 22000, "s", 0x1.524b2cp+14f},   // 21650.79296875
        {AxisType::Linear, 3, 63000, 22000, "s", 0x1.5a69a6p+4f},    // 21.650793075561523
        {AxisType::Linear, 4, 63000, 22000, "s", 0x1.62ba04p-6f},    // 0.02165079489350319
        {AxisType::Linear, 5, 63000, 22000, "s", 0x1.6b3d72p-16f},   // 2.1650792405125685e-05
        {AxisType::Linear, 2, 63000, 22000, "min", 0x1.3d267ap+20f}, // 1299047.625
        {AxisType::Linear, 3, 63000, 22000, "h", 0x1.3076dap+16f},   // 77942.8515625
        {AxisType::Linear, 2, 10000, 10000, "s", 0x1.e46p+15f},      // 62000.0
        {AxisType::Rotary, 0, 63000, 22000, "s", 0x1.3aebaep+17f},   // 161239.359375
        {AxisType::Rotary, 1, 63000, 22000, "s", 0x1.eead12p+5f},    // 61.83450698852539
        {AxisType::Rotary, 2, 63000, 22000, "s", 0x1.853adap+23f},   // 12754285.0
        {AxisType::Rotary, 3, 63000, 22000, "s", 0x1.9f2db6p+17f},   // 212571.421875
        {AxisType::Rotary, 4, 63000, 22000, "s", 0x1.badb6cp+11f},   // 3542.85693359375
        {AxisType::Rotary, 5, 63000, 22000, "s", 0x1.ec104p+11f},    // 3936.5078125
        {AxisType::Rotary, 1, 63000, 0, "h", 0x1.b2c61cp+17f},       // 222604.21875
        {AxisType::Rotary, 4, 20000, 0, "min", 0x1.46f4p+19f},       // 669600.0
        {AxisType::Linear, 2, 0, 22000, "s", 0.0f},                  // 0.0
        {AxisType::Rotary, 1, 0, 0, "h", 0.0f},                      // 0.0
    };
    for (const auto& c : cases) {
        SpeedProposal::Axis axis{c.axis, c.unitItem, c.gear, c.travel, c.timeUnit};
        const std::optional<float> s = SpeedProposal::PossibleSpeed(62, axis);
        ASSERT_TRUE(s);
        EXPECT_EQ(*s, c.expected) << int(c.axis) << " " << c.unitItem << " " << c.gear << " "
                                  << c.timeUnit;
    }
    EXPECT_FALSE(SpeedProposal::PossibleSpeed(62, {AxisType::Linear, 6, 10000, 10000, "s"}));
    EXPECT_FALSE(SpeedProposal::PossibleSpeed(62, {AxisType::Rotary, -1, 10000, 0, "s"}));
}

TEST(SpeedProposalTest, TextsShowTheWholeSpeedWithItsUnit) {
    EXPECT_EQ(SpeedProposal::ReferenceText(21650.79f, "um", "s"), "P41 [100%] 17320um/s");
    EXPECT_EQ(SpeedProposal::MaximumText("Max. möglich:", 21650.79f, "um", "s"),
              "Max. möglich: 21650um/s");
    EXPECT_EQ(SpeedProposal::ReferenceText(0.0f, "mm", "min"), "P41 [100%] 0mm/min");
    // Far beyond any integer type the number is still printed whole.
    EXPECT_EQ(SpeedProposal::MaximumText("x", 1e20f, "m", "h"),
              QString("x ") + QString::number(std::trunc(double(1e20f)), 'f', 0) + "m/h");
}
