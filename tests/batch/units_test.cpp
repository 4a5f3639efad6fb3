// Whatever lists the units lists the table's, in its order: the window's
// selectors in the design file, the usage text, the manual pages.
#include "batch_support.h"

#include <span>

#include "trelvana/units.h"

namespace trelvana::batch_test {
namespace {

std::string Joined(std::span<const trelvana::Unit> units) {
    std::string list = "(";
    for (const auto& unit : units) list += (list.size() > 1 ? ", " : "") + std::string(unit.text);
    return list + ")";
}

// The item texts of one combo box in a Qt Designer file.
std::vector<std::string> DesignItems(const std::string& ui, const std::string& widget) {
    std::vector<std::string> items;
    std::size_t at = ui.find("name=\"" + widget + "\"");
    if (at == std::string::npos) return items;
    const std::size_t end = ui.find("</widget>", at);
    const std::string open = "<string notr=\"true\">";
    while ((at = ui.find("<item>", at)) != std::string::npos && at < end) {
        const std::size_t text = ui.find(open, at) + open.size();
        items.push_back(ui.substr(text, ui.find("</string>", text) - text));
        at = text;
    }
    return items;
}

TEST(BatchUnits, TheWindowTheUsageTextAndTheManualPagesListTheTablesUnits) {
    std::vector<std::string> lengths, inductances;
    for (const auto& u : trelvana::kLengthUnits) lengths.emplace_back(u.text);
    for (const auto& u : trelvana::kInductanceUnits) inductances.emplace_back(u.text);
    const std::string source = TRELVANA_SOURCE_DIR;
    const std::string ui = ReadFile(source + "/app/ui/Unit1.ui");
    ASSERT_FALSE(ui.empty());
    EXPECT_EQ(DesignItems(ui, "ComboBoxEx1"), lengths) << "diameter unit selector";
    EXPECT_EQ(DesignItems(ui, "ComboBoxEx2"), lengths) << "length unit selector";
    EXPECT_EQ(DesignItems(ui, "ComboBoxEx3"), inductances) << "result unit selector";

    const std::string length = Joined(trelvana::kLengthUnits), inductance = Joined(trelvana::kInductanceUnits);
    const Finished help = RunBatch({{"--help"}});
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
