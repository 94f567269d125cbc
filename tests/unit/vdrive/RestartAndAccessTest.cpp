#include "DriveHarness.h"

#include "DriveCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vdrive::test {
namespace {

TEST(RestartAndAccessTest, ResetCodeAnswersThenRestartsFromTheMemory) {
    TempFolder folder;
    DriveHarness bus(folder.storePath());
    bus.unlock();
    bus.writeWord(41, 1234); // not saved
    bus.enable();
    bus.writeDouble(40, 300);
    EXPECT_FALSE(bus.drive().takeRestartRequest());

    const auto answer = bus.writeDouble(920, drive_codes::kDefaultResetCode);
    EXPECT_EQ(answer.pke(), 0x2398) << "the write is answered before the drive restarts";
    EXPECT_TRUE(bus.drive().takeRestartRequest());
    EXPECT_FALSE(bus.drive().takeRestartRequest()) << "once";
    EXPECT_EQ(bus.drive().inputLength(), 0u) << "out of data exchange until configured again";

    const std::vector<std::uint8_t> ppo2{0xF3, 0xF5};
    ASSERT_TRUE(bus.drive().acceptConfiguration(ppo2));
    bus.setControlWord(0);
    EXPECT_EQ(bus.read(41).pwe2(), 4096) << "the unsaved value is gone";
    EXPECT_EQ(bus.read(920).pwe2(), 0) << "locked again";
    EXPECT_EQ(bus.read(40).value(), 300) << "the axis stays where it is";
    EXPECT_EQ(bus.cycle().zsw() & 0x004F, 0x0040) << "restarted: switching on inhibited";
    bus.setControlWord(0x0006);
    EXPECT_EQ(bus.cycle().zsw() & 0x004F, 0x0001) << "bit 0 was low: ready to switch on";
}

TEST(RestartAndAccessTest, AccessCodeUnlocksUntilAWrongCode) {
    TempFolder folder;
    DriveHarness bus(folder.storePath());
    EXPECT_EQ(bus.writeMotor(654, 50).pwe2(), 11);
    bus.unlock();
    EXPECT_EQ(bus.read(920).pwe2(), 1);
    EXPECT_EQ(bus.writeMotor(654, 50).value(), 50);
    EXPECT_EQ(bus.writeDouble(920, 1).pwe2(), 12);
    EXPECT_EQ(bus.writeMotor(654, 60).pwe2(), 11);
}

TEST(RestartAndAccessTest, CodesComeFromTheEnvironmentWhenValid) {
    ::setenv("TRELVIK_VDRIVE_RESET_CODE", "0x1234", 1);
    ::setenv("TRELVIK_VDRIVE_ACCESS_CODE", "not a number", 1);
    const DriveConfig config = DriveConfig::fromEnvironment(5);
    ::unsetenv("TRELVIK_VDRIVE_RESET_CODE");
    ::unsetenv("TRELVIK_VDRIVE_ACCESS_CODE");
    EXPECT_EQ(config.resetCode, 0x1234);
    EXPECT_EQ(config.accessCode, drive_codes::kDefaultAccessCode);
    EXPECT_EQ(config.storePath.filename(), "vdrive-5.store");
}

TEST(RestartAndAccessTest, AcceptsBothTelegramsAndNothingElse) {
    TempFolder folder;
    VirtualDrive drive(DriveHarness::config(folder.storePath()));
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_TRUE(drive.acceptConfiguration(Bytes{0xF3, 0xF5}));
    EXPECT_EQ(drive.inputLength(), 20u);
    EXPECT_TRUE(drive.acceptConfiguration(Bytes{0xF3, 0xF1}));
    EXPECT_EQ(drive.outputLength(), 12u);
    for (const Bytes& wrong :
         {Bytes{}, Bytes{0xF3}, Bytes{0xF5, 0xF3}, Bytes{0xF3, 0xF2}, Bytes{0xF3, 0xF5, 0x00}}) {
        EXPECT_FALSE(drive.acceptConfiguration(wrong));
    }
    EXPECT_EQ(drive.identNumber(), 0x0793);
}

} // namespace
} // namespace vdrive::test
