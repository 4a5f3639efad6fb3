// The floating-point layer: which steps fault, how values round to double, and
// that the caller's floating-point state survives.
#include "trelvana/fp.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "support.h"
#include "trelvana/errors.h"

namespace trelvana {
namespace {

using fp::Ext;
using fp::Rounded;
using testing::SameBits;

const fp::Real kInf = fp::Infinity(false);
const fp::Real kNaN = fp::QuietNaN();
const fp::Real kMax = testing::FromBits(0x7FFE, ~0ull);  // the largest finite extended value

enum class Fault { None, InvalidOp, ZeroDivide, Overflow };

struct StepCase {
    const char* what;
    std::function<Ext()> step;
    Fault fault;
};

Fault FaultOf(const std::function<Ext()>& step) {
    try {
        step();
        return Fault::None;
    } catch (const EInvalidOp& e) {
        EXPECT_EQ(e.Message(), "Invalid floating point operation");
        return Fault::InvalidOp;
    } catch (const EZeroDivide& e) {
        EXPECT_EQ(e.Message(), "Floating point division by zero");
        return Fault::ZeroDivide;
    } catch (const EOverflow& e) {
        EXPECT_EQ(e.Message(), "Floating point overflow");
        return Fault::Overflow;
    }
}

TEST(ExtStep, FaultsWhereTheX87UnitWouldTrap) {
    const StepCase cases[] = {
        {"inf - inf", [] { return Ext(kInf) - kInf; }, Fault::InvalidOp},
        {"inf + -inf", [] { return Ext(kInf) + -kInf; }, Fault::InvalidOp},
        {"inf * 0", [] { return Ext(kInf) * 0.0; }, Fault::InvalidOp},
        {"0 / 0", [] { return Ext(0.0) / 0.0; }, Fault::InvalidOp},
        {"inf / inf", [] { return Ext(kInf) / -kInf; }, Fault::InvalidOp},
        {"1 / 0", [] { return Ext(1.0) / 0.0; }, Fault::ZeroDivide},
        {"-1e-4000 / -0", [] { return Ext(-1e-4000L) / -0.0; }, Fault::ZeroDivide},
        {"max * 2", [] { return Ext(kMax) * 2.0; }, Fault::Overflow},
        {"max + max", [] { return Ext(kMax) + kMax; }, Fault::Overflow},
        {"max / 0.5", [] { return Ext(kMax) / 0.5; }, Fault::Overflow},
        // No fault: special values carried on, underflow masked.
        {"inf / 0", [] { return Ext(kInf) / 0.0; }, Fault::None},
        {"inf * 2", [] { return Ext(kInf) * 2.0; }, Fault::None},
        {"inf + 1", [] { return Ext(kInf) + 1.0; }, Fault::None},
        {"NaN * 0", [] { return Ext(kNaN) * 0.0; }, Fault::None},
        {"NaN - NaN", [] { return Ext(kNaN) - kNaN; }, Fault::None},
        {"NaN / 0", [] { return Ext(kNaN) / 0.0; }, Fault::None},
        {"min * min", [] { return Ext(1e-4000L) * 1e-4000L; }, Fault::None},
        {"0 / 5", [] { return Ext(0.0) / 5.0; }, Fault::None},
    };
    for (const auto& c : cases) EXPECT_EQ(FaultOf(c.step), c.fault) << c.what;
}

TEST(ExtStep, RoundsEachStepToTheExtendedFormat) {
    // 1/3 in extended, then times 3: exactly 1 - 2^-64 rounds back to 1.
    EXPECT_TRUE(SameBits((Ext(1.0) / 3.0).Value(), testing::FromBits(0x3FFD, 0xAAAAAAAAAAAAAAABull)));
    // A double product needs 106 bits: extended keeps 64 of them, not 53.
    const double a = 0x1.0000000000001p0;
    EXPECT_TRUE(SameBits((Ext(a) * a).Value(), 0x1.0000000000002p0L));
    EXPECT_TRUE(SameBits((Ext(a) * a * a).Value(), 0x1.0000000000003p0L));
}

TEST(Rounded, RoundsToNearestEvenAndFaultsOnlyBeyondTheDoubleRange) {
    EXPECT_TRUE(SameBits(Rounded(Ext(1.0) / 3.0), 0x1.5555555555555p-2));
    // Halfway between two doubles: ties go to the even significand.
    EXPECT_TRUE(SameBits(Rounded(1.0L + 0x1p-53L), 1.0));
    EXPECT_TRUE(SameBits(Rounded(1.0L + 0x3p-53L), 1.0 + 0x1p-51));
    // Just above the largest double but rounding down to it is no overflow.
    EXPECT_TRUE(SameBits(Rounded(static_cast<long double>(std::numeric_limits<double>::max()) * (1 + 0x1p-60L)),
                         std::numeric_limits<double>::max()));
    EXPECT_EQ(FaultOf([] { return Ext(Rounded(1e309L)); }), Fault::Overflow);
    EXPECT_EQ(FaultOf([] { return Ext(Rounded(-1e4000L)); }), Fault::Overflow);
    // Below the double range: a denormal or zero, without a word.
    EXPECT_TRUE(SameBits(Rounded(0x1p-1074L), 0x1p-1074));
    EXPECT_TRUE(SameBits(Rounded(1e-400L), 0.0));
    EXPECT_TRUE(SameBits(Rounded(-1e-400L), -0.0));
    EXPECT_TRUE(SameBits(Rounded(kInf), std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(std::isnan(Rounded(kNaN)));
}

#if !TRELVANA_SOFT_EXTENDED
// The x87 unit's settings: only the x87 representation touches them.

// fnstcw/fldcw themselves: Windows' C library has no fpu_control.h, and its
// _controlfp changes only the SSE unit's settings there.
unsigned short ControlWord() {
    unsigned short cw;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    return cw;
}

void SetControlWord(unsigned short value) { __asm__ __volatile__("fldcw %0" : : "m"(value) : "memory"); }

TEST(Scope, ComputesInExtendedToNearestWhateverTheCallerSet) {
    // A caller in 53-bit precision rounding upwards.
    const unsigned short saved = ControlWord();
    SetControlWord(0x0A7F);
    long double third;
    {
        fp::Scope scope;
        EXPECT_EQ(ControlWord(), 0x037F);
        volatile long double one = 1, three = 3;
        third = one / three;
    }
    const unsigned short after = ControlWord();
    SetControlWord(saved);
    EXPECT_EQ(after, 0x0A7F);
    EXPECT_TRUE(SameBits(third, testing::FromBits(0x3FFD, 0xAAAAAAAAAAAAAAABull)));
}

TEST(Scope, LeavesNoFlagPendingAgainstACallersTraps) {
    // A caller with invalid operation, division by zero and overflow unmasked,
    // as a program that wants hardware traps would run. A flag of ours left
    // raised would fire SIGFPE at its next x87 instruction.
    const unsigned short saved = ControlWord();
    std::feclearexcept(FE_ALL_EXCEPT);
    SetControlWord(0x0372);
    {
        fp::Scope scope;
        volatile long double zero = 0, one = 1;
        volatile long double r = zero / zero;  // invalid
        r = one / zero;                        // division by zero
        (void)r;
    }
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    volatile long double a = 2, b = 3;
    volatile long double c = a * b;  // would trap on a pending flag
    const unsigned short after = ControlWord();
    SetControlWord(saved);
    EXPECT_EQ(after, 0x0372);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(c, 6.0L);
}

TEST(Scope, GivesAnUnmaskedCallerItsOwnFlagsBack) {
    const unsigned short saved = ControlWord();
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double big = 1e4000L;
    volatile long double r = big * big;  // the caller's own overflow and inexact
    (void)r;
    const int before = std::fetestexcept(FE_ALL_EXCEPT);
    ASSERT_NE(before & FE_OVERFLOW, 0);
    SetControlWord(0x037E);  // invalid operation unmasked
    {
        fp::Scope scope;
        volatile long double zero = 0;
        volatile long double nan = zero / zero;
        (void)nan;
    }
    const int after = std::fetestexcept(FE_ALL_EXCEPT);
    SetControlWord(saved);
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(after, before);
}

TEST(Scope, RestoresTheCallerWhenAnErrorLeaves) {
    const unsigned short saved = ControlWord();
    SetControlWord(0x027F);  // 53-bit precision
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_THROW(
        {
            fp::Scope scope;
            Ext x = Ext(1.0) / 3.0;
            fp::Rounded(x / 0.0);
        },
        EZeroDivide);
    const unsigned short after = ControlWord();
    SetControlWord(saved);
    EXPECT_EQ(after, 0x027F);
}

unsigned Mxcsr() {
    unsigned v;
    __asm__ __volatile__("stmxcsr %0" : "=m"(v));
    return v;
}

void SetMxcsr(unsigned v) { __asm__ __volatile__("ldmxcsr %0" : : "m"(v) : "memory"); }

constexpr unsigned kDaz = 0x0040, kFtz = 0x8000, kTowardZero = 0x6000, kDenormalMask = 0x0100;

TEST(Scope, ComputesWithTheSseDefaultsWhateverTheCallerSet) {
    // Denormals-are-zero, flush-to-zero, rounding toward zero, the denormal
    // trap unmasked: each would change an outcome or raise SIGFPE.
    const unsigned saved = Mxcsr();
    const unsigned caller = (0x1F80 & ~kDenormalMask) | kDaz | kFtz | kTowardZero;
    SetMxcsr(caller);
    unsigned inside, afterNested;
    double sum;
    {
        fp::Scope scope;
        inside = Mxcsr();
        { fp::Scope nested; }
        afterNested = Mxcsr();
        volatile double tiny = 0x1p-1060, zero = 0;
        sum = tiny + zero;  // a denormal operand: no trap, no flush
    }
    const unsigned after = Mxcsr();
    SetMxcsr(saved);
    EXPECT_EQ(inside & ~0x3Fu, 0x1F80u) << std::hex << inside;
    EXPECT_EQ(afterNested & ~0x3Fu, 0x1F80u) << std::hex << afterNested;
    EXPECT_EQ(after, caller) << std::hex << "0x" << after << " want 0x" << caller;
    EXPECT_TRUE(SameBits(sum, 0x1p-1060));
}

TEST(Scope, KeepsSseFlagsStickyForAMaskedCallerAndExactForAnUnmaskedOne) {
    const unsigned saved = Mxcsr();
    for (const unsigned caller : {0x1F80u | kDaz, 0x1F80u & ~kDenormalMask}) {
        SetMxcsr(caller);  // no flags raised
        {
            fp::Scope scope;
            volatile double one = 1, three = 3;
            volatile double third = one / three;  // inexact
            (void)third;
        }
        const unsigned after = Mxcsr();
        SetMxcsr(saved);
        const unsigned want = (caller & 0x1F80) == 0x1F80 ? caller | 0x20 : caller;  // PE kept or dropped
        EXPECT_EQ(after, want) << std::hex << "0x" << after << " want 0x" << want;
    }
}

#endif

#if TRELVANA_SOFT_EXTENDED && defined(__aarch64__)

std::uint64_t Fpcr() {
    std::uint64_t v;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(v));
    return v;
}

void SetFpcr(std::uint64_t v) { __asm__ __volatile__("msr fpcr, %0" : : "r"(v) : "memory"); }

// RMode (bits 22-23), FZ (24), DN (25), the trap enables (8-12, 15).
constexpr std::uint64_t kFpcrSettings = 0x03C09F00;
constexpr std::uint64_t kFz = std::uint64_t{1} << 24, kDn = std::uint64_t{1} << 25,
                        kTowardZero = std::uint64_t{3} << 22, kAhp = std::uint64_t{1} << 26;

TEST(Scope, ComputesWithTheFpcrDefaultsWhateverTheCallerSet) {
    // Flush-to-zero, default NaN and rounding toward zero would each change
    // an outcome; the alternative half-precision bit is no business of ours.
    const std::uint64_t saved = Fpcr();
    SetFpcr(kFz | kDn | kTowardZero | kAhp);
    const std::uint64_t caller = Fpcr();
    std::uint64_t inside, afterNested;
    volatile double sum, quotient;  // stored inside the scope
    {
        fp::Scope scope;
        inside = Fpcr();
        { fp::Scope nested; }
        afterNested = Fpcr();
        volatile double tiny = 0x1p-1060, zero = 0, one = 1, ten = 10;
        sum = tiny + zero;     // a denormal operand: no flush
        quotient = one / ten;  // rounded to nearest, not toward zero
    }
    const std::uint64_t after = Fpcr();
    SetFpcr(saved);
    EXPECT_EQ(caller & (kFz | kDn | kTowardZero), kFz | kDn | kTowardZero) << std::hex << "0x" << caller;
    EXPECT_EQ(inside & kFpcrSettings, 0u) << std::hex << "0x" << inside;
    EXPECT_EQ(inside & ~kFpcrSettings, caller & ~kFpcrSettings) << std::hex << "0x" << inside;
    EXPECT_EQ(afterNested, inside) << std::hex << "0x" << afterNested;
    EXPECT_EQ(after, caller) << std::hex << "0x" << after << " want 0x" << caller;
    EXPECT_TRUE(SameBits(sum, 0x1p-1060));
    EXPECT_TRUE(SameBits(quotient, 0x1.999999999999ap-4));  // toward zero: 0x1.9999999999999p-4
}

TEST(Scope, RestoresTheCallersFpcrWhenAnErrorLeaves) {
    const std::uint64_t saved = Fpcr();
    SetFpcr(kFz | kTowardZero);
    const std::uint64_t caller = Fpcr();
    EXPECT_THROW(
        {
            fp::Scope scope;
            fp::Raise(fp::Fault::kZeroDivide);
        },
        EZeroDivide);
    const std::uint64_t after = Fpcr();
    SetFpcr(saved);
    EXPECT_EQ(after, caller) << std::hex << "0x" << after << " want 0x" << caller;
}

#endif

TEST(BoxText, AppendsAFullStopAfterCodesAbove46) {
    const struct {
        std::string message, shown;
    } cases[] = {
        {"abc", "abc."},
        {"Floating point overflow", "Floating point overflow."},
        {"value 5", "value 5."},
        {"colon:", "colon:."},
        {"slash/", "slash/."},  // '/' is 47
        {"done.", "done."},
        {"comma,", "comma,"},
        {"dash-", "dash-"},
        {"f(x)", "f(x)"},
        {"quoted '", "quoted '"},
        {"bang!", "bang!"},
        {"blank ", "blank "},
        {"", ""},
        {"\xC4\x8D", "\xC4\x8D."},  // UTF-8 c with caron: last byte above 127
        {"'a' is not a valid floating point value", "'a' is not a valid floating point value."},
    };
    for (const auto& c : cases) EXPECT_EQ(BoxText(c.message), c.shown) << '"' << c.message << '"';
}

TEST(ErrorClasses, FormTheHierarchyTheShellCatchesBy) {
    EXPECT_STREQ(EConvertError("x").ClassName(), "EConvertError");
    EXPECT_STREQ(EInvalidOp("x").ClassName(), "EInvalidOp");
    EXPECT_STREQ(EZeroDivide("x").ClassName(), "EZeroDivide");
    EXPECT_STREQ(EOverflow("x").ClassName(), "EOverflow");
    EXPECT_STREQ(EUnderflow("x").ClassName(), "EUnderflow");
    EXPECT_STREQ(EAbort("x").ClassName(), "EAbort");
    try {
        fp::Raise(fp::Fault::kOverflow);
    } catch (const EMathError& e) {
        EXPECT_NE(dynamic_cast<const EExternal*>(&e), nullptr);
        EXPECT_NE(dynamic_cast<const Exception*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
}

}  // namespace
}  // namespace trelvana
