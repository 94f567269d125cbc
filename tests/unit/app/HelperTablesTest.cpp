#include "DpErrorNames.h"
#include "MotorParameterTable.h"

#include <gtest/gtest.h>

namespace {

TEST(DpErrorNamesTest, NamesCodesAndDescribesCodesOutsideTheTableAsUnknown) {
    DpErrorNames names;
    EXPECT_EQ(names.name(0), QStringLiteral("DP_NO_ERROR"));
    EXPECT_EQ(names.name(10), QStringLiteral("DP_ILL_ADDRESS"));
    EXPECT_EQ(names.name(21), QStringLiteral("DP_NORESULT"));
    EXPECT_EQ(names.name(22), QString());
    EXPECT_EQ(names.name(99), QString());
    for (int code : {-1, 100, 255, 70000}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(names.name(code).startsWith(QStringLiteral("unknown")))
            << names.name(code).toStdString();
    }
    names.prepareForConnection();
    EXPECT_EQ(names.name(10), QStringLiteral("BUSY_INTERFACE"));
    EXPECT_EQ(names.name(99), QStringLiteral("INVALID_BAUDRATE"));
}

TEST(MotorParameterTableTest, StemsFollowTheNumbersInTheTabsOrder) {
    MotorParameterTable table;
    ASSERT_EQ(table.entries().size(), 33u);
    EXPECT_TRUE(table.entries().front().stem.isEmpty()) << "stems come with fill()";
    table.fill();
    const auto& e = table.entries();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(e[static_cast<std::size_t>(i)].number, 542 + i);
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(e[static_cast<std::size_t>(16 + i)].number, 559 + 2 * i);
    }
    const std::vector<std::uint16_t> lastSeven = {651, 657, 660, 652, 654, 655, 646};
    for (std::size_t i = 0; i < lastSeven.size(); ++i) {
        EXPECT_EQ(e[26 + i].number, lastSeven[i]);
    }
    EXPECT_EQ(e[0].stem, QStringLiteral("_pole_pairs"));
    EXPECT_EQ(e[25].stem, QStringLiteral("_a_nut"));
    EXPECT_EQ(e[32].stem, QStringLiteral("MTTol"));
}

} // namespace
