// trelvana-batch against the golden cases of an independent implementation.
#include "batch_support.h"

namespace trelvana::batch_test {
namespace {

// Cases from an independent implementation of the same rules; each of the
// model's rounding steps changes the 15th digit of some of them. The cases
// were written when a CR inside a line still went into its field; such a line
// is now malformed, and only those cases are expected differently.
TEST(BatchGolden, MatchesTheIndependentImplementationByteForByte) {
    const struct {
        const char* mark;
        const char* name;
    } sets[] = {{".", "coils"}, {",", "coils-comma"}};
    for (const auto& set : sets) {
        const std::string inputPath = kData + "/golden/" + set.name + ".tsv";
        const std::string input = ReadFile(inputPath);
        const auto lines = Lines(input);
        auto cases = Cases(ReadFile(kData + "/golden/" + set.name + ".expected"));
        ASSERT_EQ(cases.size(), lines.size()) << set.name;
        ASSERT_GE(cases.size(), 3000u) << set.name;
        std::string expected;
        int withCr = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string_view line = lines[i];
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.find('\r') != std::string_view::npos) {
                cases[i] = "BADLINE\tcarriage return inside the line\n";
                ++withCr;
            }
            expected += cases[i];
        }
        const Finished r = RunBatch({{"--decimal-mark", set.mark, inputPath}});
        EXPECT_TRUE(SameOutput(r.out, expected, input)) << set.name << ".tsv";
        const bool malformed = expected.rfind("BADLINE\t", 0) == 0 || expected.find("\nBADLINE\t") != std::string::npos;
        EXPECT_EQ(r.status, malformed ? 1 : 0) << set.name;
        std::printf("%s: %zu cases, %d with a CR inside the line\n", set.name, lines.size(), withCr);
    }
}

}  // namespace
}  // namespace trelvana::batch_test
