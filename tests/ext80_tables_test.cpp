// Every entry of the software logarithm's and exponential's tables against
// its exact value to 192 bits, stored in tests/data/ext80_tables.exact (from
// MPFR, tests/tools/ext80_tables_exact.cpp): an entry one unit off in its last
// bit fails here in milliseconds, not only in the long MPFR check.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "support.h"
#include "trelvana/fp.h"

namespace trelvana {
namespace {

// The tables' own layout (core/src/ext80_math.cpp): m 2^(e - 127), m the
// 128-bit significand high:low.
struct F {
    bool negative;
    std::int32_t e;
    std::uint64_t hi, lo;
};

#include "../core/src/ext80_math_tables.inc"

std::string Describe(const F& f) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "{%s, %d, 0x%016" PRIx64 ", 0x%016" PRIx64 "}", f.negative ? "true" : "false", f.e,
                  f.hi, f.lo);
    return buf;
}

// The nearest 128-bit significand of sign, e and the 192-bit hex M (value
// M 2^(e - 191), truncated there: the bits below never make a tie).
F Nearest(char sign, std::int32_t e, const std::string& hex) {
    if (hex == "0") return {false, 0, 0, 0};
    EXPECT_EQ(hex.size(), 48u) << "192 bits expected: " << hex;
    const std::uint64_t hi = std::stoull(hex.substr(0, 16), nullptr, 16);
    std::uint64_t lo = std::stoull(hex.substr(16, 16), nullptr, 16);
    const std::uint64_t rest = std::stoull(hex.substr(32, 16), nullptr, 16);
    F f{sign == '-', e, hi, lo};
    if (rest > 0x8000000000000000ull || (rest == 0x8000000000000000ull && (lo & 1))) {
        if (++f.lo == 0 && ++f.hi == 0) {
            f.hi = 0x8000000000000000ull;
            ++f.e;
        }
    }
    return f;
}

TEST(Ext80Tables, EveryEntryIsTheNearest128BitValue) {
    const std::map<std::string, std::pair<const F*, int>> tables = {
        {"kLn2", {&kLn2, 1}},
        {"kLn2Over64", {&kLn2Over64, 1}},
        {"kExp2Table", {kExp2Table, 64}},
        {"kLogOfInverse", {kLogOfInverse, 128}},
        {"kLogOfSecondInverse", {kLogOfSecondInverse, static_cast<int>(std::size(kLogOfSecondInverse))}},
    };
    std::ifstream in(TRELVANA_TEST_DATA "/ext80_tables.exact");
    ASSERT_TRUE(in) << "cannot open " << TRELVANA_TEST_DATA "/ext80_tables.exact";
    std::map<std::string, int> seen;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        int index = -1;
        fields >> name >> index;
        if (name == "kLogReciprocal") {
            std::uint32_t r = 0;
            fields >> r;
            ASSERT_GE(index, 0);
            ASSERT_LT(index, 128);
            EXPECT_EQ(kLogReciprocal[index], r) << "kLogReciprocal[" << index << "]";
            ++seen[name];
            continue;
        }
        // The second reduction's tables are indexed by k from kLogSecondFirst.
        if (name == "kLogSecondReciprocal" || name == "kLogOfSecondInverse") index -= kLogSecondFirst;
        if (name == "kLogSecondReciprocal") {
            std::uint32_t r = 0;
            fields >> r;
            ASSERT_GE(index, 0);
            ASSERT_LT(index, static_cast<int>(std::size(kLogSecondReciprocal)));
            EXPECT_EQ(kLogSecondReciprocal[index], r) << "kLogSecondReciprocal[" << index << "]";
            ++seen[name];
            continue;
        }
        char sign = '+';
        std::int32_t e = 0;
        std::string hex;
        fields >> sign >> e >> hex;
        const auto table = tables.find(name);
        ASSERT_NE(table, tables.end()) << "unknown table in the data: " << line;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, table->second.second) << line;
        const F& got = table->second.first[index];
        const F want = Nearest(sign, e, hex);
        EXPECT_TRUE(got.negative == want.negative && got.e == want.e && got.hi == want.hi && got.lo == want.lo)
            << name << "[" << index << "]: table " << Describe(got) << ", nearest to the exact value " << Describe(want)
            << " (exact " << sign << hex << " 2^(" << e << " - 191))";
        ++seen[name];
    }
    // Each table entry is in the data, so none goes unchecked.
    EXPECT_EQ(seen["kLn2"], 1);
    EXPECT_EQ(seen["kLn2Over64"], 1);
    EXPECT_EQ(seen["kExp2Table"], 64);
    EXPECT_EQ(seen["kLogOfInverse"], 128);
    EXPECT_EQ(seen["kLogReciprocal"], 128);
    EXPECT_EQ(seen["kLogOfSecondInverse"], static_cast<int>(std::size(kLogOfSecondInverse)));
    EXPECT_EQ(seen["kLogSecondReciprocal"], static_cast<int>(std::size(kLogSecondReciprocal)));
}

