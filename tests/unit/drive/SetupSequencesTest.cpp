#include "FakeParameterAccess.h"
#include "LookupText.h"
#include "SetupParameterDownload.h"
#include "SetupParameterUpload.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A drive answering every setup parameter with a distinct value.
FakeParameterAccess FullDrive() {
    FakeParameterAccess drive;
    const std::pair<std::pair<int, int>, std::int32_t> values[] = {
        {{39, 0}, 1039}, {{41, 0}, 8192}, {{40, 0}, -40},     {{6, 0}, -600},     {{7, 0}, 700},
        {{18, 1}, 181},  {{18, 2}, 182},  {{17, 1}, 171},     {{17, 2}, 172},     {{1, 0}, 12},
        {{2, 0}, 22000}, {{3, 0}, 63000}, {{4, 0}, 0x50},     {{5, 0}, 67},       {{8, 0}, 800},
        {{10, 0}, 1000}, {{918, 0}, 3},   {{922, 0}, 2},      {{700, 0}, 3},      {{31, 1}, 0x101},
        {{31, 2}, 2},    {{31, 3}, 3},    {{31, 4}, 4},       {{32, 1}, 0x10000}, {{32, 2}, 20},
        {{32, 3}, 30},   {{32, 4}, 40},   {{964, 3}, 0x1203},
    };
    for (const auto& [key, value] : values) {
        drive.values[key] = value;
    }
    return drive;
}

std::vector<std::pair<int, int>> ReadOrder(const FakeParameterAccess& drive) {
    std::vector<std::pair<int, int>> order;
    for (const auto& access : drive.accesses) {
        order.emplace_back(access.code, access.index);
    }
    return order;
}

} // namespace

TEST(SetupUploadTest, ReadsEveryParameterInOrderAndOnlyTheTargetSilently) {
    FakeParameterAccess drive = FullDrive();
    UploadedSetup setup;
    EXPECT_EQ(UploadSetupParameters(drive, setup), 0);
    const std::vector<std::pair<int, int>> expected = {
        {39, 0}, {41, 0}, {40, 0}, {6, 0},  {7, 0},  {18, 1}, {18, 2},  {17, 1},  {17, 2},  {1, 0},
        {2, 0},  {3, 0},  {4, 0},  {5, 0},  {8, 0},  {10, 0}, {918, 0}, {922, 0}, {700, 0}, {31, 1},
        {31, 2}, {31, 3}, {31, 4}, {32, 1}, {32, 2}, {32, 3}, {32, 4},  {964, 3}};
    EXPECT_EQ(ReadOrder(drive), expected);
    for (const auto& access : drive.accesses) {
        EXPECT_EQ(access.quiet, access.code == 39) << access.code;
    }
    EXPECT_EQ(setup.targetPosition, 1039);
    EXPECT_EQ(setup.positionI, 182);
    EXPECT_EQ(setup.speedP, 171);
    EXPECT_EQ(setup.externalInputs[0], 0x101);
    EXPECT_EQ(setup.externalOutputs[0], 0x10000);
    EXPECT_EQ(setup.firmware, 0x1203);
    EXPECT_EQ(drive.statusTexts, QStringList{LookupText(1, "will_be_retreived")});
}

TEST(SetupUploadTest, ACancelledTimeOutStopsAtOnceAndAFailedReadLeavesItsValueEmpty) {
    FakeParameterAccess cancelled = FullDrive();
    cancelled.readResults[6] = 999;
    UploadedSetup setup;
    EXPECT_EQ(UploadSetupParameters(cancelled, setup), 999);
    EXPECT_EQ(cancelled.accesses.size(), 4u);
    EXPECT_EQ(setup.actualPosition, -40);
    EXPECT_FALSE(setup.lowerLimit);

    FakeParameterAccess unanswered = FullDrive();
    unanswered.readResults[3] = 1;
    UploadedSetup partial;
    EXPECT_EQ(UploadSetupParameters(unanswered, partial), 1);
    EXPECT_EQ(unanswered.accesses.size(), 28u);
    EXPECT_FALSE(partial.gearRatio);
    EXPECT_EQ(partial.positionUnit, 0x50);
}

