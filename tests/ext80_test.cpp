// The software 80-bit format against the x87 unit, operation by operation, on
// random operand pairs weighted towards the hard cases: denormals, halfway
// ties, overflow, cancellation, infinities and NaNs. Values are compared bit
// for bit, and the fault that the one fault rule (fp::FaultOf) gives for the
// software result with the unit's invalid, division-by-zero and overflow flags. The seed is printed;
// TRELVANA_EXT80_SEED repeats a run and TRELVANA_EXT80_PAIRS sets the pairs per operation.
#include "trelvana/ext80.h"
#include "trelvana/fp.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace trelvana {
namespace {

using fp::Ext80;
namespace x = fp::ext80;

// A value outside the enumerators falls past the switch to "?", so a failure message can still be
// printed for it.
const char* FaultName(fp::Fault f) {
    switch (f) {
        case fp::Fault::kNone:
            return "none";
        case fp::Fault::kInvalidOp:
            return "invalid operation";
        case fp::Fault::kZeroDivide:
            return "division by zero";
        case fp::Fault::kOverflow:
            return "overflow";
    }
    return "?";
}

using testing::Describe;
using testing::DescribeExt80;

#if defined(__x86_64__) || defined(__i386__)

// Builds the unit's value from its memory image: the significand in bytes 0 to 7, then sign and
// exponent in bytes 8 and 9. Copying bytes instead of converting keeps denormals and NaN payloads
// exactly as generated. Starting from 0 gives the padding after byte 9 a defined value.
long double ToX87(Ext80 a) {
    long double v = 0;
    const std::uint64_t s = a.Significand();
    const std::uint16_t se = a.SignExponent();
    std::memcpy(&v, &s, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &se, 2);
    return v;
}

// The inverse of ToX87: it reads the ten value bytes and ignores the padding, whose contents would
// otherwise spoil a bitwise comparison.
Ext80 FromX87(long double v) {
    std::uint64_t s;
    std::uint16_t se;
    std::memcpy(&s, &v, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&v) + 8, 2);
    return Ext80::FromBits(se, s);
}

// The fault the unit's flags show for a step on these operands. Its invalid
// flag also marks a signalling NaN operand, which carries on without a fault
// like any NaN operand.
fp::Fault FaultOfUnit(Ext80 l, Ext80 r) {
    // The flags are sticky, so the caller clears them just before the step and calls this straight
    // after it. Underflow and inexact are not read because the fault rule has no counterpart for
    // them.
    const int f = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if ((f & FE_INVALID) && !x::IsNaN(l) && !x::IsNaN(r)) return fp::Fault::kInvalidOp;
    if (f & FE_DIVBYZERO) return fp::Fault::kZeroDivide;
    if (f & FE_OVERFLOW) return fp::Fault::kOverflow;
    return fp::Fault::kNone;
}

std::uint64_t SeedOfRun() { return testing::SeedFromEnvironment("TRELVANA_EXT80_SEED"); }
// The same count sets the pairs for each of the four operations and the number of values in the
// conversion test.
long PairsPerOperation() { return testing::CountFromEnvironment("TRELVANA_EXT80_PAIRS", 2'000'000); }

