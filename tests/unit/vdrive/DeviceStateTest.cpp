#include "DriveHarness.h"

#include <gtest/gtest.h>

namespace vdrive::test {
namespace {

struct Step {
    std::uint16_t controlWord;
    std::uint16_t expectedState; // status word bits 0..6
    const char* what;
};

TEST(DeviceStateTest, ControlWordDrivesTheStateMachine) {
    const Step steps[] = {
        {0x0407, 0x0070, "power-up: switching on inhibited while bit 0 never was low"},
        {0x0406, 0x0031, "bit 0 low: ready to switch on"},
        {0x0407, 0x0033, "switched on"},
        {0x040F, 0x0037, "operation enabled with bit 3"},
        {0x0407, 0x0033, "bit 3 low: back to switched on"},
        {0x040F, 0x0037, "operation enabled"},
        {0x040E, 0x0031, "AUS 1: ready to switch on"},
        {0x040F, 0x0037, "on again"},
        {0x040D, 0x0060, "AUS 2: switching on inhibited, bit 4 low shows the coast stop"},
        {0x040F, 0x0070, "bit 0 was not low since: still inhibited"},
        {0x040E, 0x0031, "bit 0 low"},
        {0x040F, 0x0037, "on"},
        {0x040B, 0x0050, "AUS 3: inhibited, bit 5 low shows the quick stop"},
        {0x040F, 0x0070, "still inhibited"},
    };
    TempFolder folder;
    DriveHarness bus(folder.storePath());
    for (const auto& s : steps) {
        bus.setControlWord(s.controlWord);
        EXPECT_EQ(bus.cycle().zsw() & 0x007F, s.expectedState) << s.what;
    }
}

TEST(DeviceStateTest, ProgramsConnectSequenceReachesOperation) {
    TempFolder folder;
    DriveHarness bus(folder.storePath());
    bus.setControlWord(0x0000); // the parameter upload
    EXPECT_EQ(bus.cycle().zsw() & 0x004F, 0x0040);
    bus.setControlWord(0x443F);
    const auto a = bus.cycle();
    EXPECT_EQ(a.zsw() & 0x004F, 0x0007);
    EXPECT_EQ(a.zsw() & 0x0400, 0x0400) << "standing at its position: target reached";
}

TEST(DeviceStateTest, FaultIsAcknowledgedOnTheRisingEdgeOnceItsCauseIsGone) {
    TempFolder folder;
    DriveHarness bus(folder.storePath());
    bus.enable();
    EXPECT_FALSE(bus.drive().injectFault(3));
    ASSERT_TRUE(bus.drive().injectFault(256));
    auto a = bus.cycle();
    EXPECT_EQ(a.zsw() & 0x004F, 0x0008);
    EXPECT_EQ(bus.readElement(947, bus.read(952).pwe2()).pwe2(), 256);

    bus.setControlWord(0x44BF);
    EXPECT_EQ(bus.cycle().zsw() & 0x004F, 0x0040) << "acknowledged, switching on inhibited";
    bus.setControlWord(0x443E);
    bus.cycle();
    bus.setControlWord(0x443F);
    EXPECT_EQ(bus.cycle().zsw() & 0x004F, 0x0007);
    EXPECT_EQ(bus.read(952).pwe2(), 1) << "the memory keeps the fault";
    EXPECT_EQ(bus.writeWord(952, 0).pwe2(), 0);
    EXPECT_EQ(bus.read(952).pwe2(), 0);
}

TEST(DeviceStateTest, OverTemperatureStaysUntilTheMotorHasCooled) {
    TempFolder folder;
    DriveHarness bus(folder.storePath());
    bus.unlock();
    bus.writeMotor(652, 40); // trip at 40 °C
    bus.writeDouble(28, 2000000000);
    bus.writeDouble(10, 2000000);
    bus.writeElementDouble(34, 1, 20000);
    bus.writeWord(200, 643); // the big motor
    // A hard back-and-forth program at 20 A, endlessly: block 5 starts the loop at block 6.
    bus.writeBlock(5, {0, 0, 0, 0, 0, 0, 0});
    bus.writeBlock(6, {20000, 1, 2, 1000000, 20000000, 20000000, 20000});
    bus.writeBlock(7, {-20000, 1, 2, 1000000, 20000000, 20000000, 20000});
    bus.writeBlock(8, {0, kEndlessLoop, 0, 0, 0, 0, 0});
    bus.enable();
    bus.selectBlock(5);
    bus.toggleStart();
    ASSERT_TRUE(bus.runUntil([](const auto& a) { return (a.zsw() & 0x0008) != 0; },
                             std::chrono::minutes(5)));
    EXPECT_EQ(bus.readElement(947, bus.read(952).pwe2()).pwe2(), 1);
    EXPECT_GE(bus.readElement(47, 1).pwe2(), 40);

    bus.setControlWord(0x44BF & ~0x0040);
    EXPECT_EQ(bus.cycle().zsw() & 0x0008, 0x0008) << "still hot";
    bus.setControlWord(0x443F & ~0x0040);
    bus.run(std::chrono::minutes(3));
    bus.setControlWord(0x44BF & ~0x0040);
    bus.cycle();
    EXPECT_EQ(bus.cycle().zsw() & 0x0008, 0) << "cooled down below the limit";
    EXPECT_LT(bus.readElement(47, 1).pwe2(), 35);
}

TEST(DeviceStateTest, LosingTheMasterInOperationIsAFault) {
    TempFolder folder;
    DriveHarness bus(folder.storePath());
    bus.enable();
    bus.drive().masterLost();
    EXPECT_EQ(bus.drive().status().activeFaults, 8);
    EXPECT_EQ(bus.drive().status().state, DeviceState::Fault);
}

TEST(DeviceStateTest, ClearedMasterOutputsStopTheDrive) {
    TempFolder folder;
    DriveHarness bus(folder.storePath());
    bus.enable();
    bus.drive().masterCleared();
    EXPECT_EQ(bus.drive().status().state, DeviceState::SwitchingOnInhibited);
    EXPECT_EQ(bus.drive().status().activeFaults, 0);
}

} // namespace
} // namespace vdrive::test
