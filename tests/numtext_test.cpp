// Reading the field texts and writing the result, with both decimal marks.
#include "trelvana/numtext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support.h"
#include "trelvana/errors.h"

namespace trelvana {
namespace {

using testing::SameBits;

// Every call states its decimal mark; nothing depends on the machine's locale.
long double Strtold(const char* text) { return std::strtold(text, nullptr); }

TEST(NumberFromTextTest, ReadsTheGrammarWithAFullStop) {
    const struct {
        const char* text;
        long double value;
    } cases[] = {
        {"12.5", 12.5L},
        {"  -7.25E-2  ", -Strtold("0.0725")},
        {"1e3", 1000},
        {"007", 7},
        {"5.", 5},
        {".5", 0.5},
        {"+3", 3},
        {"1E", 1},
        {"1e+", 1},
        {"1e-", 1},
        {".", 0},
        {"-.", -0.0L},
        {".E5", 0},
        {"0.47", Strtold("0.47")},
        {"1.5E-3", Strtold("1.5e-3")},
        {"1E500", Strtold("1e500")},
        {"1.1E4932", Strtold("1.1e4932")},
        {"1E0499", Strtold("1e499")},
        {"1E-4999", 0},
        // 100 fraction digits take the scale to 10^-5050, past what the
        // exponent alone reaches.
        {"1."
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "E-4950",
         Strtold("1e-4950")},
        {"0E4999", 0},
        {"-0", -0.0L},
        {"00000000000000000000000000000000000001", 1},
        // 19 and 20 digits, around the switch from integer to extended steps:
        // both still exact, so one division rounds them once.
        {"1234567890.123456789", Strtold("1234567890.123456789")},
        {"1234567890.1234567890", Strtold("1234567890.123456789")},
        {"-12345678901234567890e-10", -Strtold("1234567890.123456789")},
    };
    for (const auto& c : cases) EXPECT_TRUE(SameBits(NumberFromText(c.text, '.'), c.value)) << '"' << c.text << '"';
}

TEST(NumberFromTextTest, AccumulatesEveryDigitInExtendedPrecision) {
    // 30 digits: past 2^64 each v*10 + d rounds to 64 bits, ties to even.
    const fp::Real v = NumberFromText("123456789012345678901234567890", '.');
    EXPECT_NEAR(static_cast<double>(v / 1e29L), 1.2345678901234568, 1e-16);
    // 2^64 + 1 ties to the even 2^64; 2^64 - 1 is exact; 2^64 + 3 ties up to 2^64 + 4.
    EXPECT_TRUE(SameBits(NumberFromText("18446744073709551617", '.'), 0x1p64L));
    EXPECT_TRUE(SameBits(NumberFromText("18446744073709551615", '.'), testing::FromBits(0x403E, ~0ull)));
    EXPECT_TRUE(SameBits(NumberFromText("18446744073709551619", '.'), 0x1p64L + 4));
}

TEST(NumberFromTextTest, ScalesByTheTableOfPowersOfTen) {
    // Each factor of the table is the extended value nearest its power of ten.
    for (int n : {1, 27, 28, 31, 32, 64, 320, 480, 512, 1024, 4608}) {
        char text[16];
        std::snprintf(text, sizeof text, "1E%d", n);
        EXPECT_TRUE(SameBits(ScaleByPowerOf10(1, n), Strtold(text))) << text;
        EXPECT_TRUE(SameBits(NumberFromText(text, '.'), Strtold(text))) << text;
    }
    // A composite scale multiplies factor by factor, each step rounded.
    const fp::Real v = 3, a = Strtold("1e3"), b = Strtold("1e320"), c = Strtold("1e4608");
    EXPECT_TRUE(SameBits(ScaleByPowerOf10(3, 4931), v * a * b * c));
    EXPECT_TRUE(SameBits(ScaleByPowerOf10(3, -4931), v / a / b / c));
    EXPECT_TRUE(SameBits(ScaleByPowerOf10(3, -5120), 0.0L));
    // Through a text: 10^320 scaled by 10^-5119 is 1E-4799; by 10^-5120 or
    // less, zero.
    const std::string big = "1" + std::string(200, '0') + "." + std::string(120, '0');
    const fp::Real justAbove = NumberFromText(big + "E-4999", '.');
    EXPECT_GT(justAbove, Strtold("0.9e-4799"));
    EXPECT_LT(justAbove, Strtold("1.1e-4799"));
    EXPECT_TRUE(SameBits(NumberFromText(big + "0E-4999", '.'), 0.0L));
    EXPECT_TRUE(SameBits(NumberFromText(big + "00000E-4999", '.'), 0.0L));
}

// Every entry of the three tables, in both directions: multiplied in, it is
// the extended value nearest its power of ten; divided by, it gives 1 over
// that value with one rounding.
TEST(NumberFromTextTest, EveryPowerOfTenTableEntryIsTheNearestExtendedValue) {
    std::vector<int> powers;
    for (int n = 0; n < 32; ++n) powers.push_back(n);
    for (int i = 1; i < 16; ++i) powers.push_back(32 * i);
    for (int i = 1; i < 10; ++i) powers.push_back(512 * i);
    for (int n : powers) {
        char text[16];
        std::snprintf(text, sizeof text, "1E%d", n);
        const fp::Real nearest = Strtold(text);
        const fp::Real inverse = fp::Real(1) / nearest;
        EXPECT_TRUE(SameBits(ScaleByPowerOf10(1, n), nearest)) << text;
        EXPECT_TRUE(SameBits(NumberFromText(text, '.'), nearest)) << text;
        if (n == 0) continue;
        EXPECT_TRUE(SameBits(ScaleByPowerOf10(1, -n), inverse)) << "1E-" << n;
        std::snprintf(text, sizeof text, "1E-%d", n);
        EXPECT_TRUE(SameBits(NumberFromText(text, '.'), inverse)) << text;
    }
}

TEST(NumberFromTextTest, RejectsWhatIsNoNumberWithTheTextAsTyped) {
    const char* cases[] = {
        "",       "   ",      "-",      "+",      "+-1",     "- 1",          "1 000",    "1,000", "0x10",
        "INF",    "NAN",      "E5",     "e",      "1.5e2.3", "\t1",          "1\t",      "1 E5",  "1E 5",
        "1E5000", "1.2E4932", "1E4999", "0E5000", "1E-5000", "0E50000",      "1E-50000", "1..2",  "1.2.",
        "abc",    "12a",      "1e5e5",  "--1",    "1\xA0",   "\xEF\xBC\x91", "1%s%n",
    };
    for (const char* text : cases) {
        try {
            NumberFromText(text, '.');
            ADD_FAILURE() << '"' << text << "\" was read as a number";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid floating point value");
        }
    }
}

TEST(NumberFromTextTest, OverflowOfALongDigitStringIsAConversionError) {
    const std::string digits(5000, '9');
    EXPECT_THROW(NumberFromText(digits, '.'), EConvertError);
    EXPECT_TRUE(SameBits(NumberFromText("0." + std::string(6000, '0') + "1", '.'), 0.0L));
    const std::string longText = "  " + std::string(100000, '1') + "x";
    try {
        NumberFromText(longText, '.');
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message().size(), longText.size() + 38);  // nothing cut
    }
}

TEST(NumberFromTextTest, ReadsTheDecimalComma) {
    EXPECT_TRUE(SameBits(NumberFromText("12,5", ','), 12.5L));
    EXPECT_TRUE(SameBits(NumberFromText(",", ','), 0.0L));
    EXPECT_TRUE(SameBits(NumberFromText("-1,5E3", ','), -1500.0L));
    for (const char* text : {"12.5", "1.000", "1,2,3"}) {
        try {
            NumberFromText(text, ',');
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid floating point value");
        }
    }
}

TEST(NumberToTextTest, WritesFifteenSignificantDigitsInTheGeneralFormat) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.6794, "0.6794"},
        {12.5, "12.5"},
        {-0.5, "-0.5"},
        {100, "100"},
        {3.141592653589793, "3.14159265358979"},
        {0.001, "0.001"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-5"},
        {9.999999999999999e-5, "0.0001"},
        {2.5e-5, "2.5E-5"},
        {1e-6, "1E-6"},
        {-1.5e-7, "-1.5E-7"},
        {99999.99999999999, "100000"},
        {1e14, "100000000000000"},
        {123456789012345.6, "123456789012346"},
        {999999999999999, "999999999999999"},
        {999999999999999.9, "1E15"},
        {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1.5e20, "1.5E20"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::quiet_NaN(), "NAN"},
        // Half up at digit 16 of the 18-digit form: the exact value is
        // 0.628405658483078499720875..., whose 18 digits end in ...500.
        {0.6284056584830785, "0.628405658483079"},
        // Small magnitudes where the first estimate of the exponent is high.
        {9.99e-206, "9.99E-206"},
        {0x1p-681, "9.96719495109757E-206"},
        {1e-205, "1E-205"},
        {1e-264, "1E-264"},
        {0x1p-877, "9.9241610332961E-265"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberToText(c.value, '.'), c.text) << testing::Describe(c.value);
}

