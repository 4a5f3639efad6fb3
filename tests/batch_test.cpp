// trelvana-batch end to end: the real executable on small tables, the golden
// cases, and its input and output paths under trouble.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "trelvana/units.h"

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
    const std::string cmd = env + " " TRELVANA_LAUNCHER " '" + TRELVANA_BATCH + "' " + args + " <'" + in + "' >'" +
                            out + "' 2>'" + err + "'";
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
    const BatchRun r =
        Batch("--decimal-mark . '" + kData + "/batch_input.tsv' - '" + kData + "/batch_input.tsv'", "1\t1\tm\t1\tm\tH");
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

// ---------------------------------------------------------------------------
// The tool as a child process with pipes: arguments passed as they are, input
// written in pieces while the output is read, and the child's peak memory.

struct Spawned {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;  // our ends; -1 where not a pipe
};

struct Launch {
    std::vector<std::string> args;
    const char* stdinPath = nullptr;   // else a pipe
    const char* stdoutPath = nullptr;  // else a pipe
    bool closeStdout = false;          // the child starts with descriptor 1 closed
    bool ignoreSigpipe = false;
    std::vector<std::string> env;      // beside LC_ALL=C
    bool appendStdout = false;         // stdoutPath opened for appending
    bool nonblockingStdin = false;     // O_NONBLOCK on the child's standard input
    bool nonblockingStdout = false;    // ... and output
    rlim_t fileSizeLimit = 0;          // RLIMIT_FSIZE, with SIGXFSZ ignored; 0: none
    const char* stderrPath = nullptr;  // opened for appending; else a pipe
};

void CloseIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

