// The recalculation from the six texts, as the window runs it.
#include "trelvana/recalc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "trelvana/errors.h"
#include "trelvana/numtext.h"
#include "support.h"
#include "tables.h"

namespace trelvana {
namespace {

using testing::Outcome;
using testing::Recalc;

// The rows every front-end types too (tests/data/recalc.tsv).
TEST(RecalculateTextsTest, WritesTheCompleteRecalculations) {
    int rows = 0;
    for (const auto& row : tables::Read(TRELVANA_TEST_DATA "/recalc.tsv", 7)) {
        const auto& c = row.cells;
        const Outcome o = Recalc({c[0], c[1], c[2], c[3], c[4], c[5]});
        EXPECT_EQ(o.result, "RESULT " + c[6]) << "recalc.tsv line " << row.line;
        EXPECT_TRUE(o.reports.empty()) << "recalc.tsv line " << row.line;
        ++rows;
    }
    EXPECT_GT(rows, 0);
    // Blanks, a plus sign, a trailing mark: texts no front-end types whole
    // without a box on the way (a lone "+" is no number).
    EXPECT_EQ(Recalc({"  10  ", "+1", "cm", "1.", "cm", "uH"}).result, "RESULT 0.679445970968746");
}

// Coils whose 15th digit depends on one rounding step each (dropping the
// step, or using a plain double where the extended constant stands, changes
// it): a fault in that step is named here rather than found only among the
// golden cases. Expected texts from the independent implementation
// (tests/data/golden/README.md).
TEST(RecalculateTextsTest, EachRoundingStepOfTheCoilModelShows) {
    const struct {
        const char* step;
        CoilTexts in;
        const char* text;
    } cases[] = {
        {"short coil: y^2, p, s and t rounded to double; M rounded",
         {"53", "4.12", "cm", "3.75", "cm", "uH"},
         "83.7765782827049"},
        {"long coil: b and c rounded to double; 1/(3 pi) in extended; the cm factor",
         {"194", "20.1", "cm", "84.7", "cm", "uH"},
         "1605.72269810094"},
        {"short coil: r rounded to double", {"169", "19.4", "cm", "17.6", "cm", "uH"}, "4019.68968826763"},
        {"the mm factor in extended", {"260", "27.4", "mm", "62.4", "mm", "uH"}, "672.028035504651"},
    };
    for (const auto& c : cases) {
        const Outcome o = Recalc(c.in);
        EXPECT_EQ(o.result, std::string("RESULT ") + c.text) << "the step: " << c.step;
        EXPECT_TRUE(o.reports.empty()) << c.step;
    }
}

TEST(RecalculateTextsTest, MatchesUnitTextsByteForByte) {
    // Anything but "mm" and "cm" is metres; anything but nH, uH, mH is henries.
    const std::string metres = Recalc({"1", "1", "m", "1", "m", "H"}).result;
    for (const char* unit : {"m", "MM", " cm", "cm ", "Cm", "", "mm\r", "inch"})
        EXPECT_EQ(Recalc({"1", "1", unit, "1", unit, "H"}).result, metres) << '"' << unit << '"';
    for (const char* unit : {"H", "\xC2\xB5H", "UH", "uh", " uH", "", "pH"})
        EXPECT_EQ(Recalc({"1", "1", "m", "1", "m", unit}).result, metres) << '"' << unit << '"';
    EXPECT_EQ(Recalc({"10", "10", "mm", "10", "mm", "uH"}).result, "RESULT 0.679445970968746");
    EXPECT_EQ(Recalc({"10", "1", "cm", "0.01", "m", "uH"}).result, "RESULT 0.679445970968746");
}

TEST(RecalculateTextsTest, StopsSilentlyOnAnEmptyOrZeroField) {
    for (const CoilTexts& in : {
             CoilTexts{"", "", "cm", "", "cm", "uH"}, CoilTexts{"10", "", "cm", "", "cm", "uH"},
             CoilTexts{"10", "1", "cm", "", "cm", "uH"}, CoilTexts{"0", "1", "cm", "1", "cm", "uH"},
             CoilTexts{"10", "-0", "cm", "1", "cm", "uH"}, CoilTexts{"10", "1", "cm", "0E400", "cm", "uH"},
             CoilTexts{"10", ".", "cm", "1", "cm", "uH"}, CoilTexts{"-.", "1", "cm", "1", "cm", "uH"},
             CoilTexts{"1E-400", "1", "cm", "1", "cm", "uH"},  // becomes 0 as a double
         }) {
        const Outcome o = Recalc(in);
        EXPECT_EQ(o.result, "UNCHANGED") << '"' << in.turns << "\" \"" << in.diameter << "\" \"" << in.length << '"';
    }
}

TEST(RecalculateTextsTest, RaisesForTheFirstFieldThatIsNoNumber) {
    const struct {
        CoilTexts in;
        const char* outcome;
    } cases[] = {
        {{"a", "b", "cm", "c", "cm", "uH"}, "EConvertError: 'a' is not a valid floating point value"},
        {{"10", "b", "cm", "c", "cm", "uH"}, "EConvertError: 'b' is not a valid floating point value"},
        {{"", "", "cm", "1,5", "cm", "uH"}, "EConvertError: '1,5' is not a valid floating point value"},
        // The silent stop comes only after all three fields were read.
        {{"0", "1", "cm", "x", "cm", "uH"}, "EConvertError: 'x' is not a valid floating point value"},
        {{"2,", "1", "cm", "1", "cm", "uH"}, "EConvertError: '2,' is not a valid floating point value"},
        {{"100%", "1", "cm", "1", "cm", "uH"}, "EConvertError: '100%' is not a valid floating point value"},
        {{"<b>x</b>", "1", "cm", "1", "cm", "uH"}, "EConvertError: '<b>x</b>' is not a valid floating point value"},
        // Beyond the double range, but a valid extended number.
        {{"1E400", "x", "cm", "1", "cm", "uH"}, "EOverflow: Floating point overflow"},
        {{"10", "1", "cm", "-1E309", "cm", "uH"}, "EOverflow: Floating point overflow"},
        // The model's faults.
        {{"1E154", "1", "m", "1E-7", "m", "H"}, "EOverflow: Floating point overflow"},
        {{"1", "1", "m", "5E-324", "mm", "H"}, "EZeroDivide: Floating point division by zero"},
        // The result scaled to nanohenries leaves the double range.
        {{"1E153", "1", "m", "1", "m", "nH"}, "EOverflow: Floating point overflow"},
    };
    for (const auto& c : cases) {
        const Outcome o = Recalc(c.in);
        EXPECT_EQ(o.result, c.outcome) << c.in.turns << " " << c.in.diameter << " " << c.in.length;
        EXPECT_TRUE(o.reports.empty());
    }
}

TEST(RecalculateTextsTest, ReportsMathErrorsBeforeTheResultOrTheFault) {
    const std::string pow = "pow: OVERFLOW error";
    const struct {
        CoilTexts in;
        std::vector<std::string> reports;
        const char* outcome;
    } cases[] = {
        {{"10", "5", "cm", "-1", "cm", "uH"}, {"log: DOMAIN error"}, "RESULT NAN"},
        {{"10", "2", "cm", "-1", "cm", "uH"}, {"log: DOMAIN error"}, "RESULT NAN"},
        {{"1E155", "1", "m", "1", "m", "H"}, {pow}, "RESULT INF"},
        {{"-1E155", "1", "m", "1", "m", "uH"}, {pow}, "RESULT INF"},
        {{"1E155", "-2", "m", "-1", "m", "H"}, {pow}, "RESULT -INF"},
        {{"1", "1E-100", "m", "-1E-20", "m", "H"},
         {"log: DOMAIN error", pow, pow, pow},
         "EInvalidOp: Invalid floating point operation"},
        {{"1", "-1E100", "m", "1E-60", "m", "H"}, {pow, pow, pow}, "EInvalidOp: Invalid floating point operation"},
    };
    for (const auto& c : cases) {
        const Outcome o = Recalc(c.in);
        EXPECT_EQ(o.reports, c.reports) << c.in.turns << " " << c.in.diameter << " " << c.in.length;
        EXPECT_EQ(o.result, c.outcome) << c.in.turns << " " << c.in.diameter << " " << c.in.length;
    }
}

TEST(RecalculateTextsTest, ReadsAndWritesWithTheMarkGiven) {
    EXPECT_EQ(Recalc({"25", "0,5", "cm", "3", "cm", "uH"}, ',').result, "RESULT 0,479459004620822");
    EXPECT_EQ(Recalc({"10", "1", "cm", "1", "cm", "H"}, ',').result, "RESULT 6,79445970968746E-7");
    EXPECT_EQ(Recalc({"25", "0.5", "cm", "3", "cm", "uH"}, ',').result,
              "EConvertError: '0.5' is not a valid floating point value");
    // A call with one mark leaves nothing behind for the next with the other.
    EXPECT_EQ(Recalc({"25", "0.5", "cm", "3", "cm", "uH"}, '.').result, "RESULT 0.479459004620822");
    EXPECT_EQ(Recalc({"25", "0,5", "cm", "3", "cm", "uH"}, '.').result,
              "EConvertError: '0,5' is not a valid floating point value");
    // The same digits with either mark.
    std::string withComma = Recalc({"12.5", "8", "mm", "1.5", "cm", "nH"}, '.').result;
    ASSERT_EQ(withComma.rfind("RESULT ", 0), 0u) << withComma;
    std::replace(withComma.begin(), withComma.end(), '.', ',');
    EXPECT_EQ(Recalc({"12,5", "8", "mm", "1,5", "cm", "nH"}, ',').result, withComma);
}

// Coils whose outcome a caller's hardware floating-point settings could
// change (denormals, a flush to zero, the logarithm's compares, faults),
// beside ordinary ones.
[[maybe_unused]] const CoilTexts kHardwareSensitiveCoils[] = {
    {"5", "5", "cm", "1", "cm", "uH"},  // short coil: the logarithm's denormal compare
    {"100", "1", "cm", "10", "cm", "uH"},
    {"10", "1", "cm", "1", "cm", "uH"},
    {"12.5", "8", "mm", "1.5", "cm", "nH"},
    {"10", "1E-310", "m", "1", "m", "H"},  // denormal diameter
    {"1E-310", "1", "m", "1", "m", "H"},   // denormal turns
    {"10", "1", "m", "3E-320", "m", "H"},  // denormal length
    {"10", "2E-308", "m", "1E-308", "m", "H"},
    {"3", "2.5E-308", "mm", "1", "m", "H"},  // a denormal after the unit factor
    {"10", "5", "cm", "-1", "cm", "uH"},
    {"1E155", "1", "m", "1", "m", "H"},
    {"1", "1E-100", "m", "-1E-20", "m", "H"},
    {"1", "1", "m", "5E-324", "mm", "H"},
    {"1E153", "1", "m", "1", "m", "nH"},
    {"7", "0.47", "m", "0.3", "m", "mH"},
};

#if defined(__x86_64__)
// The SSE unit's settings: x86-64 only.

unsigned Mxcsr() {
    unsigned v;
    __asm__ __volatile__("stmxcsr %0" : "=m"(v));
    return v;
}

void SetMxcsr(unsigned v) { __asm__ __volatile__("ldmxcsr %0" : : "m"(v) : "memory"); }

// The recalculation run with the caller's SSE control register set to
// `caller`; nothing else runs under that setting.
Outcome RecalcUnder(unsigned caller, const CoilTexts& texts, unsigned& after) {
    Outcome o;
    const mathlib::ReportSink sink = o.Sink();
    std::optional<NumberText> result;
    bool raised = false;
    const unsigned saved = Mxcsr();
    SetMxcsr(caller);
    try {
        result = RecalculateTexts(texts, '.', sink);
    } catch (const Exception& e) {
        raised = true;
        after = Mxcsr();
        SetMxcsr(saved);
        o.Set(e);
    }
    if (!raised) {
        after = Mxcsr();
        SetMxcsr(saved);
        o.Set(result);
    }
    return o;
}

// A caller with SSE traps unmasked, denormals-are-zero, flush-to-zero or
// another rounding gets the default caller's outcomes, no signal, and its
// register back.
TEST(RecalculateTextsTest, GivesTheSameOutcomesWhateverTheCallersSseSettings) {
    const auto& coils = kHardwareSensitiveCoils;
    std::vector<Outcome> expected;
    for (const auto& c : coils) expected.push_back(Recalc(c));
    constexpr unsigned kDaz = 0x0040, kFtz = 0x8000;
    for (const unsigned masks : {0x1F80u, 0x1E80u /* denormal trap */, 0x0000u /* every trap */})
        for (const unsigned extra : {0u, kDaz, kFtz, kDaz | kFtz, 0x6000u /* toward zero */, kDaz | 0x2000u})
            for (std::size_t i = 0; i < std::size(coils); ++i) {
                const unsigned caller = masks | extra;
                unsigned after = 0;
                const Outcome o = RecalcUnder(caller, coils[i], after);
                EXPECT_EQ(o.result, expected[i].result)
                    << std::hex << "MXCSR 0x" << caller << " case " << std::dec << i;
                EXPECT_EQ(o.reports, expected[i].reports)
                    << std::hex << "MXCSR 0x" << caller << " case " << std::dec << i;
                // A masked caller may keep raised flags; an unmasked one gets its own (none).
                const unsigned want = caller == (caller | 0x1F80) ? (after & 0x3F) | caller : caller;
                EXPECT_EQ(after, want) << std::hex << "MXCSR 0x" << caller << " came back as 0x" << after;
            }
}

#elif defined(__aarch64__)
// The floating-point control register (FPCR): aarch64 only.

std::uint64_t Fpcr() {
    std::uint64_t v;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(v));
    return v;
}

void SetFpcr(std::uint64_t v) { __asm__ __volatile__("msr fpcr, %0" : : "r"(v) : "memory"); }

constexpr std::uint64_t kFz = std::uint64_t{1} << 24, kDn = std::uint64_t{1} << 25;
constexpr std::uint64_t kRoundUp = std::uint64_t{1} << 22, kRoundDown = std::uint64_t{2} << 22,
                        kTowardZero = std::uint64_t{3} << 22;
constexpr std::uint64_t kTrapEnables = 0x9F00;  // IOE DZE OFE UFE IXE, IDE

// The recalculation run with the caller's FPCR set to `caller`; nothing else
// runs under that setting. `set` is the value the unit took (trap enables
// read as zero where the unit cannot trap), `after` the value on return.
Outcome RecalcUnder(std::uint64_t caller, const CoilTexts& texts, std::uint64_t& set, std::uint64_t& after) {
    Outcome o;
    const mathlib::ReportSink sink = o.Sink();
    std::optional<NumberText> result;
    bool raised = false;
    const std::uint64_t saved = Fpcr();
    SetFpcr(caller);
    set = Fpcr();
    try {
        result = RecalculateTexts(texts, '.', sink);
    } catch (const Exception& e) {
        raised = true;
        after = Fpcr();
        SetFpcr(saved);
        o.Set(e);
    }
    if (!raised) {
        after = Fpcr();
        SetFpcr(saved);
        o.Set(result);
    }
    return o;
}

// Whether a denormal double compares equal to zero under `fpcr`: true when the
// unit flushes it, as the hardware does (and an emulator must) with FZ set.
bool FlushesDenormals(std::uint64_t fpcr) {
    volatile double denormal = 1e-310;
    const std::uint64_t saved = Fpcr();
    SetFpcr(fpcr);
    volatile bool flushed = denormal == 0.0;  // stored before the register goes back
    SetFpcr(saved);
    return flushed;
}

// A caller with flush-to-zero, default NaN, another rounding or the trap
// enables set gets the default caller's outcomes and its register back.
TEST(RecalculateTextsTest, GivesTheSameOutcomesWhateverTheCallersFpcr) {
    // Without this the table below could not tell a guarded caller from an
    // unguarded one.
    ASSERT_TRUE(FlushesDenormals(kFz)) << "the unit ignores FZ";
    ASSERT_FALSE(FlushesDenormals(0));
    const auto& coils = kHardwareSensitiveCoils;
    std::vector<Outcome> expected;
    for (const auto& c : coils) expected.push_back(Recalc(c));
    for (const std::uint64_t caller : {kFz, kFz | kTowardZero, kFz | kRoundUp, kFz | kDn | kRoundDown, kTowardZero,
                                       kRoundUp, kDn, kTrapEnables | kFz | kTowardZero})
        for (std::size_t i = 0; i < std::size(coils); ++i) {
            std::uint64_t set = 0, after = 0;
            const Outcome o = RecalcUnder(caller, coils[i], set, after);
            ASSERT_EQ(set & (kFz | kDn | kTowardZero), caller & (kFz | kDn | kTowardZero))
                << std::hex << "FPCR 0x" << caller << " was taken as 0x" << set;
            EXPECT_EQ(o.result, expected[i].result) << std::hex << "FPCR 0x" << caller << " case " << std::dec << i;
            EXPECT_EQ(o.reports, expected[i].reports) << std::hex << "FPCR 0x" << caller << " case " << std::dec << i;
            EXPECT_EQ(after, set) << std::hex << "FPCR 0x" << set << " came back as 0x" << after;
        }
}

#endif

}  // namespace
}  // namespace trelvana
