// trelvana-batch on Windows: what the system does differently from POSIX and
// the tool must not let through: text-mode streams, no SIGPIPE, the regional
// settings, file names in UTF-16. (The file identity without inode numbers:
// BatchInput.RefusesAnInputFileThatIsTheOutputFile, on both systems.)
#include <filesystem>

#include "batch_support.h"

namespace trelvana::batch_test {
namespace {

// Text mode would write CR LF, and end input at a byte 0x1A: every stream is
// binary, through a pipe and from files alike.
TEST(BatchWindows, StreamsAreBinary) {
    const std::string found1 = "BADLINE\texpected 6 tab-separated fields, found 1\n";
    const struct {
        const char* what;
        std::string input, out, err;
        int status;
    } cases[] = {
        {"CR LF line ends", kGood + "\r\n" + kGood + "\r\n", kGoodOut + kGoodOut, "", 0},
        {"0x1A alone on a line", kGood + "\n\x1a\n" + kGood + "\n", kGoodOut + found1 + kGoodOut,
         "trelvana-batch: (standard input):2: expected 6 tab-separated fields, found 1\n", 1},
        {"0x1A in a unit", "10\t1\tc\x1am\t1\tcm\tuH\n" + kGood + "\n", "RESULT\t345.043794373601\n" + kGoodOut,
         "trelvana-batch: (standard input):1: unknown diameter unit 'c\\x1am' counted as m\n", 0},
        {"0x1A last", kGood + "\n\x1a", kGoodOut + found1,
         "trelvana-batch: (standard input):2: expected 6 tab-separated fields, found 1\n", 1},
    };
    const std::string path = TempPath("binary") + ".tsv";
    for (const auto& c : cases) {
        WriteFile(path, c.input);
        const Finished piped = RunBatch({}, c.input);
        const Finished redirected = RunBatch({.stdinPath = path.c_str()});
        const Finished named = RunBatch({{path}});
        for (const auto* r : {&piped, &redirected, &named}) {
            const char* how = r == &piped        ? "through a pipe"
                              : r == &redirected ? "from a file as standard input"
                                                 : "from a named file";
            EXPECT_EQ(r->out, c.out) << c.what << ", " << how;
            EXPECT_EQ(r->status, c.status) << c.what << ", " << how;
            EXPECT_EQ(r->err.find('\r'), std::string::npos) << c.what << ", " << how << ": CR on standard error";
        }
        EXPECT_EQ(piped.err, c.err) << c.what;
    }
    std::remove(path.c_str());
}

// No SIGPIPE here: a reader gone away is a write error like any other, and
// the run stops there. (A child started without a standard output gets one
// of wine's own under wine, so that case cannot be shown here.)
TEST(BatchWindows, ABrokenPipeIsAWriteError) {
    std::string many;
    for (int k = 0; k < 20000; ++k) many += kGood + "\n";
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--help"}, {"--version"}}) {
        const Finished r = RunBatch({.args = args, .stdoutUnread = true}, args.empty() ? many : "");
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args) << ": " << r.err;
        EXPECT_EQ(r.err, "trelvana-batch: write error: Broken pipe\n") << ::testing::PrintToString(args);
    }
}

// The decimal mark without --decimal-mark is the regional settings' decimal
// symbol, as the user sets it (SetLocaleInfo, as the control panel does),
// read when the tool starts; a symbol that is no one printable ASCII
// character gives the full stop. CTest runs this test alone: it changes the
// setting for every program of the prefix while it runs.
TEST(BatchWindows, TakesTheRegionalSettingsDecimalSymbol) {
    wchar_t saved[8] = {};
    ASSERT_GT(::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, saved, 8), 0);
    const std::string input = "25\t0,5\tcm\t3\tcm\tuH\n25\t0.5\tcm\t3\tcm\tuH\n";
    const std::string comma =
        "RESULT\t0,479459004620822\nERROR\tEConvertError\t'0.5' is not a valid floating point value.\n";
    const std::string stop =
        "ERROR\tEConvertError\t'0,5' is not a valid floating point value.\nRESULT\t0.479459004620822\n";
    const struct {
        const wchar_t* symbol;
        std::string out;
    } cases[] = {{L",", comma}, {L".", stop}, {L"\u00B7", stop}, {L",,", stop}};
    for (const auto& c : cases) {
        ASSERT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, c.symbol)) << ::GetLastError();
        const Finished r = RunBatch({}, input);
        EXPECT_EQ(r.out, c.out) << "decimal symbol U+" << std::hex << static_cast<unsigned>(c.symbol[0]);
    }
    ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved);
}

// File names reach the tool as the user typed them, whatever the code page:
// the command line in UTF-16, passed on in UTF-8; named escaped, as on POSIX.
TEST(BatchWindows, ReadsFilesNamedInAnyCharacters) {
    const std::string dir = TempPath("names"), name = dir + "/zavojnica \xC4\x8D \xE2\x88\x85.tsv";
    std::filesystem::create_directory(dir);
    {
        std::ofstream file(std::filesystem::path(Wide(name)), std::ios::binary);
        file << kGood << "\n";
    }
    const Finished r = RunBatch({{name}});
    EXPECT_EQ(r.out, kGoodOut) << r.err;
    EXPECT_EQ(r.status, 0);
    const Finished missing = RunBatch({{dir + "/nema \xC5\xBE.tsv"}});
    EXPECT_EQ(missing.err, "trelvana-batch: " + dir + "/nema \\xc5\\xbe.tsv: No such file or directory\n");
    EXPECT_EQ(missing.status, 2);
    std::filesystem::remove_all(std::filesystem::path(Wide(dir)));
}

}  // namespace
}  // namespace trelvana::batch_test