// Operands drawn from classes that reach every path of the rounding.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    // One draw decides both sign and class: bit 0 is the sign, and the remaining bits modulo 10
    // pick the case. A draw of 15, for example, is negative and takes case 7, a special value.
    // Cases 0 and 1 share one class, as do 8 and 9, so those two come up twice as often as the
    // others.
    Ext80 Any() {
        const std::uint64_t r = rng_();
        const std::uint16_t sign = (r & 1) ? 0x8000 : 0;
        switch ((r >> 1) % 10) {
            case 0:
            case 1:  // anywhere in the range
                // Biased exponents 1 to 0x7FFE leave out 0 (zeros and denormals) and 0x7FFF
                // (infinities and NaNs). A normal value in this format stores its leading 1, so
                // the integer bit has to be set.
                return Ext80::FromBits(sign | Exponent(1, 0x7FFE), rng_() | Ext80::kIntegerBit);
            case 2:  // near 1, where ordinary numbers live
                return Ext80::FromBits(sign | Exponent(0x3FFF - 70, 0x3FFF + 70), Significand());
            case 3:  // denormal
                // With exponent 0 the integer bit must be clear. It is cleared before the shift so
                // that the shift only moves the leading bit lower. A shift of 63 leaves nothing,
                // so this class also yields zeros.
                return Ext80::FromBits(sign, (rng_() & ~Ext80::kIntegerBit) >> (rng_() % 64));
            case 4:  // smallest normals
                // Differences of these values and quotients by larger ones can drop below exponent
                // 1, where the result has to be rounded as a denormal.
                return Ext80::FromBits(sign | Exponent(1, 130), Significand());
            case 5:  // largest finite values
                // Sums and products here can pass exponent 0x7FFE, which is where overflow to
                // infinity and its fault are decided.
                return Ext80::FromBits(sign | Exponent(0x7FFE - 130, 0x7FFE), Significand());
            case 6: {  // few significant bits: exact results and halfway ties
                return Ext80::FromBits(sign | Exponent(0x3FFF - 70, 0x3FFF + 70), Sparse());
            }
            case 7:
                return Special(sign);
            default:
                return Ext80::FromBits(sign | Exponent(0x3FFF - 4, 0x3FFF + 4), Significand());
        }
    }

    // A partner for a: often close to it (cancellation) or 64 to 66 binades
    // away (a tie or a sticky bit at the last place).
    Ext80 Partner(Ext80 a) {
        const std::uint64_t r = rng_();
        const std::uint16_t sign = (r & 1) ? 0x8000 : 0;
        const int e = a.BiasedExponent();
        switch ((r >> 1) % 4) {
            case 0: {  // the same binade, some low bits changed
                // Shifting the random mask right by k leaves only the low 64 - k bits to change:
                // with k = 60, at most the last four differ and a subtraction cancels about 60
                // bits. The integer bit is then forced to agree with the exponent, set for a
                // non-zero one and clear for 0, so the encoding stays valid.
                const std::uint64_t s = a.Significand() ^ (rng_() >> (rng_() % 64));
                return Ext80::FromBits(sign | static_cast<std::uint16_t>(e),
                                       e ? s | Ext80::kIntegerBit : s & ~Ext80::kIntegerBit);
            }
            case 1: {
                // The partner lies 62 to 67 binades below a. The last place of a is 63 binades
                // below its leading bit, so a partner 64 below with only its integer bit set is
                // exactly half a unit, a tie. One further down counts only as a sticky bit.
                const int f = e - 62 - static_cast<int>(rng_() % 6);
                // An exponent below 1 would no longer be a normal number, which happens when a
                // itself is very small. An unrelated operand is used instead.
                if (f < 1) return Any();
                return Ext80::FromBits(sign | static_cast<std::uint16_t>(f), (r & 2) ? Sparse() : Significand());
            }
            case 2: {
                // The partner is one binade below, level with, or one above a, so a subtraction
                // may lose leading bits and need renormalizing. The limits that follow keep it out
                // of the exponents of denormals and of infinities and NaNs.
                const int f = e + static_cast<int>(rng_() % 3) - 1;
                if (f < 1 || f > 0x7FFE) return Any();
                return Ext80::FromBits(sign | static_cast<std::uint16_t>(f), Significand());
            }
            default:
                return Any();
        }
    }

