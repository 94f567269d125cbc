#include "DriveHarness.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace vdrive::test {
namespace {

class NonVolatileMemoryTest : public testing::Test {
protected:
    TempFolder folder;
};

// The save as the program runs it: 971 = 0 until the drive answers 1, then 971 = 1 until the
// drive answers 0.
TEST_F(NonVolatileMemoryTest, SaveHandshakeWritesTheMemoryThatTheNextStartLoads) {
    {
        DriveHarness bus(folder.storePath());
        bus.writeWord(41, 1234);
        bus.unlock();
        bus.writeMotor(542, 7);
        bus.writeElementDouble(20, 1, 9);
        bus.writeElementDouble(20, 2, -5555);

        EXPECT_EQ(bus.writeWord(971, 0).pwe2(), 1) << "ready";
        const auto started = bus.writeWord(971, 1);
        EXPECT_EQ(started.pke(), 0x13CB);
        EXPECT_EQ(started.pwe2(), 1) << "busy";
        EXPECT_FALSE(std::filesystem::exists(folder.storePath()));
        EXPECT_EQ(bus.cycle().pwe2(), 0) << "done, while the master repeats the request";
        EXPECT_TRUE(std::filesystem::exists(folder.storePath()));
        EXPECT_EQ(bus.read(214).pwe2(), 1) << "number of saves";
    }
    DriveHarness bus(folder.storePath());
    EXPECT_EQ(bus.read(41).pwe2(), 1234);
    EXPECT_EQ(bus.request(0x112C, 542 << 4).value(), 7);
    bus.writeElementDouble(20, 1, 9);
    EXPECT_EQ(bus.readElement(20, 2).value(), -5555);
    EXPECT_EQ(bus.drive().status().activeFaults, 0);
}

TEST_F(NonVolatileMemoryTest, LoadDefaultsCommands) {
    DriveHarness bus(folder.storePath());
    bus.writeWord(41, 1234);
    bus.writeDouble(2, 30000);
    EXPECT_EQ(bus.writeWord(970, 1).pwe2(), 1);
    EXPECT_EQ(bus.writeWord(970, 0).pwe2(), 0);
    EXPECT_EQ(bus.read(41).pwe2(), 4096);
    EXPECT_EQ(bus.read(2).value(), 22000);

    bus.unlock();
    bus.writeMotor(652, 90);
    bus.writeWord(41, 1000);
    EXPECT_EQ(bus.writeWord(970, 2).pke(), 0x13CA);
    EXPECT_EQ(bus.request(0x112C, 652 << 4).value(), 80) << "motor defaults";
    EXPECT_EQ(bus.read(41).pwe2(), 1000) << "setup values untouched by the motor defaults";
}

TEST_F(NonVolatileMemoryTest, EraseCommandRemovesTheMemory) {
    {
        DriveHarness bus(folder.storePath());
        bus.writeWord(41, 1234);
        bus.writeWord(971, 1);
        bus.cycle();
        ASSERT_TRUE(std::filesystem::exists(folder.storePath()));
        bus.unlock();
        for (int value : {0, 0, 4, 4, 0, 0}) {
            EXPECT_EQ(bus.writeWord(970, value).pke(), 0x13CA);
        }
        EXPECT_FALSE(std::filesystem::exists(folder.storePath()));
        EXPECT_EQ(bus.read(41).pwe2(), 1234) << "the values in use stay";
    }
    DriveHarness bus(folder.storePath());
    EXPECT_EQ(bus.read(41).pwe2(), 4096);
}

TEST_F(NonVolatileMemoryTest, FactorySettingRestoresAndStoresEveryDefault) {
    DriveHarness bus(folder.storePath());
    bus.unlock();
    bus.writeWord(41, 1234);
    bus.writeMotor(652, 90);
    for (int value : {0, 0, 90, 90, 0, 0}) {
        EXPECT_EQ(bus.writeWord(971, value).pke(), 0x13CB);
    }
    EXPECT_EQ(bus.read(41).pwe2(), 4096);
    EXPECT_EQ(bus.request(0x112C, 652 << 4).value(), 80);
    EXPECT_TRUE(std::filesystem::exists(folder.storePath()));
}

TEST_F(NonVolatileMemoryTest, DamagedMemoryRaisesTheChecksumFaultAndStartsWithDefaults) {
    {
        DriveHarness bus(folder.storePath());
        bus.writeWord(41, 1234);
        bus.writeWord(971, 1);
        bus.cycle();
    }
    std::string text;
    {
        std::ifstream in(folder.storePath(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto at = text.find("41=1234");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 7, "41=1235");
    std::ofstream(folder.storePath(), std::ios::binary | std::ios::trunc) << text;

    DriveHarness bus(folder.storePath());
    EXPECT_EQ(bus.read(41).pwe2(), 4096);
    EXPECT_EQ(bus.cycle().zsw() & 0x0008, 0x0008);
    const auto index = bus.read(952).pwe2();
    EXPECT_EQ(bus.readElement(947, index).pwe2(), 512);
    bus.setControlWord(0x0080);
    bus.cycle();
    EXPECT_EQ(bus.cycle().zsw() & 0x0048, 0x0040) << "acknowledged: switching on inhibited";
}

TEST_F(NonVolatileMemoryTest, StoreRoundTripAndChecksum) {
    NonVolatileStore store(folder.storePath());
    EXPECT_EQ(store.load().status, NonVolatileStore::Status::Missing);
    ASSERT_TRUE(store.save({{"1", 12}, {"17.2", -3}, {"20.4.2", 2147483647}}));
    const auto content = store.load();
    EXPECT_EQ(content.status, NonVolatileStore::Status::Loaded);
    EXPECT_EQ(content.values.at("17.2"), -3);
    EXPECT_EQ(content.values.at("20.4.2"), 2147483647);
    EXPECT_EQ(NonVolatileStore::crc32("123456789"), 0xCBF43926u);
    std::ofstream(folder.storePath(), std::ios::binary | std::ios::trunc) << "garbage";
    EXPECT_EQ(store.load().status, NonVolatileStore::Status::Corrupt);
    EXPECT_TRUE(store.erase());
    EXPECT_EQ(store.load().status, NonVolatileStore::Status::Missing);
}

TEST_F(NonVolatileMemoryTest, UnwritableMemoryLeavesTheSaveUnfinishedAndWarns) {
    std::filesystem::create_directories(folder.path() / "blocked");
    DriveHarness bus(folder.path() / "blocked"); // a folder where the file should be
    bus.writeWord(971, 1);
    const auto a = bus.cycle();
    EXPECT_EQ(a.pwe2(), 1) << "never answered 0, so the program reports the failed save";
    EXPECT_EQ(bus.read(953).pwe2() & 0x0008, 0x0008);
}

// A memory that runs out of room mid-save keeps the last good memory, and the save stays
// unfinished so the program reports it.
TEST_F(NonVolatileMemoryTest, AFullMemoryKeepsTheLastSaveAndWarns) {
    const auto readStore = [this] {
        std::ifstream in(folder.storePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    DriveHarness bus(folder.storePath());
    bus.writeWord(41, 1234);
    bus.writeWord(971, 1);
    ASSERT_EQ(bus.cycle().pwe2(), 0);
    const std::string saved = readStore();
    ASSERT_NE(saved.find("41=1234\n"), std::string::npos);

    bus.writeWord(41, 4321);
    bus.writeWord(971, 0);
    {
        const FileSizeLimit limit(saved.size() / 2);
        bus.writeWord(971, 1);
        EXPECT_EQ(bus.cycle().pwe2(), 1) << "never answered 0";
    }
    EXPECT_EQ(readStore(), saved);
    EXPECT_EQ(bus.read(953).pwe2() & 0x0008, 0x0008);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left beside the memory";
}

} // namespace
} // namespace vdrive::test
