/*
 * Checks the parsers and serialisers for the bus parameter set, the slave parameter set and
 * configuration identifiers against the byte-for-byte sets in ProgramParameterSets.h. Each parser
 * returns a result that converts to true and is dereferenced for its fields, or converts to false
 * and carries a non-empty error(). The tests read fields back, check that toBytes reproduces the
 * bytes that were read, and alter or cut single bytes to show that sets whose lengths or values do
 * not fit are refused. The last test shows that a configuration over 244 bytes per direction is
 * refused both by a slave station and by the slave parameter parser.
 */
#include "BusParameters.h"
#include "ConfigurationIdentifiers.h"
#include "PlainSlaveDevice.h"
#include "ProgramParameterSets.h"
#include "SlaveParameters.h"
#include "SlaveStation.h"

#include <gtest/gtest.h>

using namespace vline;

TEST(BusParametersTest, ReadsTheIfakAndSoftingSets) {
    // Baud-rate code 6 must give 1,500,000 baud. TSL is read high byte first from offsets 4 and 5:
    // 0x0F, 0xFF gives 0x0FFF.
    const auto ifak = BusParameters::fromBytes(test_sets::busParameters(6));
    ASSERT_TRUE(ifak) << ifak.error();
    EXPECT_EQ(ifak->masterAddress, 1);
    EXPECT_EQ(ifak->baudRateCode, 6);
    EXPECT_EQ(ifak->baudRate(), 1'500'000u);
    EXPECT_EQ(ifak->slotTime, 0x0FFF);
    EXPECT_EQ(ifak->minStationDelay, 22);
    EXPECT_EQ(ifak->maxStationDelay, 60);
    EXPECT_EQ(ifak->quietTime, 0);
    EXPECT_EQ(ifak->setupTime, 55);
    // TTR spans offsets 12 to 15 (00 00 03 E8), so the four bytes are read high byte first to give
    // 1000.
    EXPECT_EQ(ifak->targetRotationTime, 1000u);
    EXPECT_EQ(ifak->gapUpdateFactor, 1);
    EXPECT_EQ(ifak->highestStationAddress, 126);
    EXPECT_EQ(ifak->maxRetryLimit, 1);
    // Offsets 20 and 21 hold 0x01 and 0xF4, which gives 500.
    EXPECT_EQ(ifak->minSlaveInterval, 500);
    EXPECT_EQ(ifak->pollTimeout, 0xFFFF);
    EXPECT_EQ(ifak->dataControlTime, 300);
    // The length field at offset 33 holds 34, yet 32 bytes come back, which is the size of the
    // field that appendName writes.
    ASSERT_EQ(ifak->masterUserData.size(), 32u);
    // appendName pads the name with zeros to 32 bytes, so building a string from data() stops at
    // the first zero after the 23 characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ifak->masterUserData.data())),
              "ifak system demo master");
    // The set written back is the set read.
    EXPECT_EQ(ifak->toBytes(), test_sets::busParameters(6));

    // The Softing variant uses code 9 and its own TSL bytes 0x01, 0x2C, which give 300.
    const auto softing = BusParameters::fromBytes(test_sets::busParameters(9, true));
    ASSERT_TRUE(softing) << softing.error();
    EXPECT_EQ(softing->baudRate(), 12'000'000u);
    EXPECT_EQ(softing->slotTime, 300);
    EXPECT_EQ(softing->minStationDelay, 15);
    EXPECT_EQ(softing->maxStationDelay, 150);
}

TEST(BusParametersTest, IdleTimesFollowTheSafetyMargin) {
    BusParameters p;
    p.quietTime = 9;
    p.setupTime = 16;
    p.minStationDelay = 11;
    p.maxStationDelay = 800;
    // TSYN 33 + (2 + 2 TSET + TQUI) = 76, against min_TSDR and max_TSDR.
    EXPECT_EQ(p.idleTimeAfterResponse(), 76u);
    // After a telegram that gets no answer, the idle time is max_TSDR alone, 800 here.
    EXPECT_EQ(p.idleTimeAfterUnacknowledged(), 800u);
    // Once min_TSDR (100) exceeds the computed 76, it becomes the result, so the larger of the two
    // is taken.
    p.minStationDelay = 100;
    EXPECT_EQ(p.idleTimeAfterResponse(), 100u);
}

