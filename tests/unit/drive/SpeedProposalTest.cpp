#include "SpeedProposal.h"

#include <gtest/gtest.h>

#include <cmath>

using SetupCodes::AxisType;

TEST(SpeedProposalTest, MotorSpeedTruncatesTowardZero) {
    EXPECT_EQ(SpeedProposal::MotorSpeed(16384), 62); // 16384000 / 262144 = 62.5
    EXPECT_EQ(SpeedProposal::MotorSpeed(32768), 0);
    EXPECT_EQ(SpeedProposal::MotorSpeed(32767 + 16384 + 1), -62);
}

TEST(SpeedProposalTest, PossibleSpeedFollowsAxisUnitGearAndTimeUnit) {
    const struct {
        AxisType axis;
        int unitItem;
        std::int32_t gear;
        std::int32_t travel;
        const char* timeUnit;
        float expected;
    } cases[] = {
        // 62 / 6.3 * 2.2 mm per revolution, in um/s
        {AxisType::Linear, 2, 63000, 22000, "s", float(float(float(62 / 6.3) * 2.2) * 1000.0f)},
        {AxisType::Linear, 3, 10000, 10000, "min", 62.0f * 60},
        {AxisType::Linear, 3, 10000, 10000, "h", 62.0f * 3600},
        {AxisType::Rotary, 4, 20000, 0, "s", 31.0f * 360},
        // A gear ratio of 0 proposes nothing.
        {AxisType::Linear, 2, 0, 22000, "s", 0.0f},
        {AxisType::Rotary, 1, 0, 0, "h", 0.0f},
    };
    for (const auto& c : cases) {
        SpeedProposal::Axis axis{c.axis, c.unitItem, c.gear, c.travel, c.timeUnit};
        const std::optional<float> s = SpeedProposal::PossibleSpeed(62, axis);
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(*s, c.expected) << c.unitItem << " " << c.gear << " " << c.timeUnit;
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