private:
    // Both ends are included: Exponent(1, 130) adds a remainder of 0 to 129 to 1. It needs lo <=
    // hi, or the modulus would be zero or wrap around.
    std::uint16_t Exponent(int lo, int hi) {
        return static_cast<std::uint16_t>(lo + static_cast<int>(rng_() % (hi - lo + 1)));
    }
    // The integer bit is set, so this may only be paired with a non-zero exponent.
    std::uint64_t Significand() { return rng_() | Ext80::kIntegerBit; }
    // At most five bits end up set: the integer bit, up to three random ones that may coincide,
    // and half the time the last bit. So few bits make exact results and exact ties common, and an
    // odd last bit makes ties-to-even round away from the value rather than stay.
    std::uint64_t Sparse() {
        std::uint64_t s = Ext80::kIntegerBit;
        const int bits = static_cast<int>(rng_() % 4);
        for (int i = 0; i < bits; ++i) s |= 1ull << (rng_() % 64);
        if (rng_() & 1) s |= 1;  // an odd last bit
        return s;
    }
    Ext80 Special(std::uint16_t sign) {
        switch (rng_() % 8) {
            case 0:
                return Ext80::FromBits(sign, 0);
            case 1:
                return Ext80::FromBits(sign | 0x7FFF, Ext80::kIntegerBit);
            case 2:
                // A shift of 2 to 63 confines the random payload to bits 0 to 61, below the quiet
                // bit.
                return Ext80::FromBits(sign | 0x7FFF,
                                       Ext80::kIntegerBit | Ext80::kQuietBit | (rng_() >> (2 + rng_() % 62)));
            case 3: {  // signalling: a payload below the quiet bit, never zero
                // Bit 0 is forced on because an empty payload with the quiet bit clear would
                // encode infinity, not a NaN.
                const std::uint64_t p = (rng_() >> (2 + rng_() % 62)) | 1;
                return Ext80::FromBits(sign | 0x7FFF, Ext80::kIntegerBit | p);
            }
            case 4:
                return Ext80::FromBits(sign | 0x7FFE, ~0ull);
            case 5:
                return Ext80::FromBits(sign | 1, Ext80::kIntegerBit);
            case 6:
                return Ext80::FromBits(sign, 1);
            default:
                // With the sign set, this is the NaN that the unit itself produces for an invalid
                // operation.
                return Ext80::FromBits(sign | 0x7FFF, Ext80::kIntegerBit | Ext80::kQuietBit);
        }
    }
    // Operands take differing numbers of draws from this one generator, so adding or removing a
    // draw changes the operands that follow it and a printed seed no longer repeats the same run.
    std::mt19937_64 rng_;
};

// Compares encodings, not values: +0 and -0 differ, and a NaN equals itself only with the same
// sign and payload. The type's own == treats both cases the other way round.
bool SameBits(Ext80 a, Ext80 b) { return a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand(); }

// The three entries of a row must stand for the same operation: op tells the fault rule which step
// was made, soft computes it in software and unit on the hardware.
struct Operation {
    const char* name;
    fp::Op op;
    Ext80 (*soft)(Ext80, Ext80);
    long double (*unit)(long double, long double);
};

// Plain functions, so that the operation table can hold pointers to the unit's operators.
long double UnitAdd(long double a, long double b) { return a + b; }
long double UnitSub(long double a, long double b) { return a - b; }
long double UnitMul(long double a, long double b) { return a * b; }
long double UnitDiv(long double a, long double b) { return a / b; }

// Each pair goes through the unit and the software type, and both the result's bits and the fault
// must agree. The unit's fault comes from its flags, the software's from fp::FaultOf on the
// operands and the result.
TEST(Ext80, ArithmeticMatchesTheX87UnitBitForBit) {
    const std::uint64_t seed = SeedOfRun();
    const long pairs = PairsPerOperation();
    std::printf("ext80 vs x87: seed 0x%016" PRIx64 " (TRELVANA_EXT80_SEED), %ld pairs per operation\n", seed, pairs);
    const Operation operations[] = {
        {"add", fp::Op::kAdd, x::Add, UnitAdd},
        {"sub", fp::Op::kSub, x::Sub, UnitSub},
        {"mul", fp::Op::kMul, x::Mul, UnitMul},
        {"div", fp::Op::kDiv, x::Div, UnitDiv},
    };
    for (const Operation& op : operations) {
        // The generator restarts from the seed for each operation, so all four work on the same
        // operand pairs.
        Operands gen(seed);
        long mismatches = 0;
        long faults = 0;
        for (long i = 0; i < pairs; ++i) {
            const Ext80 a = gen.Any();
            const Ext80 b = (i & 1) ? gen.Partner(a) : gen.Any();
            // Bit 0 of i chooses the kind of second operand and bit 1 the order, so four
            // successive pairs cover both kinds in both orders. Order matters for subtraction and
            // division, and a distant partner is smaller than a unless it falls back to Any.
            const bool swap = (i & 2) != 0;
            const Ext80 l = swap ? b : a, r = swap ? a : b;
            // Volatile operands and result keep the compiler from folding the arithmetic or moving
            // it across the calls that clear and read the flags. The conversions are done before
            // the clearing, so they cannot leave a flag behind.
            volatile long double ul = ToX87(l), ur = ToX87(r);
            std::feclearexcept(FE_ALL_EXCEPT);
            volatile long double unitResult = op.unit(ul, ur);
            // Read before the software operation runs, so that no floating-point step in between
            // can add to the flags.
            const fp::Fault unitFault = FaultOfUnit(l, r);
            const Ext80 softResult = op.soft(l, r);
            const fp::Fault softFault = fp::FaultOf(op.op, l, r, softResult);
            const Ext80 want = FromX87(unitResult);
            if (softFault != fp::Fault::kNone) ++faults;
            if (!SameBits(softResult, want) || softFault != unitFault) {
                // Only the first ten mismatches are described; the rest are counted and reported
                // in the total, which keeps a broken operation from flooding the output.
                if (++mismatches <= 10)
                    ADD_FAILURE() << op.name << " " << DescribeExt80(l) << ", " << DescribeExt80(r) << ": got "
                                  << DescribeExt80(softResult) << " fault " << FaultName(softFault) << ", x87 "
                                  << DescribeExt80(want) << " flags give " << FaultName(unitFault);
            }
        }
        std::printf("  %s: %ld pairs, %ld with a fault condition, %ld mismatches\n", op.name, pairs, faults,
                    mismatches);
        EXPECT_EQ(mismatches, 0) << op.name << ", seed 0x" << std::hex << seed;
    }
}

