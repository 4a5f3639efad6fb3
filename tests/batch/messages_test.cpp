// trelvana-batch's diagnostics on standard error: unit texts and file names
// escaped, written in blocks.
#include "batch_support.h"

#include <filesystem>

#include "trelvana/units.h"

namespace trelvana::batch_test {
namespace {

// A unit text that is no unit counts as metres or henries, as in the window,
// and is named on standard error (as read, unprintable bytes escaped); with
// --strict-units the line is malformed.
TEST(BatchUnits, NamesEveryUnitTextThatIsNoUnit) {
    const struct {
        std::string line;      // the fields after the turns
        std::string sameAs;    // the same coil in units that are units
        std::string reported;  // standard error after "(standard input):1: "
        std::string strict;    // BADLINE reason with --strict-units
    } cases[] = {
        {"1\tcm \t1\tcm\tuH", "1\tm\t1\tcm\tuH", "unknown diameter unit 'cm ' counted as m", "unknown unit 'cm '"},
        {"1\tcm\t1\t cm\tuH", "1\tcm\t1\tm\tuH", "unknown length unit ' cm' counted as m", "unknown unit ' cm'"},
        {"1\tcm\t1\tcm\tuh", "1\tcm\t1\tcm\tH", "unknown result unit 'uh' counted as H", "unknown unit 'uh'"},
        {"1\t\t1\tcm\tuH", "1\tm\t1\tcm\tuH", "unknown diameter unit '' counted as m", "unknown unit ''"},
        {"1\t\xC2\xB5m\t1\tcm\tuH", "1\tm\t1\tcm\tuH", "unknown diameter unit '\\xc2\\xb5m' counted as m",
         "unknown unit '\\xc2\\xb5m'"},
        {"1\tc\x1b[2Jm\t1\tcm\tuH", "1\tm\t1\tcm\tuH", "unknown diameter unit 'c\\x1b[2Jm' counted as m",
         "unknown unit 'c\\x1b[2Jm'"},
        {"1\tcm\t1\tc\x7Fm\tuH", "1\tcm\t1\tm\tuH", "unknown length unit 'c\\x7fm' counted as m",
         "unknown unit 'c\\x7fm'"},
        {"1\t'mm'\t1\tcm\tu\\H", "1\tm\t1\tcm\tH",
         "unknown diameter unit '\\'mm\\'' counted as m; unknown result unit 'u\\\\H' counted as H",
         "unknown unit '\\'mm\\''"},
        {"1\tCM\t1\tMM\tUH", "1\tm\t1\tm\tH",
         "unknown diameter unit 'CM' counted as m; unknown length unit 'MM' counted as m; unknown result unit 'UH' "
         "counted as H",
         "unknown unit 'CM'"},
        // An empty field leaves the result unchanged; the unit is still no unit.
        {"\tcm\t1\tcm\tmH ", "\tcm\t1\tcm\tmH", "unknown result unit 'mH ' counted as H", "unknown unit 'mH '"},
    };
    for (const auto& c : cases) {
        const std::string line = "10\t" + c.line + "\n", same = "10\t" + c.sameAs + "\n";
        const Finished window = RunBatch({}, same);
        ASSERT_EQ(window.err, "") << ::testing::PrintToString(same);
        // Beside a line with units, to see which line is named.
        const Finished r = RunBatch({}, kGood + "\n" + line);
        EXPECT_EQ(r.out, kGoodOut + window.out) << ::testing::PrintToString(line);
        EXPECT_EQ(r.err, "trelvana-batch: (standard input):2: " + c.reported + "\n") << ::testing::PrintToString(line);
        EXPECT_EQ(r.status, 0) << ::testing::PrintToString(line);
        const Finished strict = RunBatch({{"--strict-units"}}, kGood + "\n" + line);
        EXPECT_EQ(strict.out, kGoodOut + "BADLINE\t" + c.strict + "\n") << ::testing::PrintToString(line);
        EXPECT_EQ(strict.err, "trelvana-batch: (standard input):2: " + c.strict + "\n")
            << ::testing::PrintToString(line);
        EXPECT_EQ(strict.status, 1) << ::testing::PrintToString(line);
    }
    // Every unit of the table is a unit, and nothing is said of it.
    std::string all;
    for (const trelvana::Unit& length : trelvana::kLengthUnits)
        for (const trelvana::Unit& result : trelvana::kInductanceUnits)
            all += "10\t1\t" + std::string(length.text) + "\t1\t" + std::string(length.text) + "\t" +
                   std::string(result.text) + "\n";
    const Finished strict = RunBatch({{"--strict-units"}}, all);
    EXPECT_EQ(strict.err, "");
    EXPECT_EQ(strict.status, 0);
    EXPECT_EQ(strict.out.find("BADLINE"), std::string::npos) << strict.out;
}

// A file name reaches standard error as a unit text does: a name with ESC or
// a line break writes no terminal control and no line of its own.
TEST(BatchMessages, NamesFilesEscapedAsUnitTextsAre) {
    const std::string dir = TempPath("names");
    std::filesystem::create_directory(dir);
    const std::string odd = "a\x1b[2J\nb'\\\x7F\xC3\xA9", escaped = "a\\x1b[2J\\x0ab\\'\\\\\\x7f\\xc3\\xa9";
    const std::string malformed = dir + "/bad " + odd, missing = dir + "/missing " + odd, folder = dir + "/dir " + odd;
    WriteFile(malformed, "1\t2\n10\t1\tCM\t1\tcm\tuH\n");
    std::filesystem::create_directory(folder);
    const struct {
        std::string file, err;
    } cases[] = {
        {malformed, "trelvana-batch: " + dir + "/bad " + escaped + ":1: expected 6 tab-separated fields, found 2\n" +
                        "trelvana-batch: " + dir + "/bad " + escaped + ":2: unknown diameter unit 'CM' counted as m\n"},
        {missing, "trelvana-batch: " + dir + "/missing " + escaped + ": No such file or directory\n"},
        {folder, "trelvana-batch: " + dir + "/dir " + escaped + ": read error: Is a directory\n"},
    };
    for (const auto& c : cases) {
        const Finished r = RunBatch({{c.file}});
        EXPECT_EQ(r.err, c.err) << ::testing::PrintToString(c.file);
    }
    // Arguments that are no option are named the same way.
    const Finished option = RunBatch({{"--\x1b[2J"}});
    EXPECT_EQ(option.err, "trelvana-batch: unknown option '--\\x1b[2J'\nTry 'trelvana-batch --help'.\n");
    std::remove(malformed.c_str());
    std::filesystem::remove(folder);
    std::filesystem::remove(dir);
}

// Diagnostics go out in blocks, not one write(2) each: a flood of them costs
// about what the lines cost (bench/batch_warnings.sh measures it). Before each
// read both outputs are written (the answers and the diagnostics so far, see
// AnswersEachLineBeforeWaitingForTheNext), and nothing more.
TEST(BatchMessages, WritesDiagnosticsInBlocks) {
    std::string input;
    for (int k = 0; k < 5000; ++k) input += "10\t1\tCM\t1\tcm\tuH\n";
    input += kGood + "\n";
    std::string expected;
    for (int k = 0; k < 5000; ++k) expected += "RESULT\t345.043794373601\n";
    expected += kGoodOut;
    // Counted while the tool waits for more input, all its answers given.
    const Finished r = Finish(Spawn({}), input, {1 << 16}, std::chrono::seconds(120), expected.size());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == expected) << Brief(r.out);
    EXPECT_EQ(Lines(r.err).size(), 5000u) << Brief(r.err);
    ASSERT_GT(r.reads, 0);
    EXPECT_LE(r.writes, 2 * r.reads + 2) << r.writes << " writes for " << r.reads << " reads";
}

}  // namespace
}  // namespace trelvana::batch_test
