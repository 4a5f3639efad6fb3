/*
 * Turns the argument list into an Options value, or into an exit status when the run is to end at
 * once. ReadOptions goes through the arguments from left to right; Usage and UsageError supply the
 * texts for the early ends. Both kinds of early end finish their own output before returning, so
 * the caller only has to return the status. The units in the help come from the units table
 * through UnitList.
 */
#include "options.h"

#include <cstring>
#include <string>
#include <string_view>

#include "io.h"
#include "platform.h"
#include "trelvana/numtext.h"
#include "trelvana/units.h"

#ifndef TRELVANA_VERSION
// A definition from the build must be a string literal too, since it is joined to the literals
// around it in the --version text.
#define TRELVANA_VERSION "unknown"
#endif

namespace trelvana::batch {
namespace {

// "(mm, cm, m)": the units of a quantity as the usage text and the manual
// pages list them.
std::string UnitList(Quantity quantity) {
    std::string list = "(";
    for (const Unit& unit : Units(quantity)) {
        // The opening bracket is already there, so a size above 1 means that a unit precedes: "("
        // becomes "(mm", then "(mm, cm".
        if (list.size() > 1) list += ", ";
        list += unit.text;
    }
    return list + ")";
}

// The unit lists follow the table, but the line limit 1048576 is typed into the text and has to be
// changed together with kMaxLine.
std::string Usage() {
    const std::string length = UnitList(Quantity::kLength);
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
           UnitList(Quantity::kInductance) +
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
           "     is the output or error output file, or output that could not be written\n"
           "     (a full disk, a closed standard output, an error on closing it, a write\n"
           "     that makes no progress, a broken pipe while SIGPIPE is ignored); 2 wins\n"
           "     over 1\n"
           "A broken pipe while SIGPIPE has its default action ends the tool by that signal.\n";
}

// Usage errors: said at once, status 2.
int UsageError(std::string_view text) {
    Say(text);
    // The message is only buffered until this call; a failure to write it leaves the status at 2.
    Messages().Finish();
    return 2;
}

}  // namespace

// The first argument that ends the run decides: "--help --bogus" shows the help and returns 0,
// "--bogus --help" returns 2. Options read before that point stay set in the result.
std::optional<int> ReadOptions(int argc, char** argv, Options& options) {
    // Set before the loop so that --decimal-mark replaces it; when the option is repeated, the
    // last one wins.
    options.decimalMark = DecimalMarkFromUserLocale();
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The empty test must come before arg[0] is read. After "--" even "-x" is a file name,
        // though "-" still means standard input.
        if (optionsDone || arg == "-" || arg.empty() || arg[0] != '-') {
            // The pointer is kept, not a copy, so the argument strings must outlive the options.
            options.files.push_back(argv[i]);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "--help" || arg == "-h") {
            Output out(platform::kStandardOutput);
            out.Text(Usage());
            // If the text cannot be written, Finish exits with status 2 and the return of 0 is not
            // reached.
            out.Finish();
            return 0;
        } else if (arg == "--version") {
            Output out(platform::kStandardOutput);
            out.Text("trelvana-batch " TRELVANA_VERSION "\n");
            out.Finish();
            return 0;
        } else if (arg == "--strict-units") {
            options.strictUnits = true;
        } else if (arg == "--decimal-mark" || arg.starts_with("--decimal-mark=")) {
            std::string_view mark;
            if (arg == "--decimal-mark") {
                if (i + 1 >= argc) return UsageError("--decimal-mark needs a character");
                // The next argument is taken whatever it looks like: in "--decimal-mark
                // --strict-units" the second word becomes the mark and is refused for its length.
                mark = argv[++i];
            } else {
                // "--decimal-mark=," leaves ","; with nothing after the equals sign the mark is
                // empty and the size test refuses it before mark[0] is read.
                mark = arg.substr(std::strlen("--decimal-mark="));
            }
            // A mark that the number grammar or the output format also uses
            // would make texts ambiguous.
            if (mark.size() != 1 || !IsUnambiguousDecimalMark(mark[0]))
                return UsageError(
                    "--decimal-mark takes exactly one character: a printable ASCII character other than a digit, "
                    "'+', '-', 'E', 'e' or a space (such as '.' or ','), not " +
                    Quoted(mark));
            options.decimalMark = mark[0];
        } else {
            return UsageError("unknown option " + Quoted(arg) + "\nTry 'trelvana-batch --help'.");
        }
    }
    // Keeps the list from being empty, so a run without file names reads standard input through
    // the same loop as named files.
    if (options.files.empty()) options.files.push_back("-");
    return std::nullopt;
}

}  // namespace trelvana::batch
