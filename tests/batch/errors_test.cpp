// The batch tool's answer to a line that raises an error: the rows of
// tests/data/errors.tsv for the batch tool that an input raises, end to end
// (the others, which no input raises, go through the same answer in the
// core's test).
#include "batch_support.h"

#include "../tables.h"

namespace trelvana::batch_test {
namespace {

TEST(BatchErrors, EveryErrorAnInputRaisesIsAnsweredAsTheTableSays) {
    int played = 0;
    for (const auto& row : tables::Read(kData + "/errors.tsv", 7)) {
        const auto& c = row.cells;
        if (c[2] != "batch" || c[6] == "-") continue;
        std::string line = c[6];
        std::replace(line.begin(), line.end(), '|', '\t');
        const BatchRun r = Batch("--decimal-mark .", line + "\n");
        const std::string text = tables::Unescaped(c[5]);
        EXPECT_EQ(r.out, c[3] + (text.empty() ? "" : "\t" + text) + "\n")
            << "errors.tsv line " << row.line << " (" << c[0] << "), input " << c[6];
        EXPECT_EQ(r.status, 0) << r.err;
        ++played;
    }
    EXPECT_GE(played, 2) << "errors.tsv has no batch rows with an input";
}

}  // namespace
}  // namespace trelvana::batch_test
