// trelvana-batch end to end on small tables: the options, the files in
// order, the decimal mark and the exit status.
#include "batch_support.h"

namespace trelvana::batch_test {
namespace {

// Runs the tool on small inputs and checks its answers, messages and exit status together. Status
// 0 covers lines answered with ERROR, 1 means a malformed line, and 2 bad usage or a file that
// could not be read. Cases with plain arguments go through the shell with Batch, which is why
// paths are quoted there. Cases with control characters or empty arguments use RunBatch, which
// hands each argument to execve unchanged.
TEST(Batch, GivesEveryLineOneOutcomeAndGoesOnAfterMalformedOnes) {
    const BatchRun r = Batch("--decimal-mark . '" + kData + "/batch_input.tsv'");
    EXPECT_EQ(r.out, ReadFile(kData + "/batch_expected.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("batch_input.tsv:10: expected 6 tab-separated fields, found 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("batch_input.tsv:11:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("batch_input.tsv:12:"), std::string::npos) << r.err;
}

TEST(Batch, ReadsStandardInputAndTheDecimalComma) {
    const BatchRun r = Batch("--decimal-mark ,", "25\t0,5\tcm\t3\tcm\tuH\n25\t0.5\tcm\t3\tcm\tuH\n");
    // With the comma as mark, 0,5 is a number and 0.5 is not. The second line still has its six
    // fields, so it gets an ERROR answer, leaves the status at 0 and puts nothing on standard
    // error.
    EXPECT_EQ(r.out,
              "RESULT\t0,479459004620822\n"
              "ERROR\tEConvertError\t'0.5' is not a valid floating point value.\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(Batch, TakesFilesInOrderWithDashForStandardInput) {
    // Standard input ends without a line break here: its only line must still be answered, and
    // must not run into the first line of the file that follows.
    const BatchRun r =
        Batch("--decimal-mark . '" + kData + "/batch_input.tsv' - '" + kData + "/batch_input.tsv'", "1\t1\tm\t1\tm\tH");
    const std::string once = ReadFile(kData + "/batch_expected.txt");
    EXPECT_EQ(r.out, once + "RESULT\t6.79445970968746E-7\n" + once);
    EXPECT_EQ(r.status, 1);
}

TEST(Batch, TakesTheLocalesMarkWithoutTheOption) {
    const std::string input = "25\t0,5\tcm\t3\tcm\tuH\n25\t0.5\tcm\t3\tcm\tuH\n";
    // The third argument replaces Batch's default LC_ALL=C. The same two lines swap outcomes: the
    // Croatian locale reads 0,5 and the C locale reads 0.5.
    EXPECT_EQ(Batch("", input, "LC_ALL=hr_HR.UTF-8").out,
              "RESULT\t0,479459004620822\n"
              "ERROR\tEConvertError\t'0.5' is not a valid floating point value.\n");
    EXPECT_EQ(Batch("", input, "LC_ALL=C").out,
              "ERROR\tEConvertError\t'0,5' is not a valid floating point value.\n"
              "RESULT\t0.479459004620822\n");
}

TEST(Batch, RefusesBadUsageAndMissingFiles) {
    const struct {
        const char* args;
        int status;
        const char* errPart;
    } cases[] = {
        {"--decimal-mark", 2, "needs a character"},
        {"--decimal-mark ab", 2, "exactly one character"},
        {"--bogus", 2, "unknown option '--bogus'"},
        {"/nonexistent/coils.tsv", 2, "/nonexistent/coils.tsv: No such file or directory"},
    };
    for (const auto& c : cases) {
        const BatchRun r = Batch(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.args << ": " << r.err;
    }
    const BatchRun help = Batch("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: trelvana-batch"), std::string::npos);
    const BatchRun version = Batch("--version");
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 matches only at the start, so this checks that the output begins with
    // the name.
    EXPECT_EQ(version.out.rfind("trelvana-batch ", 0), 0u);
}

TEST(BatchUsage, RefusesDecimalMarksThatMakeTextsAmbiguous) {
    // Tab and line breaks already separate fields and lines; digits, signs and E belong to
    // numbers. The bytes C3 A9 are one character in UTF-8 but not ASCII, and the empty text and
    // ".." are not one character.
    for (const char* mark :
         {"\t", " ", "0", "7", "+", "-", "E", "e", "\x01", "\x7F", "\x80", "\xC3\xA9", "", "..", "\n", "\r"}) {
        for (bool joined : {false, true}) {
            const Launch setup{joined ? std::vector<std::string>{std::string("--decimal-mark=") + mark}
                                      : std::vector<std::string>{"--decimal-mark", mark}};
            const Finished r = RunBatch(setup, kGood + "\n");
            EXPECT_EQ(r.status, 2) << ::testing::PrintToString(mark);
            // A good line was waiting on standard input, so empty output shows that the mark is
            // refused before any line is answered.
            EXPECT_EQ(r.out, "") << ::testing::PrintToString(mark);
            EXPECT_NE(r.err.find("a printable ASCII character other than a digit, '+', '-', 'E', 'e' or a space"),
                      std::string::npos)
                << ::testing::PrintToString(mark) << ": " << r.err;
        }
    }
    // The mark is used for reading and writing alike: with x, the diameter 0x5 gives
    // 0x479459004620822.
    for (const char* mark : {".", ",", "'", "/", "x"}) {
        std::string input = "25\t0" + std::string(mark) + "5\tcm\t3\tcm\tuH\n";
        const Finished r = RunBatch({{"--decimal-mark", mark}}, input);
        EXPECT_EQ(r.out, "RESULT\t0" + std::string(mark) + "479459004620822\n") << mark;
        EXPECT_EQ(r.status, 0) << mark;
    }
}

// A malformed line makes status 1, a file that cannot be read 2: together 2,
// in either order.
TEST(BatchStatus, AnIOErrorAfterOrBeforeAMalformedLineGivesStatus2) {
    // A directory stands for the unreadable file: unlike the missing one, it fails on reading, not
    // on opening.
    const std::string dir = ::testing::TempDir();
    const std::string missing = TempPath("missing");
    std::remove(missing.c_str());
    const std::string bad = "1\t2\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"malformed, then a missing file", {"-", missing}},
        {"malformed, then a file that cannot be read", {"-", dir}},
        {"a missing file, then malformed", {missing, "-"}},
        {"a file that cannot be read, then malformed", {dir, "-"}},
    };
    for (const auto& c : cases) {
        const Finished r = RunBatch({.args = c.args}, bad + kGood + "\n");
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
        // The output is the same in all four cases: the failing file adds nothing to it and does
        // not keep standard input from being answered.
        EXPECT_EQ(r.out, "BADLINE\texpected 6 tab-separated fields, found 2\n" + kGoodOut) << c.what;
        EXPECT_NE(r.err.find("(standard input):1: expected 6 tab-separated fields"), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace trelvana::batch_test
