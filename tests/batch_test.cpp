// trelvana-batch end to end: the real executable on a small table.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct BatchRun {
    std::string out, err;
    int status = -1;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the tool through the shell; arguments are the tests' own.
BatchRun Batch(const std::string& args, const std::string& stdinText = "", const std::string& env = "LC_ALL=C") {
    // CTest runs tests in parallel processes: keep their files apart.
    const std::string dir = ::testing::TempDir() + "trelvana_batch_" + std::to_string(getpid()) + "_";
    const std::string in = dir + "batch_stdin", out = dir + "batch_out", err = dir + "batch_err";
    std::ofstream(in, std::ios::binary) << stdinText;
    const std::string cmd = env + " " TRELVANA_LAUNCHER " '" + TRELVANA_BATCH + "' " + args + " <'" + in + "' >'" + out +
                            "' 2>'" + err + "'";
    BatchRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

const std::string kData = TRELVANA_TEST_DATA;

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
    EXPECT_EQ(r.out,
              "RESULT\t0,479459004620822\n"
              "ERROR\tEConvertError\t'0.5' is not a valid floating point value.\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(Batch, TakesFilesInOrderWithDashForStandardInput) {
    const BatchRun r = Batch("--decimal-mark . '" + kData + "/batch_input.tsv' - '" + kData + "/batch_input.tsv'",
                        "1\t1\tm\t1\tm\tH");
    const std::string once = ReadFile(kData + "/batch_expected.txt");
    EXPECT_EQ(r.out, once + "RESULT\t6.79445970968746E-7\n" + once);
    EXPECT_EQ(r.status, 1);
}

TEST(Batch, TakesTheLocalesMarkWithoutTheOption) {
    const std::string input = "25\t0,5\tcm\t3\tcm\tuH\n25\t0.5\tcm\t3\tcm\tuH\n";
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
    EXPECT_EQ(version.out.rfind("trelvana-batch ", 0), 0u);
}

}  // namespace