// Takes each value through rounding to double, widening from double, integer conversions both ways
// and the comparisons. Changing the seed with an XOR gives these checks other operands than the
// arithmetic test has.
TEST(Ext80, ConversionsAndComparisonsMatchTheX87Unit) {
    const std::uint64_t seed = SeedOfRun() ^ 0x5bd1e995;
    const long pairs = PairsPerOperation();
    std::printf("ext80 conversions vs x87: seed 0x%016" PRIx64 ", %ld values\n", seed, pairs);
    Operands gen(seed);
    // Supplies raw bit patterns for the doubles and integers, apart from the weighted classes of
    // gen.
    std::mt19937_64 rng(seed);
    long mismatches = 0;
    auto fail = [&](const std::string& what) {
        if (++mismatches <= 10) ADD_FAILURE() << what;
    };
    for (long i = 0; i < pairs; ++i) {
        const Ext80 a = gen.Any();
        // Rounding to double, with the overflow condition.
        volatile long double ua = ToX87(a);
        std::feclearexcept(FE_ALL_EXCEPT);
        // The store into a double is the step that rounds, and so the one that can raise overflow.
        volatile double unitDouble = ua;
        // A conversion has a single operand; passing it twice satisfies the two-operand NaN test.
        const fp::Fault unitFault = FaultOfUnit(a, a);
        const double softDouble = x::ToDouble(a);
        const fp::Fault softFault = fp::FaultOfRounding(a, softDouble);
        const double ud = unitDouble;
        // Compared as bytes, since == would accept -0 for +0 and reject equal NaNs.
        if (std::memcmp(&ud, &softDouble, 8) != 0 || unitFault != softFault)
            fail("to double " + DescribeExt80(a) + ": got " + Describe(softDouble) + " fault " + FaultName(softFault) +
                 ", x87 " + Describe(ud) + " flags give " + FaultName(unitFault));

        // From double, every bit pattern.
        const double d = std::bit_cast<double>(rng());
        volatile double vd = d;
        // Widening is exact for numbers, but the unit quiets a signalling NaN as it loads it, so
        // the software constructor has to do the same. About one random pattern in 2048 has the
        // exponent of an infinity or NaN.
        const long double unitFrom = vd;
        if (!SameBits(Ext80(d), FromX87(unitFrom)))
            fail("from double " + DescribeExt80(FromX87(unitFrom)) + ": got " + DescribeExt80(Ext80(d)));

        // From 64-bit integers, and back to the nearest integer below 2^63.
        const std::int64_t n = static_cast<std::int64_t>(rng()) >> (rng() % 64);
        // The right shift by 0 to 63 varies the length of the integer and keeps its sign. Any
        // 64-bit integer fits the 64-bit significand, so these conversions are exact.
        volatile std::int64_t vn = n;
        if (!SameBits(Ext80(n), FromX87(static_cast<long double>(vn)))) fail("from integer " + std::to_string(n));
        const std::uint64_t u = rng() >> (rng() % 64);
        volatile std::uint64_t vu = u;
        if (!SameBits(Ext80(u), FromX87(static_cast<long double>(vu)))) fail("from unsigned " + std::to_string(u));
        // A biased exponent below 0x3FFF + 63 means a magnitude below 2^63. Larger values,
        // infinities and NaNs are left out because llrintl has no defined result for them.
        if (x::IsFinite(a) && a.BiasedExponent() < 0x3FFF + 63) {
            // llrintl follows the current rounding mode, to nearest even by default, so 2.5 must
            // give 2 and 3.5 must give 4.
            if (x::ToInt64(a) != llrintl(ua))
                fail("to integer " + DescribeExt80(a) + ": got " + std::to_string(x::ToInt64(a)));
        }

        // Comparisons, NaNs unordered, zeros equal.
        const Ext80 b = (i & 1) ? gen.Partner(a) : gen.Any();
        volatile long double ub = ToX87(b);
        const bool lt = ua<ub, eq = ua == ub, gt = ua> ub;
        // With a NaN all three unit relations are false, so <= must be false and != true. That is
        // why <= is checked against "less or equal" and not against "not greater".
        if ((a < b) != lt || (a == b) != eq || (a > b) != gt || (a <= b) != (lt || eq) || (a != b) != !eq)
            fail("compare " + DescribeExt80(a) + ", " + DescribeExt80(b));
    }
    std::printf("  %ld values, %ld mismatches\n", pairs, mismatches);
    EXPECT_EQ(mismatches, 0) << "seed 0x" << std::hex << seed;
}

