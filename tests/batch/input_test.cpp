// trelvana-batch's input under trouble: lines cut by the read buffer, carriage
// returns, overlong and endless lines, read errors, an input that is an output.
#include "batch_support.h"

#include <filesystem>
#include <system_error>
#include <thread>

namespace trelvana::batch_test {
namespace {

// Many short lines of many lengths, so that the read buffer cuts lines at
// every kind of place: from a file, and through a pipe written in odd pieces.
TEST(BatchInput, LinesCutByTheReadBufferKeepTheirOutcomes) {
    std::vector<std::string> distinct;
    for (int pad = 0; pad < 41; ++pad) {
        const std::string zeros(static_cast<std::size_t>(pad), '0'), blanks(static_cast<std::size_t>(pad), ' ');
        distinct.push_back(zeros + kGood);
        distinct.push_back(blanks + "100\t1\tcm\t1" + zeros + "\tcm\tuH\r");
        distinct.push_back("10\t5\tcm\t-1" + blanks + "\tcm\tuH");
        distinct.push_back("x" + zeros + "\t1\tcm\t1\tcm\tuH");
        distinct.push_back(zeros + "\tthree\tfields");
        distinct.push_back("\t\tcm\t" + zeros + "\tcm\tuH");
    }
    std::string small;
    for (const auto& line : distinct) small += line + "\n";
    ASSERT_LT(small.size(), 16384u);  // one read
    const auto outcomes = Cases(RunBatch({}, small).out);
    ASSERT_EQ(outcomes.size(), distinct.size());

    std::string input, expected;
    for (std::size_t k = 0; input.size() < (3u << 20); ++k) {
        const std::size_t d = (k * 7) % distinct.size();
        input += distinct[d] + "\n";
        expected += outcomes[d];
    }
    const std::string path = TempPath("lines") + ".tsv";
    std::ofstream(path, std::ios::binary) << input;
    const Finished fromFile = RunBatch({{path}});
    std::remove(path.c_str());
    EXPECT_TRUE(SameOutput(fromFile.out, expected, input)) << "from a file";
    EXPECT_EQ(fromFile.status, 1);
    const Finished fromPipe = RunBatch({}, input, {1, 4093, 7, 65537, 100000, 333});
    EXPECT_TRUE(SameOutput(fromPipe.out, expected, input)) << "through a pipe";
    EXPECT_EQ(fromPipe.status, 1);
}

TEST(BatchInput, ReportsAReadErrorAndGoesOnWithTheNextFile) {
    const std::string dir = ::testing::TempDir();
    const Finished r = RunBatch({{dir, "-"}}, kGood + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("trelvana-batch: " + dir + ": read error: Is a directory"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, kGoodOut);
    // Standard input that cannot be read.
    const Finished fromDir = RunBatch({.stdinPath = dir.c_str()});
    EXPECT_EQ(fromDir.status, 2);
    EXPECT_NE(fromDir.err.find("(standard input): read error: Is a directory"), std::string::npos) << fromDir.err;
}

// A CR ends the line only right before the LF or at the very end of the input.
TEST(BatchInput, CarriageReturnsEndTheLineOrMakeItMalformed) {
    const std::string inside = "BADLINE\tcarriage return inside the line\n";
    const struct {
        std::string input, output;
        int status;
    } cases[] = {
        {kGood + "\r\n" + kGood + "\r", kGoodOut + kGoodOut, 0},  // CR on the unterminated last line
        {kGood + "\r", kGoodOut, 0},
        {kGood, kGoodOut, 0},
        {kGood + "\r\r\n" + kGood + "\n", inside + kGoodOut, 1},
        {kGood + "\r\r", inside, 1},
        {"10\r\t1\tcm\t1\tcm\tuH\n", inside, 1},
        {"10\t1\tcm\t1\tcm\tu\rH\n", inside, 1},
        {"\r\n", "BADLINE\texpected 6 tab-separated fields, found 1\n", 1},
        {"\r\r\n", inside, 1},
        {kGood + "\n\r", kGoodOut + "BADLINE\texpected 6 tab-separated fields, found 1\n", 1},
    };
    for (const auto& c : cases) {
        const Finished r = RunBatch({}, c.input);
        EXPECT_EQ(r.out, c.output) << ::testing::PrintToString(c.input);
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.input);
        if (c.status == 1) {
            EXPECT_NE(r.err.find("(standard input):"), std::string::npos) << r.err;
        }
    }
}

// A line over 1 MiB is malformed and nothing of it is held; the lines
// around it keep their outcomes; a line of exactly 1 MiB is read.
TEST(BatchInput, RefusesOverlongLinesWithoutHoldingThem) {
    const std::string longLine = "BADLINE\tline longer than 1048576 bytes\n";
    const std::size_t limit = 1048576;
    // kGood with blanks after the turns: still the same coil.
    const auto padded = [](std::size_t size) {
        std::string line = kGood;
        line.insert(2, size - kGood.size(), ' ');
        return line;
    };
    const struct {
        const char* what;
        std::string input, output;
        int status;
    } cases[] = {
        {"exactly the limit", padded(limit) + "\n" + kGood + "\n", kGoodOut + kGoodOut, 0},
        {"the limit and CR LF", padded(limit) + "\r\n", kGoodOut, 0},
        {"the limit and a final CR", padded(limit) + "\r", kGoodOut, 0},
        {"one over", padded(limit + 1) + "\n", longLine, 1},
        {"one over, last line", padded(limit + 1), longLine, 1},
        {"one over with CR LF", padded(limit + 1) + "\r\n", longLine, 1},
        {"2 MiB between good lines", kGood + "\n" + std::string(2 * limit, 'x') + "\n" + kGood + "\n",
         kGoodOut + longLine + kGoodOut, 1},
        {"two long lines", std::string(3 * limit, '\t') + "\n" + std::string(limit + 2, '1') + "\n" + kGood,
         longLine + longLine + kGoodOut, 1},
    };
    for (const auto& c : cases) {
        const Finished r = RunBatch({}, c.input);
        EXPECT_EQ(r.out, c.output) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.status == 1) {
            EXPECT_NE(r.err.find("(standard input):" + std::string(c.what[0] == '2' ? "2" : "1") +
                                 ": line longer than 1048576 bytes"),
                      std::string::npos)
                << c.what << ": " << r.err;
        }
    }

