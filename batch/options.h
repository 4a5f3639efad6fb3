// trelvana-batch's command line: its options, the usage text and the
// version.
#pragma once

#include <optional>
#include <vector>

namespace trelvana::batch {

struct Options {
    char decimalMark = '.';
    bool strictUnits = false;
    std::vector<const char*> files;  // "-" for standard input; never empty
};

// Reads the command line into `options`. Returns the exit status when the run
// ends here: 0 after --help or --version wrote their text, 2 after a usage
// error was said on standard error.
std::optional<int> ReadOptions(int argc, char** argv, Options& options);

}  // namespace trelvana::batch
