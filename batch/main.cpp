// trelvana-batch: the calculator's recalculation over a table of coils.
//
// Each input line holds six tab-separated fields: turns, diameter, diameter
// unit, length, length unit, result unit. For each line it writes the math
// library's reports as "MATH\t<text>" lines, then exactly one of
// "RESULT\t<text>", "UNCHANGED", "ERROR\t<class>\t<message>" or
// "BADLINE\t<what is wrong>".
//
//   options.h  the command line        lines.h  the line processing
//   io.h       output, diagnostics, write(2) and poll(2)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "io.h"
#include "lines.h"
#include "options.h"

namespace {

using namespace trelvana::batch;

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
    Options options;
    if (const auto status = ReadOptions(argc, argv, options)) return *status;

    const WrittenFile output(STDOUT_FILENO), errors(STDERR_FILENO);
    Processor processor(options.decimalMark, options.strictUnits, argc > 0 ? argv[0] : "trelvana-batch");
    bool allGood = true;
    bool ioError = false;
    for (const char* file : options.files) {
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
