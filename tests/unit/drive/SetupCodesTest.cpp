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

// A percentage written by leaving the field and read back by the upload comes back unchanged;
// so does one written by the download, up to the point where its factor 163 falls a whole
// percent short of 163.84.
TEST(SetupCodesTest, RelativeSpeedSurvivesARoundTrip) {
    for (std::int32_t percent = SetupCodes::kLowestRelativeSpeed;
         percent <= SetupCodes::kHighestRelativeSpeed; ++percent) {
        EXPECT_EQ(SetupCodes::RelativeSpeedText(SetupCodes::RelativeSpeedForLeave(percent)),
                  QString::number(percent));
        if (percent <= 97) {
            EXPECT_EQ(SetupCodes::RelativeSpeedText(SetupCodes::RelativeSpeedForDownload(percent)),
                      QString::number(percent));
        }
    }
}

TEST(SetupCodesTest, RelativeSpeedRangeIsWhatTheWordHolds) {
    const struct {
        std::int64_t percent;
        bool allowed;
    } cases[] = {{0, true},    {199, true},     {200, false},      {-1, false},
                 {-50, false}, {131072, false}, {1LL << 40, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetupCodes::RelativeSpeedAllowed(c.percent), c.allowed) << c.percent;
    }
    EXPECT_LE(SetupCodes::RelativeSpeedForLeave(SetupCodes::kHighestRelativeSpeed), 32767);
    EXPECT_GT(static_cast<std::int64_t>(SetupCodes::kHighestRelativeSpeed + 1) * 16384 / 100,
              32767);
}

TEST(SetupCodesTest, RelativeSpeedFirmwareAndValueWords) {
    EXPECT_EQ(SetupCodes::RelativeSpeedForDownload(100), 16300);
    EXPECT_EQ(SetupCodes::RelativeSpeedForLeave(100), 16384);
    EXPECT_EQ(SetupCodes::RelativeSpeedForLeave(25), 4096);
    const struct {
        std::int32_t driveValue;
        const char* text;
    } texts[] = {
        {16384, "100"}, {4095, "25"}, {-4095, "-25"},   {8191, "50"}, {81, "0"},
        {82, "1"},      {-82, "-1"},  {32767, "200"},   {815, "5"},   {16300, "99"},
        {0, "0"},       {-81, "0"},   {-32768, "-200"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(SetupCodes::RelativeSpeedText(t.driveValue), t.text) << t.driveValue;
    }

    EXPECT_EQ(SetupCodes::FirmwareText(0x1203), "VOTR Firmware 1.2.3");
    EXPECT_EQ(SetupCodes::FirmwareText(0xFAFF), "VOTR Firmware 15.10.255");
}
