#include "FakeDriveLink.h"
#include "ParameterCatalogue.h"
#include "ParameterListTransfer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a catalogue with the given lines below "[Parameters]" and loads it.
std::vector<CatalogueEntry> Catalogue(const QStringList& lines) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ParamEn.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[Parameters]\r\n" + lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    file.close();
    return ParameterCatalogue::load(path);
}

std::vector<int> Numbers(const std::vector<CatalogueEntry>& entries) {
    std::vector<int> numbers;
    for (const CatalogueEntry& entry : entries) {
        numbers.push_back(entry.number);
    }
    return numbers;
}

const QStringList kArrayCatalogue = {"1=Axis", "2=Travel", "17=Speed controller (IND)",
                                     "1701=P", "1702=I",   "1704=Filter"};

} // namespace

TEST(ParameterCatalogue, FirstMissingElementEndsTheArray) {
    const std::vector<CatalogueEntry> entries = Catalogue(kArrayCatalogue);
    EXPECT_EQ(Numbers(entries), (std::vector<int>{1, 2, 17, 1701, 1702}));
    const CatalogueEntry& element = entries.back();
    EXPECT_EQ(element.name, QStringLiteral("I"));
    EXPECT_EQ(element.parameter, 17);
    EXPECT_EQ(element.subindex, 2);
    EXPECT_TRUE(element.hasValue());
    EXPECT_FALSE(entries[2].hasValue());
}

TEST(ParameterCatalogue, ElementsOfAPlainParameterAreNotRows) {
    EXPECT_EQ(Numbers(Catalogue({"17=Plain", "1701=Stray", "300=Motor (IND) (wp)", "700=Mode"})),
              (std::vector<int>{17, 300, 700}));
}

TEST(ParameterCatalogue, MissingFileGivesNoRows) {
    EXPECT_TRUE(ParameterCatalogue::load(QStringLiteral("/nonexistent/ParamDe.ini")).empty());
    EXPECT_EQ(ParameterCatalogue::fileName(true), QStringLiteral("ParamEn.ini"));
    EXPECT_EQ(ParameterCatalogue::fileName(false), QStringLiteral("ParamDe.ini"));
}

TEST(ParameterCatalogue, MarkersDecideWhatIsWritten) {
    const struct {
        const char* name;
        bool withoutPassword;
        bool withPassword;
    } cases[] = {
        {"Target", true, true},
        {"Actual position (ro)", false, false},
        {"Motor type (wp)", false, true},
        {"Serial (ro) (wp)", false, true},
        {"Limits (IND)", false, false},
        {"Motor parameters (IND) (wp)", false, false},
        // The markers are matched with their case.
        {"Odd (RO)", true, true},
    };
    for (const auto& c : cases) {
        const CatalogueEntry entry{7, QString::fromUtf8(c.name), 7, 0};
        EXPECT_EQ(entry.writable(false), c.withoutPassword) << c.name;
        EXPECT_EQ(entry.writable(true), c.withPassword) << c.name;
    }
}

TEST(ParameterCatalogue, WordAnswersAreSigned16Bit) {
    EXPECT_EQ(AnswerValue(1, 0x0000FFFF), -1);
    EXPECT_EQ(AnswerValue(4, 0x0001FFFE), -2);
    EXPECT_EQ(AnswerValue(2, 0x0000FFFF), 65535);
    EXPECT_EQ(AnswerValue(5, -70000), -70000);
}

TEST(ParameterListRead, ElementsAreReadWithTheirIndexAndHeadersNever) {
    FakeDriveLink link;
    link.values = {{{1, 0}, 1}, {{2, 0}, 22000}, {{17, 1}, 171}, {{17, 2}, 172}};
    std::vector<int> steps;
    const parameter_list::ReadOutcome outcome =
        parameter_list::Read(link, Catalogue(kArrayCatalogue), [&](int position, int number) {
            EXPECT_EQ(position, static_cast<int>(steps.size()));
            steps.push_back(number);
            return true;
        });
    EXPECT_EQ(link.reads, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {17, 1}, {17, 2}}));
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 1701, 1702}));
    EXPECT_EQ(outcome.values,
              (std::map<int, std::int32_t>{{1, 1}, {2, 22000}, {1701, 171}, {1702, 172}}));
    EXPECT_FALSE(outcome.cancelled);
}

TEST(ParameterListRead, UnansweredRowsAreListedAndCancelStopsBeforeTheNext) {
    FakeDriveLink link;
    link.values = {{{1, 0}, 1}};
    const auto rows = Catalogue(kArrayCatalogue);
    parameter_list::ReadOutcome outcome = parameter_list::Read(link, rows, nullptr);
    EXPECT_EQ(outcome.failed, (std::vector<int>{2, 1701, 1702}));
    EXPECT_EQ(outcome.values.size(), 1u);

    link.reads.clear();
    outcome = parameter_list::Read(link, rows, [](int position, int) { return position < 2; });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(link.reads, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
}

TEST(ParameterListWrite, PlanKeepsToTheMarkersAndSkipsRowsWithoutValue) {
    const auto rows = Catalogue({"1=Axis", "2=Travel", "3=Gear", "5=Actual (ro)", "6=Motor (wp)",
                                 "7=Limit", "8=Speed", "17=Gains (IND)", "1701=P"});
    const std::map<int, QString> texts = {{1, "12"}, {2, " "}, {3, ""},   {5, "5"},     {6, "-6"},
                                          {7, "x"},  {8, "8"}, {17, "9"}, {1701, "171"}};
    using W = parameter_list::Write;
    auto plan = parameter_list::PlanWrite(rows, texts, false, std::nullopt);
    EXPECT_EQ(plan.writes, (std::vector<W>{{1, 12}, {8, 8}, {1701, 171}}));
    EXPECT_EQ(plan.invalid, (std::vector<int>{7}));

    plan = parameter_list::PlanWrite(rows, texts, true, std::nullopt);
    EXPECT_EQ(plan.writes, (std::vector<W>{{1, 12}, {6, -6}, {8, 8}, {1701, 171}}));

    plan = parameter_list::PlanWrite(rows, texts, true, std::vector<int>{6, 1701, 5});
    EXPECT_EQ(plan.writes, (std::vector<W>{{6, -6}, {1701, 171}}));
}

TEST(ParameterListWrite, AccessCodeGoesFirstAndCancelLeavesTheRestUnsent) {
    using W = parameter_list::Write;
    const std::vector<W> writes = {{1, 12}, {1701, 171}, {8, 8}};
    FakeDriveLink link;
    auto outcome = parameter_list::Execute(link, writes, 0x1234, nullptr);
    EXPECT_EQ(link.writes,
              (std::vector<FakeDriveLink::Write>{{920, 0x1234}, {1, 12}, {1701, 171}, {8, 8}}));
    EXPECT_EQ(outcome.written, (std::vector<int>{1, 1701, 8}));

    link.writes.clear();
    outcome = parameter_list::Execute(link, writes, std::nullopt,
                                      [](int position, int) { return position < 1; });
    EXPECT_EQ(link.writes, (std::vector<FakeDriveLink::Write>{{1, 12}}));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.written, (std::vector<int>{1}));
    EXPECT_EQ(outcome.notSent, (std::vector<int>{1701, 8}));
}