TEST(BusParametersTest, RejectsSetsThatDoNotHold) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
        std::size_t truncateTo;
    };
    // A case either overwrites one byte at offset or, when truncateTo is non-zero, cuts the set to
    // that many bytes. The offsets are 1 Bus_Para_Len, 2 FDL_Add, 3 Baud_rate, 7 min_TSDR (61
    // against a max_TSDR of 60), 17 HSA and 33 Master_User_Data_Len.
    const Case cases[] = {
        {"Bus_Para_Len not the set's size", 1, 60, 0},
        {"baud-rate code 5", 3, 5, 0},
        {"baud-rate code 10", 3, 10, 0},
        {"master address 126", 2, 126, 0},
        {"min_TSDR above max_TSDR", 7, 61, 0},
        {"HSA 127", 17, 127, 0},
        {"Master_User_Data_Len too long", 33, 40, 0},
        {"cut short", 0, 0, 20},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> set = test_sets::busParameters(6);
        if (c.truncateTo != 0) {
            set.resize(c.truncateTo);
        } else {
            set[c.offset] = c.value;
        }
        const auto parsed = BusParameters::fromBytes(set);
        EXPECT_FALSE(parsed) << c.what;
        EXPECT_FALSE(parsed.error().empty()) << c.what;
    }
}

// In the drive set, Prm_Data_Len 9 covers its own two bytes plus seven standard bytes (offsets 18
// to 24), so no user parameters are left. Cfg_Data_Len 4 covers two identifiers, and
// Slave_User_Data_Len 2 covers only itself.
TEST(SlaveParametersTest, ReadsTheDriveSet) {
    for (const bool ppo2 : {true, false}) {
        const auto set = test_sets::driveParameters(ppo2);
        ASSERT_EQ(set.size(), 37u);
        const auto parsed = SlaveParameters::fromBytes(set);
        ASSERT_TRUE(parsed) << parsed.error();
        EXPECT_TRUE(parsed->active());
        EXPECT_EQ(parsed->identNumber(), 0x0793);
        EXPECT_EQ(parsed->minStationDelay(), 0x0B);
        EXPECT_TRUE(parsed->userParameters().empty());
        EXPECT_EQ(parsed->configuration,
                  (std::vector<std::uint8_t>{0xF3, static_cast<std::uint8_t>(ppo2 ? 0xF5 : 0xF1)}));
        // Byte 32, the only non-zero byte of the address table after its length field, is the
        // telegram length that driveParameters writes there.
        EXPECT_EQ(parsed->addressTable[1], ppo2 ? 20 : 12);
        const std::size_t length = ppo2 ? 20 : 12;
        EXPECT_EQ(parsed->lengths, (IoLengths{length, length}));
        EXPECT_EQ(parsed->toBytes(), set);
    }
    // The empty set is just the two length bytes, both zero.
    EXPECT_TRUE(SlaveParameters::isEmptySet(test_sets::kEmptySlaveSet));
}

TEST(SlaveParametersTest, RejectsSetsThatDoNotHold) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    // Offset 1 is Slave_Para_Len and 17 is Prm_Data_Len: 8 leaves too few bytes for the seven
    // standard ones, and 40 runs past 37. Offset 26 is Cfg_Data_Len (2 means no identifier), and
    // 36 is Slave_User_Data_Len, where 3 overruns the set and 1 leaves a byte over.
    const Case cases[] = {
        {"Slave_Para_Len not the set's size", 1, 38},
        {"Prm_Data_Len without the standard bytes", 17, 8},
        {"Prm_Data_Len past the end", 17, 40},
        {"Cfg_Data_Len without identifier", 26, 2},
        {"parts longer than the set", 36, 3},
        {"parts shorter than the set", 36, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> set = test_sets::driveParameters(true);
        set[c.offset] = c.value;
        const auto parsed = SlaveParameters::fromBytes(set);
        EXPECT_FALSE(parsed) << c.what;
        EXPECT_FALSE(parsed.error().empty()) << c.what;
    }
}