#endif

// Cases written from their bits, on any platform.
TEST(Ext80, HandPickedRoundings) {
    struct Case {
        const char* what;
        Ext80 got;
        std::uint16_t se;
        std::uint64_t sig;
    };
    const Ext80 one = 1, three = 3;
    // The expected bits can be worked out by hand. For 1/3 the significand repeats 1010 and the
    // dropped part starts 1010, more than half, so the final ...1010 becomes ...1011. At 2^63
    // (exponent 0x403E) the last place is 1, so 0.5 is a tie that stays at the even value and 1.5
    // a tie that goes up to 2.
    const Case cases[] = {
        {"1/3", one / three, 0x3FFD, 0xAAAAAAAAAAAAAAABull},
        {"2^63 + 0.5: tie to even stays", Ext80(0x1p63) + Ext80(0.5), 0x403E, 0x8000000000000000ull},
        {"2^63 + 1.5: tie to even rounds up", Ext80(0x1p63) + Ext80(1.5), 0x403E, 0x8000000000000002ull},
        {"smallest denormal / 2: tie to zero", x::Div(Ext80::FromBits(0, 1), Ext80(2)), 0x0000, 0},
        {"3 * smallest denormal / 2: tie to even", x::Div(Ext80::FromBits(0, 3), Ext80(2)), 0x0000, 2},
        {"largest denormal + smallest denormal is the smallest normal",
         x::Add(Ext80::FromBits(0, 0x7FFFFFFFFFFFFFFFull), Ext80::FromBits(0, 1)), 0x0001, 0x8000000000000000ull},
        {"x - x is +0", Ext80(0.1) - Ext80(0.1), 0x0000, 0},
        {"-0 + -0 is -0", Ext80(-0.0) + Ext80(-0.0), 0x8000, 0},
        {"largest denormal * (1 + 2^-63) rounds up to the smallest normal",
         x::Mul(Ext80::FromBits(0, 0x7FFFFFFFFFFFFFFFull), Ext80::FromBits(0x3FFF, 0x8000000000000001ull)), 0x0001,
         0x8000000000000000ull},
        {"double max as extended", Ext80(1.7976931348623157e308), 0x43FE, 0xFFFFFFFFFFFFF800ull},
        {"double max + half its last place: to double, infinity",
         Ext80(x::ToDouble(Ext80::FromBits(0x43FE, 0xFFFFFFFFFFFFFC00ull))), 0x7FFF, 0x8000000000000000ull},
        {"long double literal", Ext80(0xd.94caf3dc098e5d6p-7L), 0x3FFB, 0xD94CAF3DC098E5D6ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.SignExponent(), c.se) << c.what;
        EXPECT_EQ(c.got.Significand(), c.sig) << std::hex << c.what << ": got 0x" << c.got.Significand();
    }
}

