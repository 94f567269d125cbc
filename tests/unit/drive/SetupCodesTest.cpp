#include "SetupCodes.h"

#include <gtest/gtest.h>

using SetupCodes::AxisType;

TEST(SetupCodesTest, PositionUnitCodesMapBothWaysForEachAxisType) {
    const struct {
        AxisType axis;
        int code;
        std::optional<int> item;
        const char* text;
    } cases[] = {
        {AxisType::Linear, -1, 0, "inc"},
        {AxisType::Linear, -9, 1, "nm"},
        {AxisType::Linear, -6, 2, "um"},
        {AxisType::Linear, -3, 3, "mm"},
        {AxisType::Linear, 0, 4, "m"},
        {AxisType::Linear, 3, 5, "km"},
        {AxisType::Rotary, -1, 0, "Inc"},
        {AxisType::Rotary, 0, 1, "rad"},
        {AxisType::Rotary, 79, 2, "''"},
        {AxisType::Rotary, 78, 3, "'"},
        {AxisType::Rotary, 0x50, 4, "°"},
        {AxisType::Rotary, 81, 5, "gon"},
        // Codes the axis type does not know.
        {AxisType::Linear, 0x50, std::nullopt, ""},
        {AxisType::Linear, 79, std::nullopt, ""},
        {AxisType::Rotary, -9, std::nullopt, ""},
        {AxisType::Rotary, 3, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << int(c.axis) << " code " << c.code);
        const std::optional<int> item =
            SetupCodes::PositionUnitItem(c.axis, static_cast<std::int8_t>(c.code));
        ASSERT_EQ(item, c.item);
        if (item) {
            EXPECT_EQ(SetupCodes::PositionUnitItems(c.axis, true).at(*item),
                      QString::fromUtf8(c.text));
            EXPECT_EQ(SetupCodes::PositionUnitCode(c.axis, *item), c.code);
        }
    }
    EXPECT_EQ(SetupCodes::PositionUnitItems(AxisType::Linear).first(), "Inc");
    EXPECT_FALSE(SetupCodes::PositionUnitCode(AxisType::Linear, 6));
    EXPECT_FALSE(SetupCodes::PositionUnitCode(AxisType::Rotary, -1));
}

TEST(SetupCodesTest, AxisAndTimeUnitCodes) {
    EXPECT_EQ(SetupCodes::AxisFromCode(1), AxisType::Linear);
    EXPECT_EQ(SetupCodes::AxisFromCode(12), AxisType::Rotary);
    EXPECT_FALSE(SetupCodes::AxisFromCode(5));
    EXPECT_EQ(SetupCodes::AxisFromText("linear movement"), AxisType::Linear);
    EXPECT_EQ(SetupCodes::AxisFromText("rotational movement"), AxisType::Rotary);
    EXPECT_EQ(SetupCodes::AxisFromText("Rundachse"), AxisType::Rotary);
    EXPECT_FALSE(SetupCodes::AxisFromText("Empfang ungültig"));

    const struct {
        std::uint8_t code;
        const char* text;
    } times[] = {{72, "h"}, {67, "min"}, {0, "s"}, {'x', "x"}};
    for (const auto& t : times) {
        EXPECT_EQ(SetupCodes::TimeUnitText(t.code), t.text) << int(t.code);
    }
    EXPECT_EQ(SetupCodes::TimeUnitCode(0), 72);
    EXPECT_EQ(SetupCodes::TimeUnitCode(2), 0);
    EXPECT_FALSE(SetupCodes::TimeUnitCode(-1));
    EXPECT_FALSE(SetupCodes::TimeUnitCode(3));
}

TEST(SetupCodesTest, RelativeSpeedFirmwareAndValueWords) {
    EXPECT_EQ(SetupCodes::RelativeSpeedForDownload(100), 16300);
    EXPECT_EQ(SetupCodes::RelativeSpeedForLeave(100), 16384);
    EXPECT_EQ(SetupCodes::RelativeSpeedForLeave(25), 4096);
    EXPECT_EQ(SetupCodes::RelativeSpeedText(16384), "100");
    EXPECT_EQ(SetupCodes::RelativeSpeedText(4095), "24");
    EXPECT_EQ(SetupCodes::RelativeSpeedText(-4095), "-24");

    EXPECT_EQ(SetupCodes::FirmwareText(0x1203), "VOTR Firmware 1.2.3");
    EXPECT_EQ(SetupCodes::FirmwareText(0xFAFF), "VOTR Firmware 15.10.255");
}
