// trelvana-batch: the calculator's recalculation over a table of coils.
//
// Each input line holds six tab-separated fields: turns, diameter, diameter
// unit, length, length unit, result unit. For each line it writes the math
// library's reports as "MATH\t<text>" lines, then exactly one of
// "RESULT\t<text>", "UNCHANGED", "ERROR\t<class>\t<message>" or
// "BADLINE\t<what is wrong>".
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
// Six fields never need more; a longer line is malformed, and the tool never
// holds more of it than this.
constexpr std::size_t kMaxLine = 1 << 20;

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
    "  --decimal-mark C  use the one character C as decimal mark: a printable ASCII\n"
    "                    character other than a digit, '+', '-', 'E', 'e' or a space\n"
    "                    (default: the decimal separator of your locale, or '.')\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Exit status: 0 when every line had six fields, 1 when some line did not,\n"
    "2 on a usage error, a file that could not be read or output that could not\n"
    "be written.\n";

[[noreturn]] void WriteFailed(int error) {
    std::fprintf(stderr, "trelvana-batch: write error: %s\n", std::strerror(error));
    std::exit(2);
}

// Standard output through write(2): every failure ends the run with status 2,
// before any more input is read.
class Output {
public:
    Output() { buffer_.reserve(2 * kChunk); }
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
    void Text(std::string_view text) {
        buffer_.append(text);
        MaybeFlush();
    }
    void Flush() {
        const char* p = buffer_.data();
        std::size_t left = buffer_.size();
        while (left > 0) {
            const ssize_t n = ::write(STDOUT_FILENO, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                WriteFailed(errno);
            }
            wrote_ = true;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }
    // The last flush, then the close, whose error (a delayed write failure on
    // some file systems) counts like any other. A standard output closed from
    // the start is no failure when nothing was to be written to it.
    void Finish() {
        Flush();
        if (::close(STDOUT_FILENO) != 0 && !(errno == EBADF && !wrote_) && errno != EINTR) WriteFailed(errno);
    }

private:
    void MaybeFlush() {
        if (buffer_.size() >= kChunk) Flush();
    }
    std::string buffer_;
    bool wrote_ = false;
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
    // Reads and writes numbers with `decimalMark`.
    explicit Processor(char decimalMark)
        : mark_(decimalMark), sink_([this](const std::string& text) { out_.Line("MATH", text); }) {
        held_.reserve(kChunk);
    }

    // One line without its LF. Returns false when the line was malformed.
    bool Case(std::string_view line, const char* file, unsigned long long lineNumber) {
        // One CR before the LF, or at the end of the last line, ends the line;
        // any other would end up in a field, a unit text most harmfully.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLine) return Bad(kLongLine, file, lineNumber);
        if (line.find('\r') != std::string_view::npos) return Bad("carriage return inside the line", file, lineNumber);
        std::string_view f[kFields];
        std::size_t count = 0;
        if (!SplitFields(line, f, count))
            return Bad("expected 6 tab-separated fields, found " + std::to_string(count), file, lineNumber);
        try {
            const auto result = trelvana::RecalculateTexts({f[0], f[1], f[2], f[3], f[4], f[5]}, mark_, sink_);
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

    // Processes one descriptor to its end; returns false when some line was
    // malformed. Memory stays bounded whatever the input: whole lines are
    // taken from the read buffer where they lie, only a line cut by the
    // buffer's end is held, and of an overlong one nothing is held.
    bool Stream(int fd, const char* name, bool& readError) {
        bool allGood = true;
        unsigned long long lineNumber = 0;
        held_.clear();
        bool skipping = false;  // inside a line already known to be too long
        std::vector<char> chunk(kChunk);
        for (;;) {
            // Whoever reads the answers may be waiting for them before it
            // writes more.
            out_.Flush();
            const ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got < 0) {
                if (errno == EINTR) continue;
                std::fprintf(stderr, "trelvana-batch: %s: read error: %s\n", name, std::strerror(errno));
                readError = true;
                return allGood;  // a line cut off by the error is not read as if whole
            }
            if (got == 0) break;
            const char* p = chunk.data();
            const char* const end = p + got;
            while (p < end) {
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
                const char* const stop = nl != nullptr ? nl : end;
                if (skipping) {
                    // nothing of it is kept
                } else if (held_.empty() && nl != nullptr) {
                    allGood &= Case(std::string_view(p, static_cast<std::size_t>(nl - p)), name, ++lineNumber);
                } else if (held_.size() + static_cast<std::size_t>(stop - p) > kMaxLine + 1) {
                    // More than the limit and a CR: too long whatever follows.
                    held_.clear();
                    skipping = true;
                } else {
                    held_.append(p, stop);
                    if (nl != nullptr) {
                        allGood &= Case(held_, name, ++lineNumber);
                        held_.clear();
                    }
                }
                if (nl == nullptr) break;
                if (skipping) {
                    allGood &= Bad(kLongLine, name, ++lineNumber);
                    skipping = false;
                }
                p = nl + 1;
            }
        }
        if (skipping) {
            allGood &= Bad(kLongLine, name, ++lineNumber);
        } else if (!held_.empty()) {
            allGood &= Case(held_, name, ++lineNumber);
        }
        held_.clear();
        return allGood;
    }

    Output& Out() { return out_; }

private:
    static constexpr char kLongLine[] = "line longer than 1048576 bytes";
    static_assert(kMaxLine == 1048576);

    bool Bad(const std::string& why, const char* file, unsigned long long lineNumber) {
        out_.Line("BADLINE", why);
        std::fprintf(stderr, "trelvana-batch: %s:%llu: %s\n", file, lineNumber, why.c_str());
        return false;
    }

    Output out_;
    const char mark_;
    trelvana::mathlib::ReportSink sink_;
    std::string held_;  // the start of a line that the read buffer cut
};

}  // namespace

int main(int argc, char** argv) {
    char decimalMark = trelvana::DecimalMarkFromUserLocale();
    std::vector<const char*> files;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsDone || arg == "-" || arg.empty() || arg[0] != '-') {
            files.push_back(argv[i]);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "--help" || arg == "-h") {
            Output out;
            out.Text(kUsage);
            out.Finish();
            return 0;
        } else if (arg == "--version") {
            Output out;
            out.Text("trelvana-batch " TRELVANA_VERSION "\n");
            out.Finish();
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
            // A mark that the number grammar or the output format also uses
            // would make texts ambiguous.
            if (mark.size() != 1 || !trelvana::IsUnambiguousDecimalMark(mark[0])) {
                std::fprintf(stderr,
                             "trelvana-batch: --decimal-mark takes exactly one character: a printable ASCII "
                             "character other than a digit, '+', '-', 'E', 'e' or a space (such as '.' or ','), "
                             "not '%.*s'\n",
                             static_cast<int>(mark.size()), mark.data());
                return 2;
            }
            decimalMark = mark[0];
        } else {
            std::fprintf(stderr, "trelvana-batch: unknown option '%s'\nTry 'trelvana-batch --help'.\n", argv[i]);
            return 2;
        }
    }
    if (files.empty()) files.push_back("-");

    Processor processor(decimalMark);
    bool allGood = true;
    bool ioError = false;
    for (const char* file : files) {
        const bool isStdin = std::strcmp(file, "-") == 0;
        const int fd = isStdin ? STDIN_FILENO : ::open(file, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            processor.Out().Flush();
            std::fprintf(stderr, "trelvana-batch: %s: %s\n", file, std::strerror(error));
            ioError = true;
            continue;
        }
        allGood &= processor.Stream(fd, isStdin ? "(standard input)" : file, ioError);
        if (!isStdin) ::close(fd);
    }
    processor.Out().Finish();
    if (ioError) return 2;
    return allGood ? 0 : 1;
}