TEST(NumberToTextTest, WritesTheExtendedRangeAndBelowItsNormalsZero) {
    EXPECT_EQ(NumberToText(Strtold("1e500"), '.'), "1E500");
    // The extended format's limits, from their bits.
    EXPECT_EQ(NumberToText(testing::FromBits(0xFFFE, ~0ull), '.'), "-1.18973149535723E4932");  // -max
    EXPECT_EQ(NumberToText(testing::FromBits(0x0001, 0x8000000000000000ull), '.'),
              "3.36210314311209E-4932");                                                  // min normal
    EXPECT_EQ(NumberToText(testing::FromBits(0x0000, 0x4000000000000000ull), '.'), "0");  // min normal / 2
    EXPECT_EQ(NumberToText(testing::FromBits(0x8000, 1), '.'), "0");                      // -smallest denormal
}

// Each call reads and writes with its own mark alone: a call with one mark
// leaves nothing behind for the next call with the other.
TEST(NumberTextWithMark, EachCallUsesItsOwnMark) {
    for (const char before : {'.', ','}) {
        (void)NumberToText(1.25, before);
        (void)NumberFromText(before == ',' ? "2,5" : "2.5", before);
        EXPECT_TRUE(SameBits(NumberFromText("1,5", ','), 1.5L)) << before;
        EXPECT_TRUE(SameBits(NumberFromText("-2.25E1", '.'), -22.5L)) << before;
        EXPECT_THROW(NumberFromText("1.5", ','), EConvertError) << before;
        EXPECT_THROW(NumberFromText("1,5", '.'), EConvertError) << before;
        EXPECT_EQ(NumberToText(12.5, ','), "12,5") << before;
        EXPECT_EQ(NumberToText(-1.5e-7, ','), "-1,5E-7") << before;
        EXPECT_EQ(NumberToText(0.00012345, '.'), "0.00012345") << before;
        EXPECT_EQ(NumberToText(NumberFromText("0,5", ','), '.'), "0.5") << before;
    }
}

