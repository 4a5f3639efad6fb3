// trelvana-batch: the calculator's recalculation over a table of coils.
//
// Each input line holds six tab-separated fields: turns, diameter, diameter
// unit, length, length unit, result unit. For each line it writes the math
// library's reports as "MATH\t<text>" lines, then exactly one of
// "RESULT\t<text>", "UNCHANGED", "ERROR\t<class>\t<message>" or
// "BADLINE\t<what is wrong>".
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "trelvana/errors.h"
#include "trelvana/numtext.h"
#include "trelvana/recalc.h"
#include "trelvana/units.h"

#ifndef TRELVANA_VERSION
#define TRELVANA_VERSION "unknown"
#endif

namespace {

constexpr std::size_t kFields = 6;
constexpr std::size_t kChunk = 1 << 16;
// Six fields never need more; a longer line is malformed, and the tool never
// holds more of it than this.
constexpr std::size_t kMaxLine = 1 << 20;

// A write(2) that keeps returning 0 makes no progress: after this many in a
// row the output counts as failed rather than being retried for ever.
constexpr int kMaxStalledWrites = 100;

// "(mm, cm, m)": the units of a quantity as the usage text and the manual
// pages list them.
std::string UnitList(trelvana::Quantity quantity) {
    std::string list = "(";
    for (const trelvana::Unit& unit : trelvana::Units(quantity)) {
        if (list.size() > 1) list += ", ";
        list += unit.text;
    }
    return list + ")";
}

std::string Usage() {
    const std::string length = UnitList(trelvana::Quantity::kLength);
    return "Usage: trelvana-batch [--decimal-mark C] [--strict-units] [FILE...]\n"
           "Computes the inductance of single-layer air-core coils, one per input line,\n"
           "with exactly the digits the Trelvana window shows.\n"
           "\n"
           "Each line of the FILEs (standard input when none is given, or for -) holds six\n"
           "fields separated by single tabs:\n"
           "  turns, diameter, diameter unit " +
           length + ", length, length unit " + length +
           ",\n"
           "  result unit " +
           UnitList(trelvana::Quantity::kInductance) +
           "\n"
           "A unit text that is none of these counts as metres or henries, as in the\n"
           "window, and is reported on standard error with the file name and line number.\n"
           "For each line it prints zero or more lines 'MATH<TAB>report', then one of\n"
           "  RESULT<TAB>text | UNCHANGED | ERROR<TAB>class<TAB>message | BADLINE<TAB>reason\n"
           "\n"
           "Options:\n"
           "  --decimal-mark C  use the one character C as decimal mark: a printable ASCII\n"
           "                    character other than a digit, '+', '-', 'E', 'e' or a space\n"
           "                    (default: the decimal separator of your locale, or '.')\n"
           "  --strict-units    a line with a unit text that is none of the units above is\n"
           "                    malformed: BADLINE<TAB>unknown unit '<text>'\n"
           "  --help            show this help and exit\n"
           "  --version         show the version and exit\n"
           "\n"
           "Exit status:\n"
           "  0  every line was answered and none was malformed\n"
           "  1  some line was malformed (BADLINE): not six fields, longer than 1048576\n"
           "     bytes, a carriage return before its end, or, with --strict-units, a unit\n"
           "     text that is none of the units above\n"
           "  2  a usage error, a file that could not be opened or read, an input file that\n"
           "     is the output file, or output that could not be written (a full disk, a\n"
           "     closed standard output, an error on closing it, a write that makes no\n"
           "     progress, a broken pipe while SIGPIPE is ignored); 2 wins over 1\n"
           "A broken pipe while SIGPIPE has its default action ends the tool by that signal.\n";
}

// Waits until `fd` is ready for `events`: a descriptor set non-blocking by
// whoever shares it says EAGAIN instead of waiting itself. Returns 0, or the
// error of poll(2).
int WaitUntilReady(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR) return errno;
    return 0;
}

