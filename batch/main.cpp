// trelvana-batch: the calculator's recalculation over a table of coils.
//
// Each input line holds six tab-separated fields: turns, diameter, diameter
// unit, length, length unit, result unit. For each line it writes the math
// library's reports as "MATH\t<text>" lines, then exactly one of
// "RESULT\t<text>", "UNCHANGED", "ERROR\t<class>\t<message>" or
// "BADLINE\t<what is wrong>".
//
//   options.h  the command line        lines.h  the line processing
//   io.h       output, diagnostics     platform.h  the system's calls
#include <cstring>
#include <optional>
#include <string>

#include "io.h"
#include "lines.h"
#include "options.h"
#include "platform.h"

int main(int argc, char** argv) {
    using namespace trelvana::batch;
    platform::PrepareStandardStreams();
    std::vector<char*> arguments = platform::Arguments(argc, argv);
    Options options;
    if (const auto status = ReadOptions(static_cast<int>(arguments.size()), arguments.data(), options)) return *status;

    // A regular file written as output, read as input, would feed the tool
    // its own output until the disk is full.
    const auto output = platform::RegularFileIdentity(platform::kStandardOutput);
    const auto errors = platform::RegularFileIdentity(platform::kStandardError);
    Processor processor(options.decimalMark, options.strictUnits, arguments.empty() || arguments[0] == nullptr ? "trelvana-batch" : arguments[0]);
    bool allGood = true;
    bool ioError = false;
    for (const char* file : options.files) {
        const bool isStdin = std::strcmp(file, "-") == 0;
        const std::string name = isStdin ? "(standard input)" : Escaped(file);
        // Opening may wait too (a FIFO waits for its writer): whoever reads
        // the answers so far must have them first.
        processor.FlushBoth();
        const char* openError = nullptr;
        const int fd = isStdin ? platform::kStandardInput : platform::OpenForReading(file, openError);
        if (fd < 0) {
            Say(name + ": " + openError);
            ioError = true;
            continue;
        }
        const auto input = platform::RegularFileIdentity(fd);
        if (input && input == output) {
            Say(name + ": input file is output file");
            ioError = true;
        } else if (input && input == errors) {
            Say(name + ": input file is error output file");
            ioError = true;
        } else {
            allGood &= processor.Stream(fd, name, ioError);
        }
        if (!isStdin) platform::CloseInput(fd);
    }
    // The diagnostics first: a failing standard output ends the run.
    Messages().Flush();
    processor.Out().Finish();
    Messages().Finish();
    if (ioError) return 2;
    return allGood ? 0 : 1;
}