// The fault rule on the software type's results, on any platform.
TEST(Ext80, FaultsFromOperandsAndResults) {
    const Ext80 max = Ext80::FromBits(0x7FFE, ~0ull), inf = x::Infinity(false);
    // Quiet with payload 1, against a signalling NaN whose other payload bits are all set.
    // Choosing by larger significand after quieting would pick the signalling one, so the last
    // check of this test can tell the two rules apart.
    const Ext80 quiet = Ext80::FromBits(0x7FFF, 0xC000000000000001ull);
    const Ext80 signalling = Ext80::FromBits(0x7FFF, 0xBFFFFFFFFFFFFFFFull);
    struct Case {
        const char* what;
        fp::Op op;
        Ext80 a, b;
        fp::Fault want;
    };
    const Case cases[] = {
        {"max * 2 overflows", fp::Op::kMul, max, Ext80(2), fp::Fault::kOverflow},
        {"max + max overflows", fp::Op::kAdd, max, max, fp::Fault::kOverflow},
        {"1 / -0 divides by zero", fp::Op::kDiv, Ext80(1), Ext80(-0.0), fp::Fault::kZeroDivide},
        {"denormal / 0 divides by zero", fp::Op::kDiv, Ext80::FromBits(0, 1), Ext80(0), fp::Fault::kZeroDivide},
        {"0 / 0 is invalid", fp::Op::kDiv, Ext80(0), Ext80(0), fp::Fault::kInvalidOp},
        {"inf - inf is invalid", fp::Op::kSub, inf, inf, fp::Fault::kInvalidOp},
        {"inf * 0 is invalid", fp::Op::kMul, inf, Ext80(0), fp::Fault::kInvalidOp},
        {"inf / 0 carries the infinity", fp::Op::kDiv, inf, Ext80(0), fp::Fault::kNone},
        {"inf * 2 carries the infinity", fp::Op::kMul, inf, Ext80(2), fp::Fault::kNone},
        {"a signalling NaN operand carries on", fp::Op::kAdd, signalling, Ext80(1), fp::Fault::kNone},
        {"a quiet NaN operand carries on", fp::Op::kDiv, quiet, Ext80(0), fp::Fault::kNone},
        {"max + 1 stays finite", fp::Op::kAdd, max, Ext80(1), fp::Fault::kNone},
    };
    // Runs the software operation for a case, because the fault rule judges the result as well as
    // the operands: max * 2 is an overflow since finite operands gave infinity, while inf * 2 is
    // not.
    const auto apply = [](fp::Op op, Ext80 a, Ext80 b) {
        switch (op) {
            case fp::Op::kAdd:
                return x::Add(a, b);
            case fp::Op::kSub:
                return x::Sub(a, b);
            case fp::Op::kMul:
                return x::Mul(a, b);
            case fp::Op::kDiv:
                return x::Div(a, b);
        }
        return Ext80();
    };
    for (const Case& c : cases) {
        const Ext80 r = apply(c.op, c.a, c.b);
        EXPECT_EQ(fp::FaultOf(c.op, c.a, c.b, r), c.want)
            << c.what << ": result " << DescribeExt80(r) << ", fault " << FaultName(fp::FaultOf(c.op, c.a, c.b, r))
            << ", expected " << FaultName(c.want);
    }
    // Only a finite value that becomes infinite in double is an overflow; an infinity that was
    // there before the rounding passes without a fault.
    EXPECT_EQ(fp::FaultOfRounding(max, x::ToDouble(max)), fp::Fault::kOverflow) << "max to double";
    EXPECT_EQ(fp::FaultOfRounding(inf, x::ToDouble(inf)), fp::Fault::kNone) << "inf to double";
    // An invalid operation gives the default NaN: sign set, quiet bit set, payload empty.
    const Ext80 nan = x::Sub(inf, inf);
    EXPECT_EQ(nan.SignExponent(), 0xFFFF);
    EXPECT_EQ(nan.Significand(), 0xC000000000000000ull);
    // A quiet NaN wins over a signalling one with a larger payload.
    EXPECT_EQ(x::Add(signalling, quiet).Significand(), 0xC000000000000001ull);
}

