// The notes beside the inputs: each row of tests/data/notes.tsv through the
// recalculation, and the words that the batch tool shares.
#include "trelvana/notes.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tables.h"
#include "trelvana/errors.h"
#include "trelvana/recalc.h"

namespace trelvana {
namespace {

// Cuts the text at each separator and keeps empty parts. getline yields nothing after a final
// separator, so that last empty part is added by hand: "a|b|" gives "a", "b" and "". An empty text
// gives no parts at all.
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream s(text);
    for (std::string part; std::getline(s, part, by);) parts.push_back(part);
    if (!text.empty() && text.back() == by) parts.emplace_back();
    return parts;
}

// The six texts after a row's typing, and the recalculation's outcome.
struct Outcome {
    std::optional<std::string> result;  // nothing: the field keeps its text
    InputNotes notes;
};

// Needs at least six texts, in the order of RecalculateTexts. A raised Exception and a silent stop
// both end with an empty result. The notes are passed by reference, so what was written before a
// throw still reaches the caller.
Outcome Recalculated(const std::vector<std::string>& t) {
    Outcome o;
    try {
        const auto r = RecalculateTexts({t[0], t[1], t[2], t[3], t[4], t[5]}, '.', [](const std::string&) {}, o.notes);
        if (r) o.result = r->Str();
    } catch (const Exception&) {
    }
    return o;
}

TEST(Notes, EveryRowOfTheTable) {
    // Same order as the six texts, so an index found here also picks the text to replace.
    const char* const controls[] = {"Edit1", "Edit2", "ComboBoxEx1", "Edit3", "ComboBoxEx2", "ComboBoxEx3"};
    const auto rows = tables::Read(TRELVANA_TEST_DATA "/notes.tsv", 8);
    // Without this, an unreadable table would run no rows and pass.
    ASSERT_GE(rows.size(), 8u) << "notes.tsv unreadable";
    for (const auto& row : rows) {
        const auto& c = row.cells;
        const std::string where = "notes.tsv line " + std::to_string(row.line) + " (" + c[7] + ")";
        std::vector<std::string> texts = Split(c[0], '|');
        ASSERT_EQ(texts.size(), 6u) << where;
        const Outcome start = Recalculated(texts);
        // Must hold before the second run, because the start's result is dereferenced below as the
        // fallback.
        ASSERT_TRUE(start.result) << where << ": the start gives no result";
        ASSERT_FALSE(start.notes.resultKept) << where;
        // Copied before the edit: if the row changes ComboBoxEx3 and no result follows, the old
        // number is still spoken with its old unit.
        const std::string unitOfShown = texts[5];
        int at = 0;
        while (at < 6 && c[1] != controls[at]) ++at;
        ASSERT_LT(at, 6) << where << ": no control " << c[1];
        texts[at] = c[2];
        const Outcome after = Recalculated(texts);
        const std::vector<std::string> warnings = Split(c[3], '|');
        ASSERT_EQ(warnings.size(), 3u) << where;
        for (int i = 0; i < kUnitInputs; ++i)
            EXPECT_EQ(after.notes.unitWarning[i], warnings[i] == "-" ? "" : warnings[i]) << where << ", selector " << i;
        EXPECT_EQ(after.notes.resultKept, c[5] == "yes") << where;
        // With no new result the field still shows the start's number.
        const std::string shown = after.result.value_or(*start.result);
        EXPECT_EQ(shown, c[4]) << where;
        EXPECT_EQ(SpokenResult("Induktivnost kalema", shown, after.result ? texts[5] : unitOfShown,
                               after.notes.resultKept),
                  c[6])
            << where;
    }
}

TEST(Notes, AnErrorLeavesTheNotesOfItsInputs) {
    InputNotes notes;
    // Starts as false, so the true expected below can only come from the call that throws.
    notes.resultKept = false;
    EXPECT_THROW(RecalculateTexts({"abc", "1", "in", "1", "cm", "uH"}, '.', [](const std::string&) {}, notes),
                 EConvertError);
    EXPECT_TRUE(notes.resultKept) << "the result field keeps its text under the error box";
    EXPECT_EQ(notes.unitWarning[0], "unknown diameter unit 'in' counted as m");
}

TEST(Notes, TheBatchToolsEscapingGoesInsideTheQuotes) {
    std::string warning = "x: ";
    // The callback appends the unit's text itself, here turning the one escape byte into four
    // visible characters.
    AppendUnitWarning(warning, UnitInput::kLength, "c\x1bm", [](std::string& to, std::string_view text) {
        for (const char ch : text) to += ch == '\x1b' ? std::string("\\x1b") : std::string(1, ch);
    });
    EXPECT_EQ(warning, "x: unknown length unit 'c\\x1bm' counted as m");
    std::string none = "kept";
    AppendUnitWarning(none, UnitInput::kResult, "mH");
    EXPECT_EQ(none, "kept") << "a unit appends nothing";
}

}  // namespace
}  // namespace trelvana