TEST(NumberToTextTest, WritesTheDecimalComma) {
    EXPECT_EQ(NumberToText(12.5, ','), "12,5");
    EXPECT_EQ(NumberToText(1.5e20, ','), "1,5E20");
    EXPECT_EQ(NumberToText(0.00012345, ','), "0,00012345");
    EXPECT_EQ(NumberToText(-1.5e-7, ','), "-1,5E-7");
}

// Significant digits of a written number: those of its mantissa, leading zeros aside.
int SignificantDigits(const std::string& text) {
    int count = 0;
    bool started = false;
    for (char c : text) {
        if (c == 'E') break;
        if (c >= '1' && c <= '9') started = true;
        if (started && c >= '0' && c <= '9') ++count;
    }
    return count;
}

TEST(NumberToTextTest, RoundTripsRandomDoubles) {
    const unsigned seed = 20261216;
    std::printf("random doubles from seed %u\n", seed);
    std::mt19937_64 rng(seed);
    for (char mark : {'.', ','}) {
        for (int i = 0; i < 100000; ++i) {
            double v;
            const std::uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v)) continue;
            const std::string text = NumberToText(v, mark).Str();
            ASSERT_LE(SignificantDigits(text), 15) << text;
            ASSERT_NE(text.find_first_of("123456789"), std::string::npos) << testing::Describe(v);
            const fp::Real back = NumberFromText(text, mark);
            ASSERT_EQ(NumberToText(back, mark), text) << testing::Describe(v);
            if (v != 0) {
                ASSERT_LE(fp::Abs(back / v - 1), 5.000001e-15L) << text << " for " << testing::Describe(v);
            }
        }
    }
}

TEST(DecimalMarkFor, TakesOneByteOrTheFullStop) {
    EXPECT_EQ(DecimalMarkFor(","), ',');
    EXPECT_EQ(DecimalMarkFor("."), '.');
    EXPECT_EQ(DecimalMarkFor(""), '.');
    EXPECT_EQ(DecimalMarkFor(",,"), '.');
    EXPECT_EQ(DecimalMarkFor("\xD9\xAB"), '.');  // Arabic decimal separator in UTF-8
}

TEST(DecimalMarkFor, RefusesMarksThatMakeTextsAmbiguous) {
    // Characters of the number grammar, of the batch format, and no character at all.
    for (const char* separator :
         {"\t", " ", "0", "5", "9", "+", "-", "E", "e", "\n", "\r", "\x01", "\x7F", "\x80", "\xA0", "\xFF"}) {
        EXPECT_EQ(DecimalMarkFor(separator), '.') << "0x" << std::hex << (static_cast<unsigned char>(separator[0]) + 0);
        EXPECT_FALSE(IsUnambiguousDecimalMark(separator[0]));
    }
    EXPECT_EQ(DecimalMarkFor(std::string_view("\0", 1)), '.');
    for (const char* separator : {",", ".", "'", "/", "_", "x", "!", "~", "D"}) {
        EXPECT_EQ(DecimalMarkFor(separator), separator[0]) << separator;
        EXPECT_TRUE(IsUnambiguousDecimalMark(separator[0])) << separator;
    }
}

}  // namespace
}  // namespace trelvana