Spawned Spawn(const Launch& setup) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (setup.stdinPath == nullptr && ::pipe2(in, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
    if (setup.stdoutPath == nullptr && !setup.closeStdout && ::pipe2(out, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
    if (setup.stderrPath == nullptr && ::pipe2(err, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
    // Through the emulator when cross-compiled: its words first, and a preload
    // meant for the tool goes to the emulated process only.
    std::vector<std::string> words;
    std::istringstream launcher(TRELVANA_LAUNCHER);
    for (std::string w; launcher >> w;) words.push_back(w);
    std::vector<std::string> env;
    for (const auto& e : setup.env) {
        if (!words.empty() && e.rfind("LD_PRELOAD=", 0) == 0) {
            words.push_back("-E");
            words.push_back(e);
        } else {
            env.push_back(e);
        }
    }
    words.push_back(TRELVANA_BATCH);
    for (const auto& a : setup.args) words.push_back(a);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    env.push_back("LC_ALL=C");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    Spawned s;
    s.pid = ::fork();
    if (s.pid == 0) {
        ::signal(SIGPIPE, setup.ignoreSigpipe ? SIG_IGN : SIG_DFL);
        int fd0 = setup.stdinPath ? ::open(setup.stdinPath, O_RDONLY) : in[0];
        if (setup.nonblockingStdin) ::fcntl(fd0, F_SETFL, ::fcntl(fd0, F_GETFL) | O_NONBLOCK);
        ::dup2(fd0, 0);
        if (setup.closeStdout) {
            ::close(1);
        } else {
            int fd1 =
                setup.stdoutPath ? ::open(setup.stdoutPath, O_WRONLY | (setup.appendStdout ? O_APPEND : 0)) : out[1];
            if (setup.nonblockingStdout) ::fcntl(fd1, F_SETFL, ::fcntl(fd1, F_GETFL) | O_NONBLOCK);
            ::dup2(fd1, 1);
        }
        if (setup.fileSizeLimit != 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::dup2(setup.stderrPath ? ::open(setup.stderrPath, O_WRONLY | O_APPEND) : err[1], 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (in[0] >= 0) ::close(in[0]);
    if (out[1] >= 0) ::close(out[1]);
    if (err[1] >= 0) ::close(err[1]);
    s.in = in[1];
    s.out = out[0];
    s.err = err[0];
    if (s.in >= 0) ::fcntl(s.in, F_SETFL, O_NONBLOCK);
    return s;
}

long ProcField(pid_t pid, const char* file, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

struct Finished {
    std::string out, err;
    int status = -1;               // exit status, -1 when ended by a signal
    long peakKb = -1;              // the child's VmHWM once all input was written (see Finish)
    long reads = -1, writes = -1;  // its read(2) and write(2) calls by then
    bool timedOut = false;
};

// Feeds `input` in pieces of the given sizes (in turn), collects both outputs
// and waits; a child still running after `limit` is killed. With
// `holdUntilOutput`, standard input stays open once all of it is written until
// that many bytes of output have come: the child has then surely started and
// done its work, and is still alive for its VmHWM to be read.
Finished Finish(Spawned s, const std::string& input, std::vector<std::size_t> pieces = {1 << 16},
                std::chrono::seconds limit = std::chrono::seconds(120), std::size_t holdUntilOutput = 0) {
    Finished f;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t written = 0, piece = 0;
    const auto measureAndClose = [&] {
        if (s.in < 0 || written != input.size() || f.out.size() < holdUntilOutput) return;
        f.peakKb = ProcField(s.pid, "status", "VmHWM:");
        f.reads = ProcField(s.pid, "io", "syscr:");
        f.writes = ProcField(s.pid, "io", "syscw:");
        CloseIfOpen(s.in);
    };
    if (s.in >= 0 && input.empty() && holdUntilOutput == 0) CloseIfOpen(s.in);
    while (s.in >= 0 || s.out >= 0 || s.err >= 0) {
        pollfd fds[3];
        int n = 0;
        if (s.in >= 0 && written < input.size()) fds[n++] = {s.in, POLLOUT, 0};
        if (s.out >= 0) fds[n++] = {s.out, POLLIN, 0};
        if (s.err >= 0) fds[n++] = {s.err, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            f.timedOut = true;
            ::kill(s.pid, SIGKILL);
            break;
        }
        if (::poll(fds, n, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == s.in) {
                const std::size_t size = std::min(pieces[piece++ % pieces.size()], input.size() - written);
                const ssize_t w = ::write(s.in, input.data() + written, size);
                if (w > 0) written += static_cast<std::size_t>(w);
                if (w < 0 && errno != EAGAIN) CloseIfOpen(s.in);
                measureAndClose();
            } else {
                char buf[1 << 16];
                const ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
                if (r <= 0) {
                    // A child that ended early must not leave us holding its input.
                    if (holdUntilOutput != 0 && fds[i].fd == s.out) CloseIfOpen(s.in);
                    CloseIfOpen(fds[i].fd == s.out ? s.out : s.err);
                } else {
                    (fds[i].fd == s.out ? f.out : f.err).append(buf, static_cast<std::size_t>(r));
                    measureAndClose();
                }
            }
        }
    }
    CloseIfOpen(s.in);
    CloseIfOpen(s.out);
    CloseIfOpen(s.err);
    int raw = 0;
    ::waitpid(s.pid, &raw, 0);
    f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return f;
}

Finished RunBatch(const Launch& setup, const std::string& input = "", std::vector<std::size_t> pieces = {1 << 16}) {
    return Finish(Spawn(setup), input, std::move(pieces));
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "trelvana_" + name + "_" + std::to_string(getpid());
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Reads `fd` until `size` bytes came, it ends, or `limit` passes.
std::string ReadAtLeast(int fd, std::size_t size, std::chrono::seconds limit) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < size && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) != 1) continue;
        char buf[4096];
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r <= 0) break;
        got.append(buf, static_cast<std::size_t>(r));
    }
    return got;
}

// A text that may be long, for a failure message: its size and its start.
std::string Brief(const std::string& text) {
    return std::to_string(text.size()) + " bytes " + ::testing::PrintToString(text.substr(0, 200)) +
           (text.size() > 200 ? "..." : "");
}

// One case of the tool's output: its MATH lines and the one outcome line.
std::vector<std::string> Cases(const std::string& output) {
    std::vector<std::string> cases;
    std::string current;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t nl = output.find('\n', start);
        if (nl == std::string::npos) nl = output.size() - 1;
        const std::string line = output.substr(start, nl + 1 - start);
        current += line;
        if (line.rfind("MATH\t", 0) != 0) {
            cases.push_back(current);
            current.clear();
        }
        start = nl + 1;
    }
    if (!current.empty()) cases.push_back(current);
    return cases;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Byte for byte; on a difference, the first differing case with its input.
::testing::AssertionResult SameOutput(const std::string& actual, const std::string& expected,
                                      const std::string& input) {
    if (actual == expected) return ::testing::AssertionSuccess();
    const auto a = Cases(actual), e = Cases(expected);
    const auto in = Lines(input);
    for (std::size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
        const std::string got = i < a.size() ? a[i] : "(nothing)\n";
        const std::string want = i < e.size() ? e[i] : "(nothing)\n";
        if (got != want) {
            ::testing::AssertionResult r = ::testing::AssertionFailure();
            r << "first difference at case " << i + 1 << " of " << e.size();
            if (i < in.size()) r << ", input line " << i + 1 << ": \"" << in[i] << "\"";
            return r << "\n  expected:\n" << want << "  got:\n" << got;
        }
    }
    return ::testing::AssertionFailure() << "outputs differ but no case does";
}

const std::string kGood = "10\t1\tcm\t1\tcm\tuH";
const std::string kGoodOut = "RESULT\t0.679445970968746\n";

// Cases from an independent implementation of the same rules; each of the
// model's rounding steps changes the 15th digit of some of them. The cases
// were written when a CR inside a line still went into its field; such a line
// is now malformed, and only those cases are expected differently.
TEST(BatchGolden, MatchesTheIndependentImplementationByteForByte) {
    const struct {
        const char* mark;
        const char* name;
    } sets[] = {{".", "coils"}, {",", "coils-comma"}};
    for (const auto& set : sets) {
        const std::string inputPath = kData + "/golden/" + set.name + ".tsv";
        const std::string input = ReadFile(inputPath);
        const auto lines = Lines(input);
        auto cases = Cases(ReadFile(kData + "/golden/" + set.name + ".expected"));
        ASSERT_EQ(cases.size(), lines.size()) << set.name;
        ASSERT_GE(cases.size(), 3000u) << set.name;
        std::string expected;
        int withCr = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string_view line = lines[i];
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.find('\r') != std::string_view::npos) {
                cases[i] = "BADLINE\tcarriage return inside the line\n";
                ++withCr;
            }
            expected += cases[i];
        }
        const Finished r = RunBatch({{"--decimal-mark", set.mark, inputPath}});
        EXPECT_TRUE(SameOutput(r.out, expected, input)) << set.name << ".tsv";
        const bool malformed = expected.rfind("BADLINE\t", 0) == 0 || expected.find("\nBADLINE\t") != std::string::npos;
        EXPECT_EQ(r.status, malformed ? 1 : 0) << set.name;
        std::printf("%s: %zu cases, %d with a CR inside the line\n", set.name, lines.size(), withCr);
    }
}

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
    const std::string path = ::testing::TempDir() + "trelvana_lines_" + std::to_string(getpid()) + ".tsv";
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
    ::kill(endless.pid, SIGKILL);
    const Finished e = Finish(endless, "", {1}, std::chrono::seconds(10));
    const Finished i = Finish(idle, "", {1}, std::chrono::seconds(10));
    EXPECT_GE(read, 512L << 20) << "bytes read in 30 s";
    EXPECT_GT(idleKb, 0);
    EXPECT_LT(endlessKb, idleKb + 8 * 1024)
        << "peak kB after " << read << " bytes: " << endlessKb << " (resident " << endlessRssKb << "), idle " << idleKb;
    EXPECT_EQ(i.status, 0);
    EXPECT_EQ(e.out, "");
}

TEST(BatchOutput, AFailingWriteIsAnErrorWithStatus2) {
    std::string many;
    for (int k = 0; k < 20000; ++k) many += kGood + "\n";
    const struct {
        const char* what;
        Launch setup;
        std::string input;
        const char* reason;
    } cases[] = {
        {"full disk", {.stdoutPath = "/dev/full"}, many, "No space left on device"},
        {"full disk, one line", {.stdoutPath = "/dev/full"}, kGood, "No space left on device"},
        {"full disk, --help", {.args = {"--help"}, .stdoutPath = "/dev/full"}, "", "No space left on device"},
        {"full disk, --version", {.args = {"--version"}, .stdoutPath = "/dev/full"}, "", "No space left on device"},
        {"closed", {.closeStdout = true}, many, "Bad file descriptor"},
        {"closed, one line", {.closeStdout = true}, kGood + "\n", "Bad file descriptor"},
        {"closed, --help", {.args = {"--help"}, .closeStdout = true}, "", "Bad file descriptor"},
        {"closed, --version", {.args = {"--version"}, .closeStdout = true}, "", "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        const Finished r = RunBatch(c.setup, c.input);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, std::string("trelvana-batch: write error: ") + c.reason + "\n") << c.what;
    }
    // Nothing to write to a closed output is no failure.
    const Finished empty = RunBatch({.closeStdout = true}, "");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.err, "");
}

// Some file systems report a failed write only when the file is closed.
TEST(BatchOutput, AFailingCloseIsAWriteError) {
    const std::vector<std::string> env = {std::string("LD_PRELOAD=") + TRELVANA_CLOSE_FAILS,
                                          "ASAN_OPTIONS=verify_asan_link_order=0"};
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--help"}, {"--version"}}) {
        const Finished r = RunBatch({.args = args, .env = env}, kGood + "\n");
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.err, "trelvana-batch: write error: Input/output error\n") << ::testing::PrintToString(args);
        EXPECT_FALSE(r.out.empty()) << "the writes themselves succeeded";
    }
}

