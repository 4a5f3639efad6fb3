// The shell's rules: the names from the executable's path, and what the user
// sees of each error at each boundary (tests/data/names.tsv, errors.tsv).
#include "trelvana/shell.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "../batch/answer.h"
#include "trelvana/errors.h"
#include "tables.h"

namespace trelvana::shell {
namespace {

// The strings are those that errors.tsv writes in its fourth column, so a row's expected display
// can be compared as text.
const char* ShownName(Shown shown) {
    switch (shown) {
        case Shown::kNothing:
            return "nothing";
        case Shown::kErrorBox:
            return "error box";
        case Shown::kFallbackBox:
            return "fallback box";
        case Shown::kReportBox:
            return "report box";
    }
    // Reached only by a value that none of the cases names.
    return "?";
}

TEST(ShellNames, EveryPathOfTheTableGivesItsTitleAndFileName) {
    const auto rows = tables::Read(TRELVANA_TEST_DATA "/names.tsv", 4);
    // Read gives no rows for a file it cannot open, and the loop would then pass with nothing
    // checked.
    ASSERT_GE(rows.size(), 10u) << "names.tsv unreadable";
    for (const auto& row : rows) {
        const Names names = NamesFromPath(row.cells[0]);
        EXPECT_EQ(names.title, row.cells[1]) << "names.tsv line " << row.line << " (" << row.cells[3] << "): title";
        EXPECT_EQ(names.fileName, row.cells[2])
            << "names.tsv line " << row.line << " (" << row.cells[3] << "): file name";
    }
}

TEST(ShellNames, BytesThatAreNoUtf8StayAsTheyAre) {
    // A lone lead byte, a continuation byte, a cut sequence: kept, and the
    // letters around them still lowered.
    EXPECT_EQ(NamesFromPath("/x/A\xC4Q\x80Z\xC4").title, "A\xC4q\x80z\xC4");
    // Č is the two bytes C4 8C and č is C4 8D: the first letter keeps its case, the second is
    // lowered as a whole character, and the extension is dropped.
    EXPECT_EQ(NamesFromPath("/x/\xC4\x8C\xC4\x8C.exe").title, "\xC4\x8C\xC4\x8D") << "Č after the first: č";
}

// The program each front-end of the table runs as.
std::string PathOf(const std::string& frontEnd) {
    // Any front-end other than batch and page, "start" included, gets the last path; page has a
    // bare name with no directory.
    if (frontEnd == "batch") return "/usr/bin/trelvana-batch";
    if (frontEnd == "page") return "Trelvana";
    return "/usr/bin/Trelvana";
}

TEST(ShellPresent, EveryErrorOfTheTableAtEveryBoundary) {
    const auto rows = tables::Read(TRELVANA_TEST_DATA "/errors.tsv", 7);
    ASSERT_GE(rows.size(), 20u) << "errors.tsv unreadable";
    for (const auto& row : rows) {
        const auto& c = row.cells;
        const std::string where = "errors.tsv line " + std::to_string(row.line) + " (" + c[0] + " at " + c[2] + ")";
        std::exception_ptr error;
        try {
            // The catch below takes everything, so a class name that RaiseNamed rejects also
            // arrives here, as std::invalid_argument, and is presented like the row's own error.
            RaiseNamed(c[0], c[1]);
        } catch (...) {
            error = std::current_exception();
        }
        // Only "start" rows cross the startup boundary; batch rows go through the event boundary
        // too, and AnswerFor then turns that presentation into an answer.
        const Presentation shown = Present(error, NamesFromPath(PathOf(c[2])),
                                           c[2] == "start" ? Boundary::kStartup : Boundary::kEvent);
        const std::string text = tables::Unescaped(c[5]);
        if (c[2] == "batch") {
            const batch::ErrorAnswer answer = batch::AnswerFor(shown);
            EXPECT_EQ(answer.tag, c[3]) << where;
            // An ERROR row's text cell holds class, \t and message, which Unescaped has turned
            // into a real tab; under any other tag the cell must be empty.
            EXPECT_EQ(answer.tag == "ERROR" ? answer.className + "\t" + answer.text : "", text) << where;
            continue;
        }
        EXPECT_EQ(ShownName(shown.shown), c[3]) << where;
        // A "-" in the table stands for an empty caption.
        EXPECT_EQ(shown.caption, c[4] == "-" ? "" : c[4]) << where;
        EXPECT_EQ(shown.text, text) << where;
    }
}

TEST(ShellPresent, TheMathLibrarysBoxIsCaptionedWithTheFileName) {
    const Presentation shown = PresentReport("log: DOMAIN error", NamesFromPath("C:\\bin\\CALC.EXE"));
    EXPECT_EQ(shown.shown, Shown::kReportBox);
    EXPECT_EQ(shown.caption, "CALC.EXE") << "the file name with its extension, as spelled";
    EXPECT_EQ(shown.text, "log: DOMAIN error") << "no full stop added";
}

TEST(ShellPresent, AnErrorBoxIsCaptionedWithTheTitle) {
    const Presentation shown =
        Present(std::make_exception_ptr(EConvertError("'a' is not a valid floating point value")),
                NamesFromPath("C:\\bin\\CALC.EXE"));
    // From CALC.EXE the title keeps the first letter, lowers the rest and loses the extension.
    EXPECT_EQ(shown.caption, "Calc");
    EXPECT_EQ(shown.className, "EConvertError");
}

TEST(ShellPresent, AClassTheTableDoesNotKnowIsAFaultOfTheTable) {
    EXPECT_THROW(RaiseNamed("EConvertErr", "x"), std::invalid_argument);
}

}  // namespace
}  // namespace trelvana::shell