// A text as read (a unit text, a file name), safe on a terminal and in the
// one-line message formats: printable ASCII as it is (backslash and quote
// escaped), every other byte as \xHH.
//   Escaped("c\x1b[2Jm") == "c\\x1b[2Jm"    Escaped("it's") == "it\\'s"
void AppendEscaped(std::string& escaped, std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '\'') {
            escaped += '\\';
            escaped += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            escaped += ch;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            escaped += "\\x";
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        }
    }
}
std::string Escaped(std::string_view text) {
    std::string escaped;
    AppendEscaped(escaped, text);
    return escaped;
}
// The same in single quotes, as unit texts and arguments are named.
void AppendQuoted(std::string& quoted, std::string_view text) {
    quoted += '\'';
    AppendEscaped(quoted, text);
    quoted += '\'';
}
std::string Quoted(std::string_view text) {
    std::string quoted;
    AppendQuoted(quoted, text);
    return quoted;
}

// What write(2) of a whole block ran into: nullptr when all of it was
// written, else the reason.
const char* WriteAll(int fd, const char* p, std::size_t left, bool& wrote) {
    int stalled = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return std::strerror(errno);
            // On a non-blocking descriptor EAGAIN means "wait"; on a blocking
            // one poll(2) would say "ready" at once and the write fail again:
            // that is no progress, like a return of 0.
            if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0 && (flags & O_NONBLOCK) != 0) {
                if (const int error = WaitUntilReady(fd, POLLOUT)) return std::strerror(error);
                continue;
            }
        }
        if (n <= 0) {
            static_assert(kMaxStalledWrites == 100);
            if (++stalled == kMaxStalledWrites) return "no progress (write returned 0 100 times in a row)";
            continue;
        }
        stalled = 0;
        wrote = true;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return nullptr;
}

// A descriptor written through write(2) in blocks of kChunk.
class Output {
public:
    explicit Output(int fd) : fd_(fd) { buffer_.reserve(2 * kChunk); }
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
    template <class... Texts>
    void Text(const Texts&... texts) {
        (buffer_.append(std::string_view(texts)), ...);
        MaybeFlush();
    }
    // Writes what is held; nullptr, or why it could not (what was held is
    // dropped either way).
    const char* TryFlush() {
        const char* const failed = buffer_.empty() ? nullptr : WriteAll(fd_, buffer_.data(), buffer_.size(), wrote_);
        buffer_.clear();
        return failed;
    }
    void Flush();
    // The last flush, then the close, whose error (a delayed write failure on
    // some file systems) counts like any other. A standard output closed from
    // the start is no failure when nothing was to be written to it.
    void Finish();

private:
    void MaybeFlush() {
        if (buffer_.size() >= kChunk) Flush();
    }
    const int fd_;
    std::string buffer_;
    bool wrote_ = false;
};

// Standard error: the diagnostics, in blocks, so that a flood of them costs
// about what the lines cost. A failure to write them has nowhere to be told.
Output& Messages() {
    static Output messages(STDERR_FILENO);
    return messages;
}
void Say(std::string_view text) { Messages().Text("trelvana-batch: ", text, "\n"); }
// A diagnostic about one line: "trelvana-batch: name:12: text".
void SayAt(std::string_view file, unsigned long long lineNumber, std::string_view text) {
    char number[24];
    const auto end = std::to_chars(number, number + sizeof number, lineNumber).ptr;
    Messages().Text("trelvana-batch: ", file, ":", std::string_view(number, static_cast<std::size_t>(end - number)),
                    ": ", text, "\n");
}

// Every failure of standard output ends the run with status 2, before any
// more input is read.
[[noreturn]] void WriteFailed(const char* reason) {
    Say(std::string("write error: ") + reason);
    Messages().TryFlush();
    std::exit(2);
}

void Output::Flush() {
    const char* const failed = TryFlush();
    if (fd_ == STDERR_FILENO) return;
    if (failed != nullptr) WriteFailed(failed);
}