TEST(BatchOutput, ABrokenPipeWithSigpipeIgnoredStopsTheRun) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--help"}, {"--version"}}) {
        Launch setup{.args = args, .ignoreSigpipe = true};
        Spawned s = Spawn(setup);
        CloseIfOpen(s.out);  // nobody reads
        std::string input;
        if (args.empty())
            for (int k = 0; k < 20000; ++k) input += kGood + "\n";
        const Finished r = Finish(s, input);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.err, "trelvana-batch: write error: Broken pipe\n") << ::testing::PrintToString(args);
    }
}

// A program that writes one line and then waits for the answer gets it.
TEST(BatchOutput, AnswersEachLineBeforeWaitingForTheNext) {
    Spawned s = Spawn({{"--decimal-mark", "."}});
    // The answer, and the diagnostic where there is one.
    const auto exchange = [&s](const std::string& line, const std::string& answer, const std::string& said = "") {
        ASSERT_EQ(::write(s.in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        EXPECT_EQ(ReadAtLeast(s.out, answer.size(), std::chrono::seconds(20)), answer)
            << "after writing " << ::testing::PrintToString(line);
        EXPECT_EQ(ReadAtLeast(s.err, said.size(), std::chrono::seconds(20)), said)
            << "after writing " << ::testing::PrintToString(line);
    };
    exchange(kGood + "\n", kGoodOut);
    exchange("10\t5\tcm\t-1\tcm\tuH\n", "MATH\tlog: DOMAIN error\nRESULT\tNAN\n");
    exchange("1\t2\n", "BADLINE\texpected 6 tab-separated fields, found 2\n",
             "trelvana-batch: (standard input):3: expected 6 tab-separated fields, found 2\n");
    exchange("10\t1\tCM\t1\tcm\tuH\n", "RESULT\t345.043794373601\n",
             "trelvana-batch: (standard input):4: unknown diameter unit 'CM' counted as m\n");
    exchange(kGood.substr(0, 5), "");  // half a line: nothing yet
    exchange(kGood.substr(5) + "\n", kGoodOut);
    const Finished r = Finish(s, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

TEST(BatchUsage, RefusesDecimalMarksThatMakeTextsAmbiguous) {
    for (const char* mark :
         {"\t", " ", "0", "7", "+", "-", "E", "e", "\x01", "\x7F", "\x80", "\xC3\xA9", "", "..", "\n", "\r"}) {
        for (bool joined : {false, true}) {
            const Launch setup{joined ? std::vector<std::string>{std::string("--decimal-mark=") + mark}
                                      : std::vector<std::string>{"--decimal-mark", mark}};
            const Finished r = RunBatch(setup, kGood + "\n");
            EXPECT_EQ(r.status, 2) << ::testing::PrintToString(mark);
            EXPECT_EQ(r.out, "") << ::testing::PrintToString(mark);
            EXPECT_NE(r.err.find("a printable ASCII character other than a digit, '+', '-', 'E', 'e' or a space"),
                      std::string::npos)
                << ::testing::PrintToString(mark) << ": " << r.err;
        }
    }
    for (const char* mark : {".", ",", "'", "/", "x"}) {
        std::string input = "25\t0" + std::string(mark) + "5\tcm\t3\tcm\tuH\n";
        const Finished r = RunBatch({{"--decimal-mark", mark}}, input);
        EXPECT_EQ(r.out, "RESULT\t0" + std::string(mark) + "479459004620822\n") << mark;
        EXPECT_EQ(r.status, 0) << mark;
    }
}

// ---------------------------------------------------------------------------
// Edge faults of input and output.

// Opening a FIFO waits until it has a writer: the answer to the last line of
// standard input must be out before the tool opens the FIFO that follows.
TEST(BatchOutput, AnswersEverythingBeforeOpeningTheNextFile) {
    const std::string fifo = TempPath("fifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    Spawned s = Spawn({{"-", fifo}});
    ASSERT_EQ(::write(s.in, kGood.data(), kGood.size()), static_cast<ssize_t>(kGood.size()));  // no LF
    CloseIfOpen(s.in);
    const std::string early = ReadAtLeast(s.out, kGoodOut.size(), std::chrono::seconds(20));
    EXPECT_EQ(early, kGoodOut) << "the answer to standard input's last line while the FIFO had no writer yet";
    // Now a writer, once the tool has the FIFO open for reading.
    int w = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(w, 0) << "the tool never opened the FIFO: " << std::strerror(errno);
    const std::string line = kGood + "\n";
    EXPECT_EQ(::write(w, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(w);
    const Finished r = Finish(s, "", {1 << 16}, std::chrono::seconds(20));
    std::remove(fifo.c_str());
    EXPECT_EQ(early + r.out, kGoodOut + kGoodOut);
    EXPECT_EQ(r.status, 0) << r.err;
}

// `trelvana-batch f >> f` would read its own answers until the disk is full
// (the file size limit stands in for the disk here), and `trelvana-batch f
// 2>> f` its own diagnostics: such an input is refused before anything of it
// is read, the other files are read. Equal inode numbers on different devices
// are different files.
TEST(BatchInput, RefusesAnInputFileThatIsTheOutputFile) {
    const std::string out = TempPath("self"), other = TempPath("other"), link = TempPath("self_link");
    WriteFile(other, kGood + "\n");
    // A line that makes a diagnostic: read back, it would make another.
    const std::string start = kGood + "\n10\t1\tCM\t1\tcm\tuH\n";
    const std::string sameInodes = std::string("LD_PRELOAD=") + TRELVANA_SAME_INODE;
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
        {"equal inode numbers on different devices", {other}, nullptr, false, {sameInodes}, kGoodOut, "", 0},
    };
    for (const auto& c : cases) {
        WriteFile(out, start);
        std::remove(link.c_str());
        ASSERT_EQ(::link(out.c_str(), link.c_str()), 0) << std::strerror(errno);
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

// A descriptor shared with a program that set O_NONBLOCK says EAGAIN when it
// has nothing to read or no room to write: the tool waits instead of failing.
TEST(BatchIO, WaitsOnANonBlockingInputOrOutput) {
    std::string input, expected;
    for (int k = 0; k < 100000; ++k) {
        input += kGood + "\n";
        expected += kGoodOut;
    }
    const std::string path = TempPath("nonblocking");
    WriteFile(path, input);
    const struct {
        const char* what;
        Launch setup;
        bool feed;  // input through the pipe, in small pieces
    } cases[] = {
        {"input", {.nonblockingStdin = true}, true},
        {"output", {.stdinPath = path.c_str(), .nonblockingStdout = true}, false},
        {"both", {.nonblockingStdin = true, .nonblockingStdout = true}, true},
    };
    for (const auto& c : cases) {
        Spawned s = Spawn(c.setup);
        // Nothing to read and nobody reading yet: both kinds of wait come.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Finished r = Finish(s, c.feed ? input : "", {1, 4093, 7});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_TRUE(r.out == expected) << c.what << ": " << r.out.size() << " bytes of " << expected.size();
    }
    std::remove(path.c_str());
}

// A write(2) that returns 0 forever would be retried forever: after 100 in a
// row the output has failed. EAGAIN on a blocking descriptor is no progress
// either (poll(2) says "ready" at once); one byte that goes through starts the
// count again.
TEST(BatchOutput, AWriteThatMakesNoProgressFailsAfter100Tries) {
    const std::string noProgress = "trelvana-batch: write error: no progress (write returned 0 100 times in a row)\n";
    const struct {
        const char* stalls;
        const char* error;  // what a stall returns: 0, or -1 with EAGAIN
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {"99", "0", {}, 0, kGoodOut, ""},
        {"100", "0", {}, 2, "", noProgress},
        {"always", "0", {}, 2, "", noProgress},
        {"always", "0", {"--version"}, 2, "", noProgress},
        {"99 1 1", "0", {}, 0, kGoodOut, ""},
        {"99 1 99", "0", {}, 0, kGoodOut, ""},
        {"99", "EAGAIN", {}, 0, kGoodOut, ""},
        {"100", "EAGAIN", {}, 2, "", noProgress},
        {"always", "EAGAIN", {}, 2, "", noProgress},
        {"always", "EAGAIN", {"--version"}, 2, "", noProgress},
        {"99 1 1", "EAGAIN", {}, 0, kGoodOut, ""},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.stalls) + " (" + c.error + ") " + ::testing::PrintToString(c.args);
        const Launch setup{
            .args = c.args,
            .env = {std::string("LD_PRELOAD=") + TRELVANA_WRITE_STALLS,
                    std::string("TRELVANA_WRITE_STALLS=") + c.stalls,
                    std::string("TRELVANA_WRITE_STALL_ERROR=") + c.error, "ASAN_OPTIONS=verify_asan_link_order=0"}};
        const Finished r = Finish(Spawn(setup), kGood + "\n", {1 << 16}, std::chrono::seconds(30));
        EXPECT_FALSE(r.timedOut) << what;
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.err, c.err) << what;
        if (c.args.empty()) {
            EXPECT_EQ(r.out, c.out) << what;
        }
    }
}

// A malformed line makes status 1, a file that cannot be read 2: together 2,
// in either order.
TEST(BatchStatus, AnIOErrorAfterOrBeforeAMalformedLineGivesStatus2) {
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
        EXPECT_EQ(r.out, "BADLINE\texpected 6 tab-separated fields, found 2\n" + kGoodOut) << c.what;
        EXPECT_NE(r.err.find("(standard input):1: expected 6 tab-separated fields"), std::string::npos) << c.what;
    }
}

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
    ::mkdir(dir.c_str(), 0700);
    const std::string odd = "a\x1b[2J\nb'\\\x7F\xC3\xA9", escaped = "a\\x1b[2J\\x0ab\\'\\\\\\x7f\\xc3\\xa9";
    const std::string malformed = dir + "/bad " + odd, missing = dir + "/missing " + odd, folder = dir + "/dir " + odd;
    WriteFile(malformed, "1\t2\n10\t1\tCM\t1\tcm\tuH\n");
    ::mkdir(folder.c_str(), 0700);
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
    ::rmdir(folder.c_str());
    ::rmdir(dir.c_str());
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

// ---------------------------------------------------------------------------
// Whatever lists the units lists the table's, in its order: the window's
// selectors in the design file, the usage text, the manual pages.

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
