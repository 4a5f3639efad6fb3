// trelvana-batch's line processing: the input read in blocks and cut into
// lines, each line split into its six fields, computed, and answered with
// exactly one outcome line (see main.cpp for the format).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "answer.h"
#include "io.h"
#include "trelvana/mathlib.h"
#include "trelvana/shell.h"
#include "trelvana/units.h"

namespace trelvana::batch {

inline constexpr std::size_t kFields = 6;
// Six fields never need more; a longer line is malformed, and the tool never
// holds more of it than this.
inline constexpr std::size_t kMaxLine = 1 << 20;

class Processor {
public:
    // Reads and writes numbers with `decimalMark`; with `strictUnits` a unit
    // text that is no unit makes the line malformed. The executable's path
    // names the module of an error that is no Exception.
    Processor(char decimalMark, bool strictUnits, std::string_view executablePath = "trelvana-batch");

    // One line without its LF. Returns false when the line was malformed.
    bool Case(std::string_view line, std::string_view file, unsigned long long lineNumber);

    // Processes one descriptor to its end; returns false when some line was
    // malformed, sets `readError` when reading failed. Memory stays bounded
    // whatever the input: whole lines are taken from the read buffer where
    // they lie, only a line cut by the buffer's end is held, and of an
    // overlong one nothing is held.
    bool Stream(int fd, std::string_view name, bool& readError);

    Output& Out() { return out_; }
    // The answers and the diagnostics so far, before anything that may wait.
    void FlushBoth() {
        Messages().Flush();
        out_.Flush();
    }

private:
    // Whether every unit text of the line is a unit of the table. One that is
    // not still computes as the window does (metres, henries) but is named on
    // standard error; with --strict-units the line is malformed instead.
    bool KnownUnits(const std::string_view (&f)[kFields], std::string_view file, unsigned long long lineNumber) {
        // One branch for the three fields, not one per field and row.
        if (IsUnit(Quantity::kLength, f[2]) & IsUnit(Quantity::kLength, f[4]) & IsUnit(Quantity::kInductance, f[5]))
            [[likely]]
            return true;
        return UnknownUnits(f, file, lineNumber);
    }
    [[gnu::noinline, gnu::cold]] bool UnknownUnits(const std::string_view (&f)[kFields], std::string_view file,
                                                   unsigned long long lineNumber);
    bool Bad(const std::string& why, std::string_view file, unsigned long long lineNumber);
    void Answer(const ErrorAnswer& answer);

    Output out_;
    const shell::Names names_;
    const char mark_;
    const bool strictUnits_;
    mathlib::ReportSink sink_;
    std::string held_;    // the start of a line that the read buffer cut
    std::string report_;  // the diagnostic of a line's unit texts
};

}  // namespace trelvana::batch