void Output::Finish() {
    Flush();
    if (fd_ == STDERR_FILENO) return;
    if (::close(fd_) != 0 && !(errno == EBADF && !wrote_) && errno != EINTR) WriteFailed(std::strerror(errno));
}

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
    Processor(char decimalMark, bool strictUnits)
        : mark_(decimalMark),
          strictUnits_(strictUnits),
          sink_([this](const std::string& text) { out_.Line("MATH", text); }) {
        held_.reserve(kChunk);
    }

    // One line without its LF. Returns false when the line was malformed.
    bool Case(std::string_view line, std::string_view file, unsigned long long lineNumber) {
        // One CR before the LF, or at the end of the last line, ends the line;
        // any other would end up in a field, a unit text most harmfully.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLine) return Bad(kLongLine, file, lineNumber);
        if (line.find('\r') != std::string_view::npos) return Bad("carriage return inside the line", file, lineNumber);
        std::string_view f[kFields];
        std::size_t count = 0;
        if (!SplitFields(line, f, count))
            return Bad("expected 6 tab-separated fields, found " + std::to_string(count), file, lineNumber);
        if (!KnownUnits(f, file, lineNumber)) return false;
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
    bool Stream(int fd, std::string_view name, bool& readError) {
        bool allGood = true;
        unsigned long long lineNumber = 0;
        held_.clear();
        bool skipping = false;  // inside a line already known to be too long
        std::vector<char> chunk(kChunk);
        for (;;) {
            // Whoever reads the answers may be waiting for them before it
            // writes more.
            FlushBoth();
            const ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    const int error = WaitUntilReady(fd, POLLIN);
                    if (error == 0) continue;
                    errno = error;
                }
                Say(std::string(name) + ": read error: " + std::strerror(errno));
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
    // The answers and the diagnostics so far, before anything that may wait.
    void FlushBoth() {
        Messages().Flush();
        out_.Flush();
    }

private:
    static constexpr char kLongLine[] = "line longer than 1048576 bytes";
    static_assert(kMaxLine == 1048576);

    // Whether every unit text of the line is a unit of the table. One that is
    // not still computes as the window does (metres, henries) but is named on
    // standard error; with --strict-units the line is malformed instead.
    bool KnownUnits(const std::string_view (&f)[kFields], std::string_view file, unsigned long long lineNumber) {
        using trelvana::IsUnit;
        using trelvana::Quantity;
        // One branch for the three fields, not one per field and row.
        if (IsUnit(Quantity::kLength, f[2]) & IsUnit(Quantity::kLength, f[4]) & IsUnit(Quantity::kInductance, f[5]))
            [[likely]]
            return true;
        return UnknownUnits(f, file, lineNumber);
    }

    [[gnu::noinline, gnu::cold]] bool UnknownUnits(const std::string_view (&f)[kFields], std::string_view file,
                                                   unsigned long long lineNumber) {
        using trelvana::Quantity;
        const struct {
            std::string_view text;
            Quantity quantity;
            const char* field;
        } units[] = {{f[2], Quantity::kLength, "diameter"},
                     {f[4], Quantity::kLength, "length"},
                     {f[5], Quantity::kInductance, "result"}};
        std::string& report = report_;  // kept: a flood of them allocates nothing
        report.clear();
        for (const auto& u : units) {
            if (trelvana::FindUnit(u.quantity, u.text) != nullptr) continue;
            if (strictUnits_) return Bad("unknown unit " + Quoted(u.text), file, lineNumber);
            if (!report.empty()) report += "; ";
            report.append("unknown ").append(u.field).append(" unit ");
            AppendQuoted(report, u.text);
            report.append(" counted as ").append(trelvana::BaseUnit(u.quantity).text);
        }
        SayAt(file, lineNumber, report);
        return true;
    }

    bool Bad(const std::string& why, std::string_view file, unsigned long long lineNumber) {
        out_.Line("BADLINE", why);
        SayAt(file, lineNumber, why);
        return false;
    }

    Output out_{STDOUT_FILENO};
    const char mark_;
    const bool strictUnits_;
    trelvana::mathlib::ReportSink sink_;
    std::string held_;    // the start of a line that the read buffer cut
    std::string report_;  // the diagnostic of a line's unit texts
};

// Usage errors: said at once, status 2.
int UsageError(std::string_view text) {
    Say(text);
    Messages().Finish();
    return 2;
}

// Whether `in` is the file behind `fd` when that is a regular file: reading it
// as input would read the tool's own output until the disk is full.
class WrittenFile {
public:
    explicit WrittenFile(int fd) : isFile_(::fstat(fd, &stat_) == 0 && S_ISREG(stat_.st_mode)) {}
    bool Is(const struct stat& in) const { return isFile_ && in.st_dev == stat_.st_dev && in.st_ino == stat_.st_ino; }

private:
    struct stat stat_ {};
    bool isFile_;
};

}  // namespace

