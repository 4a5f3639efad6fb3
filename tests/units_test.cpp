// The unit table: what each unit text means, exactly, and that a text that is
// no unit scales nothing.
#include "trelvana/units.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support.h"
#include "trelvana/errors.h"

namespace trelvana {
namespace {

using testing::Describe;
using testing::SameBits;

// What a unit means, written as a fraction: lengths in metres per unit,
// inductance units per henry.
struct Meaning {
    Quantity quantity;
    std::string_view text;
    std::uint64_t numerator, denominator;
};
constexpr Meaning kMeanings[] = {
    {Quantity::kLength, "mm", 1, 1000},
    {Quantity::kLength, "cm", 1, 100},
    {Quantity::kLength, "m", 1, 1},
    {Quantity::kInductance, "nH", 1000000000, 1},
    {Quantity::kInductance, "uH", 1000000, 1},
    {Quantity::kInductance, "mH", 1000, 1},
    {Quantity::kInductance, "H", 1, 1},
};

__extension__ using U128 = unsigned __int128;

const Meaning* MeaningOf(Quantity quantity, std::string_view text) {
    for (const Meaning& m : kMeanings)
        if (m.quantity == quantity && m.text == text) return &m;
    return nullptr;
}

// Each factor is the value with a 64-bit significand nearest to its fraction
// p/q: with the factor sig * 2^s (s <= 0 for all of them),
// |sig * 2^s - p/q| <= 2^(s-1), that is |2 sig q - p 2^(1-s)| <= q, in
// exact integers.
TEST(UnitTable, EveryFactorIsTheNearestExtendedValueToItsUnit) {
    for (const Quantity quantity : {Quantity::kLength, Quantity::kInductance}) {
        for (const Unit& unit : Units(quantity)) {
            const Meaning* m = MeaningOf(quantity, unit.text);
            ASSERT_NE(m, nullptr) << "unit '" << unit.text << "' has no meaning in this test: add it to kMeanings";
            const std::uint64_t sig = fp::SignificandOf(unit.factor);
            const int s = (fp::SignExponentOf(unit.factor) & 0x7FFF) - 16383 - 63;
            ASSERT_FALSE(fp::SignBit(unit.factor)) << unit.text;
            ASSERT_NE(sig >> 63, 0u) << unit.text << ": not normal, " << Describe(unit.factor);
            ASSERT_LE(s, 0) << unit.text;
            ASSERT_GE(s, -120) << unit.text;
            const U128 lhs = static_cast<U128>(sig) * m->denominator * 2;
            const U128 rhs = static_cast<U128>(m->numerator) << (1 - s);
            const U128 gap = lhs > rhs ? lhs - rhs : rhs - lhs;
            EXPECT_LE(gap, static_cast<U128>(m->denominator))
                << unit.text << ": " << Describe(unit.factor) << " is not the nearest value to " << m->numerator << "/"
                << m->denominator;
            EXPECT_EQ(unit.base, m->numerator == 1 && m->denominator == 1) << unit.text;
        }
    }
    // Every meaning has its row: a unit dropped from the table shows here.
    for (const Meaning& m : kMeanings) EXPECT_NE(FindUnit(m.quantity, m.text), nullptr) << m.text;
}

TEST(UnitTable, OnlyTheExactTextIsAUnitAndOtherTextsCountAsTheBaseUnit) {
    EXPECT_EQ(BaseUnit(Quantity::kLength).text, "m");
    EXPECT_EQ(BaseUnit(Quantity::kInductance).text, "H");
    const struct {
        Quantity quantity;
        std::string text;
    } noUnits[] = {
        {Quantity::kLength, ""},          {Quantity::kLength, "cm "},
        {Quantity::kLength, " cm"},       {Quantity::kLength, "CM"},
        {Quantity::kLength, "Mm"},        {Quantity::kLength, "km"},
        {Quantity::kLength, "\xC2\xB5m"}, {Quantity::kLength, std::string("m\0", 2)},
        {Quantity::kLength, "mmm"},       {Quantity::kLength, "nH"},
        {Quantity::kInductance, "uh"},    {Quantity::kInductance, "UH"},
        {Quantity::kInductance, "uH "},   {Quantity::kInductance, "\xC2\xB5H"},
        {Quantity::kInductance, "h"},     {Quantity::kInductance, "m"},
        {Quantity::kInductance, ""},
    };
    for (const auto& c : noUnits) {
        EXPECT_EQ(FindUnit(c.quantity, c.text), nullptr) << ::testing::PrintToString(c.text);
        // Counted as metres / henries: no step, the value as it came.
        const double values[] = {12.5,     -0.0,
                                 DBL_MAX,  std::numeric_limits<double>::infinity(),
                                 4.9e-324, std::numeric_limits<double>::quiet_NaN()};
        for (const double v : values) {
            const double got = c.quantity == Quantity::kLength ? ToMetres(v, c.text) : FromHenries(v, c.text);
            EXPECT_TRUE(SameBits(got, v)) << ::testing::PrintToString(c.text);
        }
    }
}

// IsUnit answers as FindUnit does for every text of up to two bytes, and for
// texts that begin or end like a unit.
TEST(UnitTable, IsUnitAgreesWithFindUnit) {
    std::vector<std::string> texts = {"", "mmm", "cmm", "mcm", "nHH", "uHuH", "\xC2\xB5m", "m  ", std::string(3, '\0')};
    for (int a = 0; a < 256; ++a) {
        texts.emplace_back(1, static_cast<char>(a));
        for (int b = 0; b < 256; ++b) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    for (const Quantity quantity : {Quantity::kLength, Quantity::kInductance}) {
        for (const Unit& unit : Units(quantity)) texts.emplace_back(unit.text);
        int units = 0;
        for (const std::string& text : texts) {
            const bool found = FindUnit(quantity, text) != nullptr;
            units += found;
            ASSERT_EQ(IsUnit(quantity, text), found) << ::testing::PrintToString(text);
        }
        EXPECT_EQ(units, 2 * static_cast<int>(Units(quantity).size()));  // among the short texts and appended
    }
}

TEST(UnitTable, ConvertsWithOneRoundedProductAndTheBaseUnitWithNone) {
    EXPECT_TRUE(SameBits(ToMetres(1, "cm"), 0.01));
    EXPECT_TRUE(SameBits(ToMetres(12.5, "mm"), 0.0125));
    EXPECT_TRUE(SameBits(ToMetres(3, "m"), 3.0));
    EXPECT_TRUE(SameBits(FromHenries(2e-9, "nH"), 2.0));
    EXPECT_TRUE(SameBits(FromHenries(0.5, "uH"), 500000.0));
    EXPECT_TRUE(SameBits(FromHenries(0.25, "mH"), 250.0));
    // The base unit takes no step: the largest double stays, where a product
    // with any other factor of inductance overflows the double range.
    EXPECT_TRUE(SameBits(FromHenries(DBL_MAX, "H"), DBL_MAX));
    EXPECT_TRUE(SameBits(ToMetres(DBL_MAX, "m"), DBL_MAX));
    for (const char* unit : {"nH", "uH", "mH"}) EXPECT_THROW(FromHenries(DBL_MAX, unit), EOverflow) << unit;
}

}  // namespace
}  // namespace trelvana
