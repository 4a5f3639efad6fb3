// trelvana-batch's output under trouble: failing writes and closes, broken
// pipes, writes that make no progress, non-blocking descriptors, and answers
// given before the tool waits.
#include "batch_support.h"

#include <thread>

namespace trelvana::batch_test {
namespace {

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
        Launch setup{.args = args, .ignoreSigpipe = true, .stdoutUnread = true};  // nobody reads
        Spawned s = Spawn(setup);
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

}  // namespace
}  // namespace trelvana::batch_test