int main(int argc, char** argv) {
    char decimalMark = trelvana::DecimalMarkFromUserLocale();
    std::vector<const char*> files;
    bool optionsDone = false;
    bool strictUnits = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsDone || arg == "-" || arg.empty() || arg[0] != '-') {
            files.push_back(argv[i]);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "--help" || arg == "-h") {
            Output out(STDOUT_FILENO);
            out.Text(Usage());
            out.Finish();
            return 0;
        } else if (arg == "--version") {
            Output out(STDOUT_FILENO);
            out.Text("trelvana-batch " TRELVANA_VERSION "\n");
            out.Finish();
            return 0;
        } else if (arg == "--strict-units") {
            strictUnits = true;
        } else if (arg == "--decimal-mark" || arg.starts_with("--decimal-mark=")) {
            std::string_view mark;
            if (arg == "--decimal-mark") {
                if (i + 1 >= argc) return UsageError("--decimal-mark needs a character");
                mark = argv[++i];
            } else {
                mark = arg.substr(std::strlen("--decimal-mark="));
            }
            // A mark that the number grammar or the output format also uses
            // would make texts ambiguous.
            if (mark.size() != 1 || !trelvana::IsUnambiguousDecimalMark(mark[0]))
                return UsageError(
                    "--decimal-mark takes exactly one character: a printable ASCII character other than a digit, "
                    "'+', '-', 'E', 'e' or a space (such as '.' or ','), not " +
                    Quoted(mark));
            decimalMark = mark[0];
        } else {
            return UsageError("unknown option " + Quoted(arg) + "\nTry 'trelvana-batch --help'.");
        }
    }
    if (files.empty()) files.push_back("-");

    const WrittenFile output(STDOUT_FILENO), errors(STDERR_FILENO);
    Processor processor(decimalMark, strictUnits);
    bool allGood = true;
    bool ioError = false;
    for (const char* file : files) {
        const bool isStdin = std::strcmp(file, "-") == 0;
        const std::string name = isStdin ? "(standard input)" : Escaped(file);
        // Opening may wait too (a FIFO waits for its writer): whoever reads
        // the answers so far must have them first.
        processor.FlushBoth();
        const int fd = isStdin ? STDIN_FILENO : ::open(file, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Say(name + ": " + std::strerror(errno));
            ioError = true;
            continue;
        }
        struct stat inStat {};
        const bool known = ::fstat(fd, &inStat) == 0;
        if (known && output.Is(inStat)) {
            Say(name + ": input file is output file");
            ioError = true;
        } else if (known && errors.Is(inStat)) {
            Say(name + ": input file is error output file");
            ioError = true;
        } else {
            allGood &= processor.Stream(fd, name, ioError);
        }
        if (!isStdin) ::close(fd);
    }
    // The diagnostics first: a failing standard output ends the run.
    Messages().Flush();
    processor.Out().Finish();
    Messages().Finish();
    if (ioError) return 2;
    return allGood ? 0 : 1;
}
