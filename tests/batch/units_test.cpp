// Whatever lists the units lists the table's, in its order: the window's
// selectors in the design, the usage text, the manual pages.
#include "batch_support.h"

#include <span>

#include "trelvana/design_table.h"
#include "trelvana/hands.h"
#include "trelvana/units.h"

namespace trelvana::batch_test {
namespace {

// Compares the unit tables with their copies in two ways. Selector items are matched as a whole
// list, so a missing, extra or reordered unit fails. The help and manual texts are searched for
// the table rendered by this helper as one string, so their punctuation and spacing must match
// too. Units m and cm would give "(m, cm)", and an empty table "()".
std::string Joined(std::span<const trelvana::Unit> units) {
    std::string list = "(";
    for (const auto& unit : units) list += (list.size() > 1 ? ", " : "") + std::string(unit.text);
    return list + ")";
}

TEST(BatchUnits, TheWindowTheUsageTextAndTheManualPagesListTheTablesUnits) {
    const std::string source = TRELVANA_SOURCE_DIR;
    // The design's selector of each unit input lists its quantity's units.
    for (std::size_t i = 0; i < trelvana::hands::kLinkTexts; ++i) {
        // The same index i reads kLinkUnits, kInputs and kLinkKeys, so the three must keep one
        // order. An entry without a quantity has no units to compare.
        const auto quantity = trelvana::hands::kLinkUnits[i];
        if (!quantity) continue;
        const auto& selector = trelvana::design::Named(trelvana::design::kInputs[i]);
        std::vector<std::string> items(selector.items.begin(), selector.items.end()), units;
        for (const auto& u : trelvana::Units(*quantity)) units.emplace_back(u.text);
        EXPECT_EQ(items, units) << selector.name << ", the selector of input " << trelvana::hands::kLinkKeys[i];
    }

    const std::string length = Joined(trelvana::kLengthUnits), inductance = Joined(trelvana::kInductanceUnits);
    const Finished help = RunBatch({{"--help"}});
    // Diameter and length share one table, so its list must appear twice, in this exact phrase.
    EXPECT_NE(help.out.find("diameter unit " + length + ", length, length unit " + length), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("result unit " + inductance), std::string::npos) << help.out;
    for (const char* page : {"Trelvana.1.in", "trelvana-batch.1.in"}) {
        const std::string text = ReadFile(source + "/packaging/man/" + page);
        ASSERT_FALSE(text.empty()) << page;
        EXPECT_NE(text.find(length), std::string::npos) << page << " does not list " << length;
        EXPECT_NE(text.find(inductance), std::string::npos) << page << " does not list " << inductance;
    }
}

}  // namespace
}  // namespace trelvana::batch_test