// The product and the shifts on 64-bit words that WebAssembly uses (it has
// no 128-bit arithmetic): as the compiler's own 128-bit operations give them,
// on edge operands and on random ones.
TEST(Ext80, WordProductAndShiftsMatchTheWideOperations) {
    using u128 = x::u128;
    // A fixed seed, unlike the x87 comparisons, so each run checks the same operands.
    std::mt19937_64 random(0x5eed16);
    int failures = 0;
    const auto hex = [](u128 v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "0x%016llx:%016llx", static_cast<unsigned long long>(v >> 64),
                      static_cast<unsigned long long>(v));
        return std::string(buf);
    };
    // For a shift, a:b is the value and n the count.
    const auto check = [&](const char* what, std::uint64_t a, std::uint64_t b, int n, u128 got, u128 want) {
        // The product has no shift count and passes -1, which leaves the count out of the message.
        if (got != want && ++failures <= 10)
            ADD_FAILURE() << what << "(0x" << std::hex << a << ", 0x" << b << std::dec << (n >= 0 ? ", " : "")
                          << (n >= 0 ? std::to_string(n) : "") << "): " << hex(got) << ", expected " << hex(want);
    };
    // Values on either side of the 32-bit and 64-bit word boundaries, where carries between
    // partial products and bits crossing from one word to the other are most easily lost.
    const std::uint64_t edges[] = {0,
                                   1,
                                   2,
                                   0xFFFFFFFF,
                                   0x100000000,
                                   0x8000000000000000,
                                   0x8000000000000001,
                                   0xFFFFFFFF00000000,
                                   0xFFFFFFFFFFFFFFFF};
    // Uses a and b first as the two factors, then as the high and low words of the value to shift.
    const auto all = [&](std::uint64_t a, std::uint64_t b) {
        check("MulWideByWords", a, b, -1, x::MulWideByWords(a, b), static_cast<u128>(a) * b);
        const u128 v = x::Join(a, b);
        // Counts run through the whole range that a 128-bit shift defines. 0 and 64 matter most:
        // there a shift built from 64-bit words could itself shift a word by 64, which the
        // language leaves undefined.
        for (int n = 0; n < 128; ++n) {
            check("ShiftLeftByWords", a, b, n, x::ShiftLeftByWords(v, n), v << n);
            check("ShiftRightByWords", a, b, n, x::ShiftRightByWords(v, n), v >> n);
        }
    };
    for (std::uint64_t a : edges)
        for (std::uint64_t b : edges) all(a, b);
    for (int i = 0; i < 20000; ++i) all(random() >> (random() % 64), random() >> (random() % 64));
    EXPECT_EQ(failures, 0);
}

// The 128-by-64-bit division by 32-bit digits that WebAssembly uses (it has
// no wide division): quotient and remainder as the compiler's own division
// gives them, on edge divisors and dividends and on random ones.
TEST(Ext80, DivisionByDigitsMatchesTheWideDivision) {
    using u128 = x::u128;
    std::mt19937_64 random(0x5eed15);
    int failures = 0;
    // Needs hi < d, or the quotient would not fit in 64 bits. At the limit, hi = d - 1 with lo all
    // ones is d 2^64 - 1, whose quotient is 2^64 - 1 and remainder d - 1. Both loops that call
    // this keep to the limit.
    auto check = [&](std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
        std::uint64_t rem = 0;
        const std::uint64_t q = x::DivideByDigits(hi, lo, d, rem);
        const u128 n = (static_cast<u128>(hi) << 64) | lo;
        const auto wantQ = static_cast<std::uint64_t>(n / d), wantR = static_cast<std::uint64_t>(n % d);
        if ((q != wantQ || rem != wantR) && ++failures <= 10)
            ADD_FAILURE() << std::hex << "0x" << hi << ":" << lo << " / 0x" << d << ": quotient 0x" << q
                          << " remainder 0x" << rem << ", expected 0x" << wantQ << " remainder 0x" << wantR;
    };
    const std::uint64_t divisors[] = {1,
                                      2,
                                      3,
                                      0xFFFFFFFF,
                                      0x100000000,
                                      0x100000001,
                                      0x8000000000000000,
                                      0x8000000000000001,
                                      0xFFFFFFFF00000000,
                                      0xFFFFFFFFFFFFFFFF};
    // The high words run from 0 to d - 1, the largest allowed; for d = 1 all three are 0.
    for (std::uint64_t d : divisors)
        for (std::uint64_t hi : {std::uint64_t{0}, d / 2, d - 1})
            for (std::uint64_t lo :
                 {std::uint64_t{0}, std::uint64_t{1}, ~std::uint64_t{0}, std::uint64_t{0x8000000000000000}})
                check(hi, lo, d);
    for (int i = 0; i < 1000000; ++i) {
        std::uint64_t d = random() >> (random() % 64);
        // The shift can leave 0, which can neither divide nor serve as the modulus for the high
        // word.
        if (d == 0) d = 1;
        if (i % 2 == 0) d |= 0x8000000000000000;  // the significands' case: normalized
        // Taking the high word modulo d keeps it below the divisor, as check requires.
        check(random() % d, random(), d);
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace trelvana
