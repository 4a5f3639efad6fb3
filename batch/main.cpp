// trelvana-batch: the calculator's recalculation over a table of coils.
//
// Each input line holds six tab-separated fields: turns, diameter, diameter
// unit, length, length unit, result unit. For each line it writes the math
// library's reports as "MATH\t<text>" lines, then exactly one of
// "RESULT\t<text>", "UNCHANGED", "ERROR\t<class>\t<message>" or
// "BADLINE\t<what is wrong>".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "trelvana/errors.h"
#include "trelvana/numtext.h"
#include "trelvana/recalc.h"

#ifndef TRELVANA_VERSION
#define TRELVANA_VERSION "unknown"
#endif

namespace {

constexpr std::size_t kFields = 6;
constexpr std::size_t kChunk = 1 << 16;

const char kUsage[] =
    "Usage: trelvana-batch [--decimal-mark C] [FILE...]\n"
    "Computes the inductance of single-layer air-core coils, one per input line,\n"
    "with exactly the digits the Trelvana window shows.\n"
    "\n"
    "Each line of the FILEs (standard input when none is given, or for -) holds six\n"
    "fields separated by single tabs:\n"
    "  turns, diameter, diameter unit (mm, cm, m), length, length unit (mm, cm, m),\n"
    "  result unit (nH, uH, mH, H)\n"
    "For each line it prints zero or more lines 'MATH<TAB>report', then one of\n"
    "  RESULT<TAB>text | UNCHANGED | ERROR<TAB>class<TAB>message | BADLINE<TAB>reason\n"
    "\n"
    "Options:\n"
    "  --decimal-mark C  use the one character C as decimal mark (default: the\n"
    "                    decimal separator of your locale, or '.')\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Exit status: 0 when every line had six fields, 1 when some line did not,\n"
    "2 on a usage error or a file that could not be read.\n";

class Output {
public:
    ~Output() { Flush(); }
    void Line(std::string_view tag) {
        buffer_.append(tag).push_back('\n');
        MaybeFlush();
    }
    void Line(std::string_view tag, std::string_view a) {
        buffer_.append(tag).append("\t").append(a).push_back('\n');
        MaybeFlush();
    }
    void Line(std::string_view tag, std::string_view a, std::string_view b) {
        buffer_.append(tag).append("\t").append(a).append("\t").append(b).push_back('\n');
        MaybeFlush();
    }
    void Flush() {
        if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
        buffer_.clear();
        std::fflush(stdout);
    }

private:
    void MaybeFlush() {
        if (buffer_.size() >= kChunk) {
            std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
            buffer_.clear();
        }
    }
    std::string buffer_;
};

// Splits on single tabs; false when the count is not six.
bool SplitFields(std::string_view line, std::string_view (&fields)[kFields], std::size_t& count) {
    count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view field = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (count < kFields) fields[count] = field;
        ++count;
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return count == kFields;
}

class Processor {
public:
    Processor() : sink_([this](const std::string& text) { out_.Line("MATH", text); }) {}

    // Returns false when the line was malformed.
    bool Case(std::string_view line, const char* file, unsigned long long lineNumber) {
        std::string_view f[kFields];
        std::size_t count = 0;
        if (!SplitFields(line, f, count)) {
            const std::string why =
                "expected 6 tab-separated fields, found " + std::to_string(count);
            out_.Line("BADLINE", why);
            std::fprintf(stderr, "trelvana-batch: %s:%llu: %s\n", file, lineNumber, why.c_str());
            return false;
        }
        try {
            const auto result = trelvana::RecalculateTexts({f[0], f[1], f[2], f[3], f[4], f[5]}, sink_);
            if (result) {
                out_.Line("RESULT", result->View());
            } else {
                out_.Line("UNCHANGED");
            }
        } catch (const trelvana::Exception& e) {
            out_.Line("ERROR", e.ClassName(), trelvana::BoxText(e.Message()));
        }
        return true;
    }

    // Processes one stream; returns false when some line was malformed.
    bool Stream(std::FILE* in, const char* name, bool& readError) {
        bool allGood = true;
        unsigned long long lineNumber = 0;
        std::string pending;
        std::vector<char> chunk(kChunk);
        for (;;) {
            const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), in);
            std::string_view data(chunk.data(), got);
            if (!pending.empty()) {
                pending.append(data);
                data = pending;
            }
            std::size_t start = 0;
            for (std::size_t nl; (nl = data.find('\n', start)) != std::string_view::npos; start = nl + 1) {
                std::string_view line = data.substr(start, nl - start);
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                allGood &= Case(line, name, ++lineNumber);
            }
            std::string rest(data.substr(start));
            pending.swap(rest);
            if (got < chunk.size()) break;
        }
        if (std::ferror(in)) {
            std::fprintf(stderr, "trelvana-batch: %s: read error\n", name);
            readError = true;
        }
        if (!pending.empty()) {
            std::string_view line = pending;
            if (line.back() == '\r') line.remove_suffix(1);
            allGood &= Case(line, name, ++lineNumber);
        }
        return allGood;
    }

    void Flush() { out_.Flush(); }

private:
    Output out_;
    trelvana::mathlib::ReportSink sink_;
};

}  // namespace

int main(int argc, char** argv) {
    trelvana::DecimalMark = trelvana::DecimalMarkFromUserLocale();
    std::vector<const char*> files;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsDone || arg == "-" || arg.empty() || arg[0] != '-') {
            files.push_back(argv[i]);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("trelvana-batch %s\n", TRELVANA_VERSION);
            return 0;
        } else if (arg == "--decimal-mark" || arg.starts_with("--decimal-mark=")) {
            std::string_view mark;
            if (arg == "--decimal-mark") {
                if (i + 1 >= argc) {
                    std::fputs("trelvana-batch: --decimal-mark needs a character\n", stderr);
                    return 2;
                }
                mark = argv[++i];
            } else {
                mark = arg.substr(std::strlen("--decimal-mark="));
            }
            if (mark.size() != 1) {
                std::fprintf(stderr, "trelvana-batch: --decimal-mark takes exactly one character, not '%.*s'\n",
                             static_cast<int>(mark.size()), mark.data());
                return 2;
            }
            trelvana::DecimalMark = mark[0];
        } else {
            std::fprintf(stderr, "trelvana-batch: unknown option '%s'\nTry 'trelvana-batch --help'.\n", argv[i]);
            return 2;
        }
    }
    if (files.empty()) files.push_back("-");

    Processor processor;
    bool allGood = true;
    bool ioError = false;
    for (const char* file : files) {
        const bool isStdin = std::strcmp(file, "-") == 0;
        std::FILE* in = isStdin ? stdin : std::fopen(file, "rb");
        if (in == nullptr) {
            processor.Flush();
            std::fprintf(stderr, "trelvana-batch: %s: %s\n", file, std::strerror(errno));
            ioError = true;
            continue;
        }
        allGood &= processor.Stream(in, isStdin ? "(standard input)" : file, ioError);
        if (!isStdin) std::fclose(in);
    }
    processor.Flush();
    if (ioError) return 2;
    return allGood ? 0 : 1;
}
