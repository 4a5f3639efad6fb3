#include "lines.h"

#include <cstring>
#include <vector>

#include "trelvana/notes.h"
#include "trelvana/recalc.h"
#include "platform.h"
#include "trelvana/units.h"

namespace trelvana::batch {
namespace {

constexpr char kLongLine[] = "line longer than 1048576 bytes";
static_assert(kMaxLine == 1048576);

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

}  // namespace

Processor::Processor(char decimalMark, bool strictUnits, std::string_view executablePath)
    : out_(platform::kStandardOutput),
      names_(shell::NamesFromPath(executablePath)),
      mark_(decimalMark),
      strictUnits_(strictUnits),
      sink_([this](const std::string& text) { out_.Line("MATH", text); }) {
    held_.reserve(kChunk);
}

bool Processor::Case(std::string_view line, std::string_view file, unsigned long long lineNumber) {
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
    } catch (...) {
        Answer(AnswerFor(shell::Present(std::current_exception(), names_)));
    }
    return true;
}

bool Processor::Stream(int fd, std::string_view name, bool& readError) {
    bool allGood = true;
    unsigned long long lineNumber = 0;
    held_.clear();
    bool skipping = false;  // inside a line already known to be too long
    std::vector<char> chunk(kChunk);
    for (;;) {
        // Whoever reads the answers may be waiting for them before it
        // writes more.
        FlushBoth();
        const platform::ReadResult read = platform::ReadSome(fd, chunk.data(), chunk.size());
        if (read.error != nullptr) {
            Say(std::string(name) + ": read error: " + read.error);
            readError = true;
            return allGood;  // a line cut off by the error is not read as if whole
        }
        if (read.got == 0) break;
        const char* p = chunk.data();
        const char* const end = p + read.got;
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

bool Processor::UnknownUnits(const std::string_view (&f)[kFields], std::string_view file,
                             unsigned long long lineNumber) {
    const struct {
        std::string_view text;
        UnitInput input;
    } units[] = {{f[2], UnitInput::kDiameter}, {f[4], UnitInput::kLength}, {f[5], UnitInput::kResult}};
    std::string& report = report_;  // kept: a flood of them allocates nothing
    report.clear();
    for (const auto& u : units) {
        if (trelvana::FindUnit(QuantityOf(u.input), u.text) != nullptr) continue;
        if (strictUnits_) return Bad("unknown unit " + Quoted(u.text), file, lineNumber);
        if (!report.empty()) report += "; ";
        // The window's and the page's words, its texts escaped for a terminal.
        AppendUnitWarning(report, u.input, u.text, AppendEscaped);
    }
    SayAt(file, lineNumber, report);
    return true;
}

void Processor::Answer(const ErrorAnswer& answer) {
    if (answer.tag == "ERROR") out_.Line(answer.tag, answer.className, answer.text);
    else out_.Line(answer.tag);
}

bool Processor::Bad(const std::string& why, std::string_view file, unsigned long long lineNumber) {
    out_.Line("BADLINE", why);
    SayAt(file, lineNumber, why);
    return false;
}

}  // namespace trelvana::batch
