#include "TraceModel.h"

#include "TraceFormat.h"

#include <QAbstractItemModelTester>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// A record whose PKE carries its number, so the rows show which records they are.
TraceRecord Numbered(int number, bool received = false, TelegramType type = TelegramType::PPO2) {
    PPO2 telegram;
    telegram.PKE = static_cast<std::int16_t>(number);
    return TraceRecord::From(telegram, received, type, number);
}

QStringList Rows(const TraceModel& model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        rows << model.index(row, TraceModel::LineColumn).data().toString();
    }
    return rows;
}

// The PKE of every record row, as the line shows it.
QStringList Numbers(const TraceModel& model) {
    QStringList numbers;
    for (const QString& row : Rows(model).mid(TraceModel::kHeaderRows)) {
        numbers << row.mid(3, 4);
    }
    return numbers;
}

class TraceModelTest : public testing::Test {
protected:
    TraceModel model{3};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(TraceModelTest, StartsWithTheHeadingOfTheTypeAtClearing) {
    model.clear(TelegramType::PPO1);
    model.record(Numbered(1, false, TelegramType::PPO2));
    model.publish();
    EXPECT_EQ(Rows(model), (QStringList{"Dr PKE  IND  PWE2 PWE1 PZD1 PZD2", "",
                                        "Tx 0001 0000 0000 0000 0000 0000 0000 0000 0000 0000"}));
}

TEST_F(TraceModelTest, TheRingDropsTheOldestRecordsAtCapacityAndCountsThem) {
    for (int n = 1; n <= 5; ++n) {
        model.record(Numbered(n));
    }
    model.publish();
    EXPECT_EQ(Numbers(model), (QStringList{"0003", "0004", "0005"}));
    EXPECT_EQ(model.dropped(), 2u);
    EXPECT_EQ(model.recordCount(), 3u);
    model.record(Numbered(6));
    model.publish();
    EXPECT_EQ(Numbers(model), (QStringList{"0004", "0005", "0006"}));
    EXPECT_EQ(model.dropped(), 3u);
    model.clear(TelegramType::PPO2);
    EXPECT_EQ(model.dropped(), 0u);
    EXPECT_EQ(Rows(model).size(), TraceModel::kHeaderRows);
    model.record(Numbered(7));
    model.publish();
    EXPECT_EQ(Numbers(model), QStringList{"0007"});
}

TEST_F(TraceModelTest, ShownRowsStayIntactUntilTheNextPublication) {
    model.record(Numbered(1));
    model.record(Numbered(2));
    model.publish();
    // Three more push both shown records out of the ring; a view painting before the batch is
    // announced still reads them.
    for (int n = 3; n <= 5; ++n) {
        model.record(Numbered(n));
    }
    EXPECT_EQ(Numbers(model), (QStringList{"0001", "0002"}));
    model.publish();
    EXPECT_EQ(Numbers(model), (QStringList{"0003", "0004", "0005"}));
}

TEST_F(TraceModelTest, FiltersOnlyTheViewAndKeepsEveryRecord) {
    TraceModel big(100);
    QAbstractItemModelTester bigTester(&big, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int n = 1; n <= 6; ++n) {
        big.record(Numbered(n, n % 2 == 0));
    }
    big.publish();
    const struct {
        TraceViewFilter filter;
        QStringList numbers;
    } cases[] = {
        {{true, true, {}}, {"0001", "0002", "0003", "0004", "0005", "0006"}},
        {{true, false, {}}, {"0001", "0003", "0005"}},
        {{false, true, {}}, {"0002", "0004", "0006"}},
        {{false, false, {}}, {}},
        {{true, true, "rx 0004"}, {"0004"}},
        {{true, true, "0005 0000"}, {"0005"}},
        {{false, true, "0005"}, {}},
    };
    for (const auto& c : cases) {
        big.setFilter(c.filter);
        EXPECT_EQ(Numbers(big), c.numbers) << c.filter.search.constData();
        EXPECT_EQ(big.recordCount(), 6u);
    }
    // New records under a filter appear only when they pass it.
    big.setFilter({false, true, {}});
    big.record(Numbered(7, false));
    big.record(Numbered(8, true));
    big.publish();
    EXPECT_EQ(Numbers(big), (QStringList{"0002", "0004", "0006", "0008"}));
}

TEST_F(TraceModelTest, TheSearchFindsTheLineOrItsDecoding) {
    TraceModel big(100);
    const struct {
        std::uint16_t pke, ind, pwe1;
        bool received;
    } records[] = {
        {0x1028, 0x0000, 0x0000, false}, // AK 1 PNU 40 IND 0 PWE 0 | STW 0000
        {0x2028, 0x0000, 0x03E8, true},  // AK 2 PNU 40 IND 0 PWE 1000 | ZSW 0000
        {0x1190, 0x0000, 0x0000, false}, // AK 1 PNU 400 ...
        {0x7027, 0x0000, 0x0002, true},  // AK 7 PNU 39 IND 0 error 2 | ZSW 0000
        {0x602F, 0x01FF, 0x0000, false}, // AK 6 PNU 47 IND 0x01FF ...
        {0x1040, 0x0000, 0x0000, false}, // AK 1 PNU 64 ... (line "Tx 1040")
    };
    for (const auto& r : records) {
        PPO2 telegram;
        telegram.PKE = static_cast<std::int16_t>(r.pke);
        telegram.IND = static_cast<std::int16_t>(r.ind);
        telegram.PWE2 = static_cast<std::int16_t>(r.pwe1);
        big.record(TraceRecord::From(telegram, r.received, TelegramType::PPO1, 0));
    }
    big.publish();
    const struct {
        const char* search;
        QStringList pkes;
    } cases[] = {
        {"PNU 40", {"1028", "2028", "1190"}},
        {"pnu 40 ind", {"1028", "2028"}},
        {"PWE 1000 | ZSW", {"2028"}},
        {"error 2", {"7027"}},
        {"ind 0x01ff", {"602F"}},
        {"AK 1 PNU 64", {"1040"}},
        {"1040", {"1040"}}, // the word in the line, not the decoded PNU 1040
        {"rx 2028", {"2028"}},
        {"03E8", {"2028"}},
        {"stw 0000", {"1028", "1190", "602F", "1040"}},
        // Line and decoding are separate texts: a search never spans both.
        {"0000 AK", {}},
        {"PNU 41", {}},
    };
    for (const auto& c : cases) {
        big.setFilter({true, true, c.search});
        EXPECT_EQ(Numbers(big), c.pkes) << c.search;
    }
    // New records pass the same test as they come in.
    big.setFilter({true, true, "PNU 40 "});
    PPO2 telegram;
    telegram.PKE = 0x1028;
    big.record(TraceRecord::From(telegram, false, TelegramType::PPO1, 0));
    telegram.PKE = 0x1029;
    big.record(TraceRecord::From(telegram, false, TelegramType::PPO1, 0));
    big.publish();
    EXPECT_EQ(Numbers(big), (QStringList{"1028", "2028", "1028"}));
}

TEST_F(TraceModelTest, FilteredRowsLeaveWithTheirRecords) {
    model.setFilter({false, true, {}});
    for (int n = 1; n <= 4; ++n) {
        model.record(Numbered(n, n % 2 == 0));
    }
    model.publish();
    EXPECT_EQ(Numbers(model), (QStringList{"0002", "0004"}));
    model.record(Numbered(5, false));
    model.record(Numbered(6, false));
    model.publish();
    EXPECT_EQ(Numbers(model), QStringList{"0004"});
    model.record(Numbered(7, false));
    model.publish();
    EXPECT_EQ(Numbers(model), QStringList{});
}

TEST_F(TraceModelTest, ExportsTheWholeTraceAsTextAndCsv) {
    TraceModel big(100);
    big.clear(TelegramType::PPO2);
    PPO2 telegram;
    telegram.PKE = 0x1027;
    telegram.PZD1 = 0x047F;
    big.record(TraceRecord::From(telegram, false, TelegramType::PPO2, 1500));
    telegram.PKE = 0x2027;
    telegram.PZD1 = static_cast<std::int16_t>(0xB337);
    big.record(TraceRecord::From(telegram, true, TelegramType::PPO1, 2000001));
    big.setFilter({true, false, {}}); // the export ignores the view's filter
    QString text;
    QTextStream textOut(&text);
    big.writeText(textOut);
    textOut.flush();
    EXPECT_EQ(text, "Dr PKE  IND  PWE2 PWE1 PZD1 PZD2 PZD3 PZD4 PZD5 PZD6\n"
                    "\n"
                    "Tx 1027 0000 0000 0000 047F 0000 0000 0000 0000 0000\n"
                    "Rx 2027 0000 0000 0000 B337 0000\n");
    QString csv;
    QTextStream csvOut(&csv);
    big.writeCsv(csvOut);
    csvOut.flush();
    EXPECT_EQ(csv, "Time,Dir,PKE,IND,PWE2,PWE1,PZD1,PZD2,PZD3,PZD4,PZD5,PZD6,Decoded\n"
                   "0.001500,Tx,1027,0000,0000,0000,047F,0000,0000,0000,0000,0000,"
                   "AK 1 PNU 39 IND 0 PWE 0 | STW 047F\n"
                   "2.000001,Rx,2027,0000,0000,0000,B337,0000,,,,,"
                   "AK 2 PNU 39 IND 0 PWE 0 | ZSW B337\n");
}

} // namespace
