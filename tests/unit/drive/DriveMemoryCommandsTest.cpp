#include "DriveMemoryCommands.h"
#include "FakeParameterAccess.h"

#include <gtest/gtest.h>

using DriveMemoryCommands::SaveResult;

namespace {

// A drive that reports ready to 971 = 0 after `readyAfter` writes of it and the end of the
// save to 971 = 1 after `savedAfter` writes of it.
FakeParameterAccess SavingDrive(int readyAfter, int savedAfter) {
    FakeParameterAccess drive;
    auto zeros = std::make_shared<int>(0);
    auto ones = std::make_shared<int>(0);
    drive.lowWordAfterWrite = [=](int, std::int32_t value) -> std::uint16_t {
        if (value == 0) {
            return ++*zeros >= readyAfter ? 1 : 0;
        }
        return ++*ones >= savedAfter ? 0 : 1;
    };
    return drive;
}

int WritesOf(const FakeParameterAccess& drive, std::int32_t value) {
    int count = 0;
    for (const auto& [code, written] : drive.writes()) {
        count += code == 971 && written == value;
    }
    return count;
}

} // namespace

TEST(DriveMemoryCommandsTest, SaveHandshakeOutcomes) {
    const struct {
        int readyAfter;
        int savedAfter;
        SaveResult result;
        int zeroWrites;
        int oneWrites;
    } cases[] = {
        // The first answer is cleared, so readiness is always polled at least once.
        {1, 1, SaveResult::Saved, 2, 1},
        {1, 3, SaveResult::Saved, 2, 3},
        {11, 1, SaveResult::Saved, 11, 1},
        // Never ready: 11 polls, and 971 = 1 is never written.
        {1000, 1, SaveResult::NotReady, 12, 0},
        // Never finished: 11 polls of the second side.
        {1, 1000, SaveResult::NotFinished, 2, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.readyAfter << "/" << c.savedAfter);
        FakeParameterAccess drive = SavingDrive(c.readyAfter, c.savedAfter);
        EXPECT_EQ(DriveMemoryCommands::SaveToMemory(drive), c.result);
        EXPECT_EQ(WritesOf(drive, 0), c.zeroWrites);
        EXPECT_EQ(WritesOf(drive, 1), c.oneWrites);
        EXPECT_EQ(drive.inputReads, c.zeroWrites - 1 + std::max(c.oneWrites - 1, 0));
        for (int pause : drive.pauses) {
            EXPECT_EQ(pause, 70);
        }
    }
}

TEST(DriveMemoryCommandsTest, AnUnansweredStartOfTheSaveIsNotReportedAsSaved) {
    FakeParameterAccess drive = SavingDrive(1, 1);
    drive.writeResults[971] = 1;
    // The write answers nothing, so the received word keeps the drive's "ready".
    drive.lowWordAfterWrite = [](int, std::int32_t) -> std::uint16_t { return 1; };
    EXPECT_EQ(DriveMemoryCommands::SaveToMemory(drive), SaveResult::NotFinished);
}

TEST(DriveMemoryCommandsTest, LoadDefaultsWritesTheCommandAndClearsItAfter100Ms) {
    FakeParameterAccess drive;
    DriveMemoryCommands::LoadDefaults(drive, DriveMemoryCommands::kMotorDefaults);
    const std::vector<std::pair<int, std::int32_t>> expected = {{970, 2}, {970, 0}};
    EXPECT_EQ(drive.writes(), expected);
    EXPECT_EQ(drive.pauses, std::vector<int>{100});
}