TEST(SetupDownloadTest, WritesTheFixedOrderWithItsStatusTextsThenTheFilesValues) {
    SetupDownloadValues v;
    v.axisType = 12;
    v.travel = 2;
    v.gearRatio = 3;
    v.positionUnit = -1;
    v.timeUnit = 67;
    v.lowerLimit = 6;
    v.upperLimit = 7;
    v.referenceSpeed = 8;
    v.maximumSpeed = 10;
    v.speedP = 1701;
    v.speedI = 1702;
    v.positionP = 1801;
    v.positionI = 1802;
    v.externalInputs = {1, 2, 3, 255};
    v.externalOutputs = {11, 12, 13, -1};
    v.relativeSpeedPercent = 100;
    v.operatingMode = 2;
    v.telegram = 1;
    const std::vector<ParameterWrite> sequence = SetupDownloadSequence(v);
    const std::vector<ParameterWrite> expected = {
        {1, 12},      {2, 2},     {3, 3},     {4, -1},      {5, 67},      {6, 6},
        {7, 7},       {8, 8},     {10, 10},   {1701, 1701}, {1702, 1702}, {1801, 1801},
        {1802, 1802}, {3101, 1},  {3102, 2},  {3103, 3},    {3104, 255},  {3201, 11},
        {3202, 12},   {3203, 13}, {3204, -1}, {41, 16300},  {700, 2},     {922, 1}};
    EXPECT_EQ(sequence, expected);

    FakeParameterAccess drive;
    EXPECT_EQ(DownloadSetupParameters(drive, sequence, {{20, 5}, {913, -7}}), 0);
    ASSERT_EQ(drive.writes().size(), sequence.size() + 2);
    EXPECT_EQ(drive.writes().back(), std::make_pair(913, -7));
    ASSERT_EQ(drive.statusTexts.size(), 25);
    EXPECT_EQ(drive.statusTexts[0], "Parameter werden in den Motor geschrieben. Paramnr. 1");
    EXPECT_EQ(drive.statusTexts[23], "Parameter werden in den Motor geschrieben. Paramnr. 922");
    EXPECT_EQ(drive.statusTexts[24], "Daten wurden erfolgreich geschrieben...");
}

TEST(SetupDownloadTest, AnUnansweredWriteContinuesButIsNotReportedAsWritten) {
    FakeParameterAccess drive;
    drive.writeResults[8] = 1;
    const std::vector<ParameterWrite> sequence = {{7, 1}, {8, 2}, {10, 3}};
    EXPECT_EQ(DownloadSetupParameters(drive, sequence, {}), 1);
    EXPECT_EQ(drive.writes().size(), 3u);
    EXPECT_EQ(drive.statusTexts.last(), LookupText(1, "No_write") + " (Parameter#:8)");
}

// A Stop or a close of the communication cancels a write: nothing more is sent, and the closing
// text names the write that was cancelled, whatever failed before it.
TEST(SetupDownloadTest, ACancelledWriteEndsTheDownloadAndIsNamed) {
    const struct {
        int failedBefore;
        int expectedResult;
    } cases[] = {{0, 999}, {1, 1}};
    for (const auto& c : cases) {
        FakeParameterAccess drive;
        if (c.failedBefore != 0) {
            drive.writeResults[7] = c.failedBefore;
        }
        drive.writeResults[8] = 999;
        const std::vector<ParameterWrite> sequence = {{7, 1}, {8, 2}, {10, 3}};
        EXPECT_EQ(DownloadSetupParameters(drive, sequence, {{20, 5}}), c.expectedResult);
        ASSERT_EQ(drive.writes().size(), 2u);
        EXPECT_EQ(drive.writes()[1].first, 8);
        EXPECT_EQ(drive.statusTexts.last(), LookupText(1, "Stop") + " (Parameter#:8)");
    }
}

TEST(SetupDownloadTest, AdditionalValuesComeFromTheFilesSectionInAscendingOrder) {
    QTemporaryDir folder;
    const QString path = folder.filePath("old.kvd");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Setup]\r\n5=1\r\n[AdiValues]\r\n913=-7\r\n20 = 5\r\n999=1\r\n1000=4\r\n"
               "30=abc\r\n0=9\r\n");
    file.close();
    const std::vector<ParameterWrite> expected = {{20, 5}, {913, -7}, {999, 1}};
    EXPECT_EQ(ReadAdditionalValues(path), expected);
    EXPECT_TRUE(ReadAdditionalValues(folder.filePath("missing.kvd")).empty());
    EXPECT_TRUE(ReadAdditionalValues(QString()).empty());
}