// Next to 1 the result is decided by bits far below the 128th of the working
// precision: e^t rounded from 1 + (e^t - 1), ln x keeping its relative
// precision however small ln x is. Each expected value is the exact result
// rounded by hand (t + t^2/2 against half a unit of 1 + t, and so on). At the
// ends of the exponential's range, where it gives up early, the values from
// MPFR. Through fp::Log and fp::Exp, so that the x87 build's conversions to
// and from the software type are checked too.
TEST(Ext80Math, NearOneAndAtTheRangesEndsExactly) {
    struct Case {
        const char* what;
        bool exp;
        std::uint16_t se;
        std::uint64_t sig;
        std::uint16_t wantSe;
        std::uint64_t wantSig;
    };
    const Case cases[] = {
        {"e^(2^-64) = 1 + 2^-63 (just above half a unit)", true, 0x3FBF, 0x8000000000000000ull, 0x3FFF,
         0x8000000000000001ull},
        {"e^(-2^-64) = 1 - 2^-64", true, 0xBFBF, 0x8000000000000000ull, 0x3FFE, 0xFFFFFFFFFFFFFFFFull},
        {"e^(2^-65) = 1 (below half a unit)", true, 0x3FBE, 0x8000000000000000ull, 0x3FFF, 0x8000000000000000ull},
        {"e^(-2^-65) = 1 (just above the midpoint below 1)", true, 0xBFBE, 0x8000000000000000ull, 0x3FFF,
         0x8000000000000000ull},
        {"e^(3 2^-64) = 1 + 2^-62 (1.5 units and a little)", true, 0x3FC0, 0xC000000000000000ull, 0x3FFF,
         0x8000000000000002ull},
        {"e^(-3 2^-65) = 1 - 2^-64", true, 0xBFBF, 0xC000000000000000ull, 0x3FFE, 0xFFFFFFFFFFFFFFFFull},
        {"ln(1 + 2^-63) = 2^-63 - 2^-127", false, 0x3FFF, 0x8000000000000001ull, 0x3FBF, 0xFFFFFFFFFFFFFFFFull},
        {"ln(1 - 2^-64) = -2^-64", false, 0x3FFE, 0xFFFFFFFFFFFFFFFFull, 0xBFBF, 0x8000000000000000ull},
        {"ln 1 = 0", false, 0x3FFF, 0x8000000000000000ull, 0x0000, 0},
        {"e^0 = 1", true, 0x0000, 0, 0x3FFF, 0x8000000000000000ull},
        {"e^11356.5 is finite, just below the largest value", true, 0x400C, 0xB172000000000000ull, 0x7FFE,
         0xFA13DBA329DD768Dull},
        {"e^-11399.2 is the smallest denormal", true, 0xC00C, 0xB21CCCCCCCCCD000ull, 0x0000, 1},
    };
    for (const Case& c : cases) {
        const fp::Real x = testing::FromBits(c.se, c.sig);
        EXPECT_TRUE(testing::SameBits(c.exp ? fp::Exp(x) : fp::Log(x), testing::FromBits(c.wantSe, c.wantSig)))
            << c.what;
    }
}

}  // namespace
}  // namespace trelvana
