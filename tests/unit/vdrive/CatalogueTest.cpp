#include "CatalogueWriter.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace vdrive::test {
namespace {

std::string committed(CatalogueLanguage language) {
    const auto path =
        std::filesystem::path(TRELVIK_SOURCE_DIR) / "res" / catalogueFileName(language);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CatalogueTest, ShippedCataloguesMatchTheParameterTable) {
    for (const auto language : {CatalogueLanguage::German, CatalogueLanguage::English}) {
        EXPECT_EQ(committed(language), catalogueText(language))
            << catalogueFileName(language)
            << " is out of date: build the target vdrive_update_catalogues";
    }
}

TEST(CatalogueTest, LayoutFollowsTheCatalogueRules) {
    const std::string text = catalogueText(CatalogueLanguage::German);
    EXPECT_NE(text.find("\n[Parameters]\n"), std::string::npos);
    EXPECT_NE(text.find("\n17=Drehzahlregler (IND)\n1701=P-Anteil\n1702=I-Anteil\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n953=Warnungen (ro)\n"), std::string::npos);
    EXPECT_NE(text.find("\n200=Motortyp (wp)\n"), std::string::npos);
    EXPECT_NE(text.find("\n96403=Firmware-Version (ro)\n"), std::string::npos);
    EXPECT_EQ(text.find("\n920="), std::string::npos) << "the access code is no list value";

    // Keys are unique, parameter numbers 1..1000 and element keys n*100 + 1..256, every name
    // without '=' or a line break.
    std::set<long> keys;
    std::size_t pos = text.find("[Parameters]\n") + 13;
    while (pos < text.size()) {
        const auto end = text.find('\n', pos);
        const std::string line = text.substr(pos, end - pos);
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        EXPECT_EQ(line.find('=', eq + 1), std::string::npos) << line;
        const long key = std::stol(line.substr(0, eq));
        EXPECT_TRUE(keys.insert(key).second) << line;
        if (key > 1000) {
            EXPECT_TRUE(keys.count(key / 100)) << line;
            EXPECT_GE(key % 100, 1) << line;
        }
        pos = end + 1;
    }
    for (const ParameterInfo& p : parameterTable()) {
        EXPECT_TRUE(p.catalogue == CatalogueEntry::Hidden || keys.count(p.number)) << p.number;
    }
}

} // namespace
} // namespace vdrive::test