    // 64 MiB in one line costs the child no more memory than a short one.
    const std::string bigOut = kGoodOut + longLine + kGoodOut;
    const Finished small = Finish(Spawn({}), kGood + "\n", {1 << 16}, std::chrono::seconds(120), kGoodOut.size());
    const Finished big = Finish(Spawn({}), kGood + "\n" + std::string(64u << 20, '7') + "\n" + kGood + "\n", {1 << 16},
                                std::chrono::seconds(120), bigOut.size());
    EXPECT_EQ(big.out, bigOut);
    ASSERT_GT(small.peakKb, 0);
    EXPECT_LT(big.peakKb, small.peakKb + 8 * 1024) << "peak kB: " << big.peakKb << " vs " << small.peakKb;
}

// /dev/zero never ends a line: the tool runs on in constant memory.
TEST(BatchInput, EndlessInputWithoutANewlineRunsInConstantMemory) {
    Spawned idle = Spawn({});  // waits for input that never comes: the program itself
    Spawned endless = Spawn({.stdinPath = "/dev/zero"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    long read = 0;
    while (std::chrono::steady_clock::now() < deadline &&
           (read = ProcField(endless.pid, "io", "rchar:")) < (512L << 20))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long idleKb = ProcField(idle.pid, "status", "VmHWM:");
    const long endlessKb = ProcField(endless.pid, "status", "VmHWM:");
    const long endlessRssKb = ProcField(endless.pid, "status", "VmRSS:");
    Kill(endless);
    const Finished e = Finish(endless, "", {1}, std::chrono::seconds(10));
    const Finished i = Finish(idle, "", {1}, std::chrono::seconds(10));
    EXPECT_GE(read, 512L << 20) << "bytes read in 30 s";
    EXPECT_GT(idleKb, 0);
    EXPECT_LT(endlessKb, idleKb + 8 * 1024)
        << "peak kB after " << read << " bytes: " << endlessKb << " (resident " << endlessRssKb << "), idle " << idleKb;
    EXPECT_EQ(i.status, 0);
    EXPECT_EQ(e.out, "");
}

// `trelvana-batch f >> f` would read its own answers until the disk is full
// (the file size limit stands in for the disk here), and `trelvana-batch f
// 2>> f` its own diagnostics: such an input is refused before anything of it
// is read, the other files are read. Equal inode numbers on different devices
// are different files (on Windows every inode number is 0: there the file's
// volume serial number and file index tell them apart).
TEST(BatchInput, RefusesAnInputFileThatIsTheOutputFile) {
    const std::string out = TempPath("self"), other = TempPath("other"), link = TempPath("self_link");
    WriteFile(other, kGood + "\n");
    // A line that makes a diagnostic: read back, it would make another.
    const std::string start = kGood + "\n10\t1\tCM\t1\tcm\tuH\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* stdinPath;
        bool errorsToFile;  // the file is standard error's (else standard output's)
        std::vector<std::string> env;
        std::string added, err;
        int status;
    } cases[] = {
        {"another file", {other}, nullptr, false, {}, kGoodOut, "", 0},
        {"as an argument between others",
         {other, out, other},
         nullptr,
         false,
         {},
         kGoodOut + kGoodOut,
         "trelvana-batch: " + out + ": input file is output file\n",
         2},
        {"under another name",
         {link},
         nullptr,
         false,
         {},
         "",
         "trelvana-batch: " + link + ": input file is output file\n",
         2},
        {"as standard input",
         {},
         out.c_str(),
         false,
         {},
         "",
         "trelvana-batch: (standard input): input file is output file\n",
         2},
        {"as standard input, named -",
         {"-", other},
         out.c_str(),
         false,
         {},
         kGoodOut,
         "trelvana-batch: (standard input): input file is output file\n",
         2},
        {"standard error's, as an argument",
         {out, other},
         nullptr,
         true,
         {},
         "trelvana-batch: " + out + ": input file is error output file\n",
         "",
         2},
        {"standard error's, as standard input",
         {},
         out.c_str(),
         true,
         {},
         "trelvana-batch: (standard input): input file is error output file\n",
         "",
         2},
        {"equal inode numbers on different devices", {other}, nullptr, false, SameInodeNumbers(), kGoodOut, "", 0},
    };
    for (const auto& c : cases) {
        WriteFile(out, start);
        std::remove(link.c_str());
        std::error_code linked;
        std::filesystem::create_hard_link(out, link, linked);
        ASSERT_FALSE(linked) << linked.message();
        const Launch setup{.args = c.args,
                           .stdinPath = c.stdinPath,
                           .stdoutPath = c.errorsToFile ? nullptr : out.c_str(),
                           .env = c.env,
                           .appendStdout = true,
                           .fileSizeLimit = 1 << 20,
                           .stderrPath = c.errorsToFile ? out.c_str() : nullptr};
        const Finished r = RunBatch(setup);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        if (c.errorsToFile) {
            EXPECT_TRUE(r.out == (c.args.size() > 1 ? kGoodOut : "")) << c.what << ": output " << Brief(r.out);
        }
        const std::string content = ReadFile(out);
        EXPECT_TRUE(content == start + c.added)
            << c.what << ": the file is " << Brief(content) << ", expected " << Brief(start + c.added);
    }
    for (const std::string& path : {out, other, link}) std::remove(path.c_str());
}

}  // namespace
}  // namespace trelvana::batch_test