TEST(ConfigurationIdentifiersTest, ReadsCompactAndSpecialForms) {
    struct Case {
        std::vector<std::uint8_t> identifiers;
        IoLengths lengths;
    };
    const Case cases[] = {
        {{0xF3, 0xF5}, {20, 20}},
        {{0xF3, 0xF1}, {12, 12}},
        {{0x10}, {1, 0}},                         // one input byte
        {{0x2F}, {0, 16}},                        // 16 output bytes
        {{0x51, 0x00, 0x61}, {4, 4}},             // input words, an empty slot, output words
        {{0x40, 0xC3}, {8, 0}},                   // special form: an input length byte of 4 words
        {{0xC2, 0x01, 0x41, 0xAA, 0xBB}, {4, 2}}, // output then input length, 2 maker bytes
        {{0x03, 0x11, 0x22, 0x33, 0x21}, {0, 2}}, // 3 maker bytes, then 2 output bytes
    };
    for (const Case& c : cases) {
        const auto parsed = ConfigurationIdentifiers::lengths(c.identifiers);
        ASSERT_TRUE(parsed) << parsed.error();
        // The failure message names only the first identifier byte, printed as an int so it is not
        // shown as a character.
        EXPECT_EQ(*parsed, c.lengths) << "identifier " << int(c.identifiers[0]);
    }
    // An empty list is refused. In the two lists after it, a special-form identifier announces
    // more following bytes than there are.
    EXPECT_FALSE(ConfigurationIdentifiers::lengths({}));
    EXPECT_FALSE(ConfigurationIdentifiers::lengths(std::vector<std::uint8_t>{0xC0, 0x01}));
    EXPECT_FALSE(ConfigurationIdentifiers::lengths(std::vector<std::uint8_t>{0x02, 0x00}));
}

// DP carries at most 244 bytes per direction; 0x7F is 64 words, 0x5F 16 input words.
TEST(ConfigurationIdentifiersTest, StopsAtTheDpLimitOf244BytesPerDirection) {
    struct Case {
        std::vector<std::uint8_t> identifiers;
        std::optional<IoLengths> lengths;
    };
    const Case cases[] = {
        {{0x40, 0x7F, 0x40, 0x79}, IoLengths{244, 0}}, // 128 + 116 input bytes
        {{0x80, 0x7F, 0x80, 0x79}, IoLengths{0, 244}}, // 128 + 116 output bytes
        {{0xC0, 0x7F, 0x7F, 0xC0, 0x79, 0x79}, IoLengths{244, 244}},
        {{0x40, 0x7F, 0x40, 0x7A}, std::nullopt},            // 246 input bytes
        {{0x80, 0x7F, 0x80, 0x7A}, std::nullopt},            // 246 output bytes
        {std::vector<std::uint8_t>(10, 0x5F), std::nullopt}, // 320 input bytes
    };
    for (const Case& c : cases) {
        const auto parsed = ConfigurationIdentifiers::lengths(c.identifiers);
        // A failed parse is folded into nullopt, so one comparison checks accepted lengths and
        // refusals alike.
        EXPECT_EQ(parsed ? std::optional(*parsed) : std::nullopt, c.lengths)
            << c.identifiers.size() << " identifier bytes";
    }
}

TEST(ConfigurationIdentifiersTest, ASlaveConfiguredBeyondTheDpLimitIsRefusedWithCfgFault) {
    const std::vector<std::uint8_t> tooLong(10, 0x5F);
    SlaveStation station(std::make_shared<PlainSlaveDevice>(0x0793));
    // These are the seven standard parameter bytes in the drive set's order: station status, two
    // watchdog factors, min_TSDR 0x0B, ident 0x07 0x93 and group ident.
    const std::vector<std::uint8_t> parameters{0x00, 0x00, 0x00, 0x0B, 0x07, 0x93, 0x00};
    ASSERT_TRUE(station.parameterise(1, parameters));
    // Ten 0x5F identifiers give 320 input bytes, so configuration fails and the station marks
    // kCfgFault in diagnosis byte 0.
    EXPECT_FALSE(station.configure(tooLong, IoLengths{320, 0}));
    EXPECT_NE(station.diagnosis()[0] & diag::kCfgFault, 0);

    // The drive's two identifiers at offsets 27 and 28 are replaced by the ten oversized ones.
    // Cfg_Data_Len becomes 2 + 10 = 12, and Slave_Para_Len becomes 37 - 2 + 10 = 45, so only the
    // identifier limit can make the parse fail.
    std::vector<std::uint8_t> set = test_sets::driveParameters(true);
    set.erase(set.begin() + 27, set.begin() + 29); // the drive's two identifiers
    set.insert(set.begin() + 27, tooLong.begin(), tooLong.end());
    set[26] = static_cast<std::uint8_t>(2 + tooLong.size()); // Cfg_Data_Len
    set[1] = static_cast<std::uint8_t>(set.size());          // Slave_Para_Len
    EXPECT_FALSE(SlaveParameters::fromBytes(set)) << "the master keeps no set it cannot poll";
}
