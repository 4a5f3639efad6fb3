// The 80-bit extended format in software: sign, 15-bit exponent and a 64-bit
// significand with an explicit integer bit, the arithmetic rounded to nearest
// with ties to even, exactly as the x87 unit computes with its 64-bit
// precision setting and every exception masked. It gives the calculator the
// x87 unit's digits on machines without one.
//
// Values are kept canonical: a normal number has the integer bit set, a
// denormal (and zero) has exponent field 0 and the integer bit clear. The
// operations report no conditions: faults are decided from operands and
// results (fp::FaultOf in fp.h), the same rule for this type and the x87 unit.
#pragma once

#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "trelvana/wide_platform.h"

namespace trelvana::fp {

class Ext80 {
public:
    static constexpr int kBias = 16383;
    static constexpr std::uint16_t kMaxExponent = 0x7FFF;
    static constexpr std::uint64_t kIntegerBit = 0x8000000000000000ull;
    static constexpr std::uint64_t kQuietBit = 0x4000000000000000ull;

    constexpr Ext80() noexcept = default;  // +0
    static constexpr Ext80 FromBits(std::uint16_t signExponent, std::uint64_t significand) noexcept {
        Ext80 r;
        r.se_ = signExponent;
        r.sig_ = significand;
        return r;
    }
    constexpr std::uint16_t SignExponent() const noexcept { return se_; }
    constexpr std::uint64_t Significand() const noexcept { return sig_; }
    constexpr int BiasedExponent() const noexcept { return se_ & 0x7FFF; }
    constexpr bool Negative() const noexcept { return (se_ & 0x8000) != 0; }

    // Exact. A signalling NaN becomes quiet, as loading it on the x87 unit does.
    constexpr Ext80(double d) noexcept { *this = FromDouble(d); }  // NOLINT: implicit on purpose
    template <std::integral I>
    constexpr Ext80(I v) noexcept {  // NOLINT: exact for every 64-bit integer
        if constexpr (std::is_signed_v<I>) {
            const bool negative = v < 0;
            const std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
            *this = FromMagnitude(negative, m);
        } else {
            *this = FromMagnitude(false, static_cast<std::uint64_t>(v));
        }
    }
    // The platform's long double: its bits where it is this format, otherwise
    // rounded to nearest (exact for every value written with 64 significant
    // bits, which is how the constants are written).
    constexpr Ext80(long double v) noexcept;  // NOLINT: constants are written as long double literals
    // Rounded to the nearest double.
    explicit constexpr operator double() const noexcept;

    static constexpr Ext80 FromDouble(double d) noexcept {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
        const std::uint16_t sign = (bits >> 63) ? 0x8000 : 0;
        const int e = static_cast<int>((bits >> 52) & 0x7FF);
        const std::uint64_t f = bits & 0xFFFFFFFFFFFFFull;
        if (e == 0x7FF) {
            if (f == 0) return FromBits(sign | kMaxExponent, kIntegerBit);
            return FromBits(sign | kMaxExponent, kIntegerBit | kQuietBit | (f << 11));
        }
        if (e == 0) {
            if (f == 0) return FromBits(sign, 0);
            const int shift = std::countl_zero(f);
            return FromBits(static_cast<std::uint16_t>(sign | (kBias - 1023 + 1 - (shift - 11))), f << shift);
        }
        return FromBits(static_cast<std::uint16_t>(sign | (e - 1023 + kBias)), kIntegerBit | (f << 11));
    }

private:
    static constexpr Ext80 FromMagnitude(bool negative, std::uint64_t m) noexcept {
        const std::uint16_t sign = negative ? 0x8000 : 0;
        if (m == 0) return FromBits(sign, 0);
        const int shift = std::countl_zero(m);
        return FromBits(static_cast<std::uint16_t>(sign | (kBias + 63 - shift)), m << shift);
    }

    std::uint64_t sig_ = 0;
    std::uint16_t se_ = 0;
};

namespace ext80 {

// The common cases (operands normal, result normal) inline; the rest out of line.
#define TRELVANA_EXT80_HOT [[gnu::always_inline]] inline
#define TRELVANA_EXT80_COLD [[gnu::noinline]]

constexpr bool IsNaN(Ext80 a) noexcept {
    return a.BiasedExponent() == Ext80::kMaxExponent && (a.Significand() << 1) != 0;
}
constexpr bool IsInf(Ext80 a) noexcept {
    return a.BiasedExponent() == Ext80::kMaxExponent && (a.Significand() << 1) == 0;
}
constexpr bool IsFinite(Ext80 a) noexcept { return a.BiasedExponent() != Ext80::kMaxExponent; }
constexpr bool IsZero(Ext80 a) noexcept { return a.BiasedExponent() == 0 && a.Significand() == 0; }
constexpr bool IsSignalling(Ext80 a) noexcept { return IsNaN(a) && (a.Significand() & Ext80::kQuietBit) == 0; }
constexpr Ext80 Negate(Ext80 a) noexcept { return Ext80::FromBits(a.SignExponent() ^ 0x8000, a.Significand()); }
constexpr Ext80 Abs(Ext80 a) noexcept { return Ext80::FromBits(a.SignExponent() & 0x7FFF, a.Significand()); }
constexpr Ext80 Infinity(bool negative) noexcept {
    return Ext80::FromBits(negative ? 0xFFFF : 0x7FFF, Ext80::kIntegerBit);
}
// The x87 unit's default NaN ("real indefinite").
constexpr Ext80 DefaultNaN() noexcept { return Ext80::FromBits(0xFFFF, 0xC000000000000000ull); }

constexpr int CountLeadingZeros(u128 v) noexcept {  // v != 0
    return High(v) ? std::countl_zero(High(v)) : 64 + std::countl_zero(Low(v));
}

// The 128-bit steps, from the platform (trelvana/wide_platform.h, with
// trelvana/wide_words.h): MulWide(a, b) the full product of two 64-bit words;
// ShiftLeft(v, n) and ShiftRight(v, n), 0 <= n < 128; Divide(hi, lo, d, rem)
// the quotient (hi:lo) / d and its remainder, for hi < d.

// Round to nearest, ties to even, the one tie rule: `rest` holds the bits
// below the last place of `kept`, top-aligned (2^63 is exactly half a unit).
// Without branches: which way a result rounds is a coin toss that a branch
// predictor loses half the time, at more cost than the step itself.
TRELVANA_EXT80_HOT constexpr unsigned RoundsUp(std::uint64_t kept, std::uint64_t rest) noexcept {
    return static_cast<unsigned>(rest > Ext80::kIntegerBit) |
           (static_cast<unsigned>(rest == Ext80::kIntegerBit) & static_cast<unsigned>(kept & 1));
}

// v >> n, with every bit shifted out folded into the lowest bit (sticky), so
// that a rounding of the result still sees them. n >= 0.
TRELVANA_EXT80_HOT constexpr u128 ShiftRightJam(u128 v, int n) noexcept {
    if (n == 0) return v;
    if (n >= 128) return v != 0 ? 1 : 0;
    return ShiftRight(v, n) | (ShiftLeft(v, 128 - n) != 0 ? 1 : 0);
}

// Rounds (sig + extra / 2^64) * 2^(exponent - bias - 63) to the format: a
// result below the normal range by a sticky shift into the denormals, beyond
// it to infinity. sig has its top bit set (or is zero with extra zero). Every
// operation and conversion that rounds ends here.
TRELVANA_EXT80_HOT constexpr Ext80 RoundPack(bool negative, std::int32_t exponent, std::uint64_t sig,
                                             std::uint64_t extra) noexcept {
    if (exponent <= 0) [[unlikely]] {
        const u128 v = ShiftRightJam(Join(sig, extra), 1 - exponent);  // into exponent 1's scale
        sig = High(v);
        extra = Low(v);
        exponent = 0;
    }
    const unsigned up = RoundsUp(sig, extra);
    sig += up;
    if (sig < up) [[unlikely]] {  // carried out of the significand
        sig = Ext80::kIntegerBit;
        ++exponent;
    } else if (exponent == 0 && (sig & Ext80::kIntegerBit)) {
        exponent = 1;  // a denormal rounded up into the smallest normal
    }
    if (exponent >= Ext80::kMaxExponent) [[unlikely]]
        return Infinity(negative);
    return Ext80::FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent), sig);
}

// The NaN result of an operation with at least one NaN operand, as the x87
// unit chooses it: a quiet NaN before a signalling one, else the larger
// significand; quiet either way.
constexpr Ext80 PropagateNaN(Ext80 a, Ext80 b) noexcept {
    const bool aNaN = IsNaN(a), bNaN = IsNaN(b);
    Ext80 r;
    if (aNaN && bNaN) {
        const bool aQuiet = !IsSignalling(a), bQuiet = !IsSignalling(b);
        if (aQuiet != bQuiet) {
            r = aQuiet ? a : b;
        } else {
            const std::uint64_t sa = a.Significand() | Ext80::kQuietBit, sb = b.Significand() | Ext80::kQuietBit;
            if (sa != sb) r = sa > sb ? a : b;
            else r = a.Negative() ? b : a;  // equal significands: the positive one
        }
    } else {
        r = aNaN ? a : b;
    }
    return Ext80::FromBits(r.SignExponent(), r.Significand() | Ext80::kQuietBit);
}

// Exponent and significand with the integer bit set, for a finite non-zero value.
struct Unpacked {
    std::int32_t exponent;
    std::uint64_t sig;
};
TRELVANA_EXT80_HOT constexpr Unpacked Normalize(Ext80 a) noexcept {
    if (a.BiasedExponent() != 0) [[likely]]
        return {a.BiasedExponent(), a.Significand()};
    const int shift = std::countl_zero(a.Significand());
    return {1 - shift, a.Significand() << shift};
}

// Both operands normal: the paths below need no special case.
TRELVANA_EXT80_HOT constexpr bool BothNormal(Ext80 a, Ext80 b) noexcept {
    return static_cast<unsigned>(a.BiasedExponent() - 1) < 0x7FFEu &&
           static_cast<unsigned>(b.BiasedExponent() - 1) < 0x7FFEu;
}

// Two finite non-zero summands, the larger magnitude first: the sum has its
// sign (but for exact cancellation), and the smaller is aligned to it.
// Exponents are effective: a denormal has exponent 1's scale.
struct Summands {
    bool sign;        // the larger's
    bool subtract;    // the signs differ: the magnitudes subtract
    std::int32_t ea;  // the larger: ea > eb, or ea == eb and sa >= sb
    std::uint64_t sa;
    std::int32_t eb;
    std::uint64_t sb;
};
// The one ordering rule of a sum, for every path. Equal magnitudes keep a
// first. Example: (+, 2^0) and (-, 2^1) give {-, subtract, 2^1, 2^0}.
TRELVANA_EXT80_HOT constexpr Summands OrderByMagnitude(bool signA, std::int32_t ea, std::uint64_t sa, bool signB,
                                                       std::int32_t eb, std::uint64_t sb) noexcept {
    bool sign = signA;
    if (eb > ea || (eb == ea && sb > sa)) {
        std::swap(ea, eb);
        std::swap(sa, sb);
        sign = signB;
    }
    return {sign, signA != signB, ea, sa, eb, sb};
}

// The sum of ordered summands, any finite non-zero ones, in 128 bits.
TRELVANA_EXT80_HOT constexpr Ext80 AddFinite(Summands s) noexcept {
    // Two bits of headroom above, 62 below the significand for the round and sticky bits.
    const u128 x = static_cast<u128>(s.sa) << 62;
    const u128 y = ShiftRightJam(static_cast<u128>(s.sb) << 62, s.ea - s.eb);
    const u128 r = s.subtract ? x - y : x + y;
    if (r == 0) return Ext80();  // exact cancellation gives +0 when rounding to nearest
    const int shift = CountLeadingZeros(r);
    const u128 n = ShiftLeft(r, shift);
    return RoundPack(s.sign, s.ea - shift + 2, High(n), Low(n));
}

// The sum of ordered summands that are both normal: the common cases on
// 64-bit words, the rest by AddFinite.
TRELVANA_EXT80_HOT constexpr Ext80 AddNormal(Summands s) noexcept {
    const std::int32_t d = s.ea - s.eb;
    if (d < 64) [[likely]] {
        // The smaller operand aligned on two words is exact: a sum carries at
        // most one place, a difference with d >= 2 lacks at most one, so the
        // common cases need no count of leading zeros and no 128-bit shift.
        const std::uint64_t bs = s.sb >> d, rest = s.sb << (63 - d) << 1;
        if (!s.subtract) {
            const std::uint64_t sum = s.sa + bs;
            if (sum < s.sa)  // carried: one place down, the bit shifted out kept as sticky
                return RoundPack(s.sign, s.ea + 1, (sum >> 1) | Ext80::kIntegerBit,
                                 (sum << 63) | (rest >> 1) | (rest & 1));
            return RoundPack(s.sign, s.ea, sum, rest);
        }
        if (d >= 2) {
            const std::uint64_t lo = 0 - rest, hi = s.sa - bs - static_cast<std::uint64_t>(rest != 0);
            const unsigned up = static_cast<unsigned>(hi >> 63) ^ 1;
            return RoundPack(s.sign, s.ea - static_cast<std::int32_t>(up), (hi << up) | (lo >> 63 & up), lo << up);
        }
    }
    return AddFinite(s);
}

TRELVANA_EXT80_COLD constexpr Ext80 AddSpecial(Ext80 a, Ext80 b, bool signB) noexcept {
    const bool signA = a.Negative();
    if (!IsFinite(a) || !IsFinite(b)) {
        if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
        if (IsInf(a) && IsInf(b)) return signA != signB ? DefaultNaN() : a;
        return IsInf(a) ? a : Infinity(signB);
    }
    if (IsZero(a) || IsZero(b)) {
        if (IsZero(a) && IsZero(b)) return Ext80::FromBits(signA && signB ? 0x8000 : 0, 0);
        if (IsZero(a))
            return Ext80::FromBits(static_cast<std::uint16_t>((b.SignExponent() & 0x7FFF) | (signB ? 0x8000 : 0)),
                                   b.Significand());
        return a;
    }
    return AddFinite(OrderByMagnitude(signA, a.BiasedExponent() ? a.BiasedExponent() : 1, a.Significand(), signB,
                                      b.BiasedExponent() ? b.BiasedExponent() : 1, b.Significand()));
}

TRELVANA_EXT80_HOT constexpr Ext80 AddSigned(Ext80 a, Ext80 b, bool signB) noexcept {
    if (BothNormal(a, b)) [[likely]]
        return AddNormal(OrderByMagnitude(a.Negative(), a.BiasedExponent(), a.Significand(), signB, b.BiasedExponent(),
                                          b.Significand()));
    return AddSpecial(a, b, signB);
}

TRELVANA_EXT80_HOT constexpr Ext80 Add(Ext80 a, Ext80 b) noexcept { return AddSigned(a, b, b.Negative()); }
TRELVANA_EXT80_HOT constexpr Ext80 Sub(Ext80 a, Ext80 b) noexcept { return AddSigned(a, b, !b.Negative()); }

// The product of two finite non-zero values.
TRELVANA_EXT80_HOT constexpr Ext80 MulFinite(bool negative, Unpacked x, Unpacked y) noexcept {
    const u128 p = MulWide(x.sig, y.sig);
    // A product in [1, 2) moves one place up: on the two words, as a 128-bit
    // shift by a variable count costs several dependent steps.
    const unsigned below = static_cast<unsigned>(High(p) >> 63) ^ 1;
    const std::uint64_t sig = (High(p) << below) | (Low(p) >> 63 & below);
    return RoundPack(negative, x.exponent + y.exponent - Ext80::kBias + 1 - static_cast<std::int32_t>(below), sig,
                     Low(p) << below);
}

TRELVANA_EXT80_COLD constexpr Ext80 MulSpecial(Ext80 a, Ext80 b) noexcept {
    const bool sign = a.Negative() != b.Negative();
    if (!IsFinite(a) || !IsFinite(b)) {
        if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
        if (IsZero(a) || IsZero(b)) return DefaultNaN();
        return Infinity(sign);
    }
    if (IsZero(a) || IsZero(b)) return Ext80::FromBits(sign ? 0x8000 : 0, 0);
    return MulFinite(sign, Normalize(a), Normalize(b));
}

TRELVANA_EXT80_HOT constexpr Ext80 Mul(Ext80 a, Ext80 b) noexcept {
    if (BothNormal(a, b)) [[likely]]
        return MulFinite(a.Negative() != b.Negative(), {a.BiasedExponent(), a.Significand()},
                         {b.BiasedExponent(), b.Significand()});
    return MulSpecial(a, b);
}

// The quotient of two finite non-zero values: 64 quotient bits, and the
// remainder against half the divisor as the round and sticky bits.
TRELVANA_EXT80_HOT constexpr Ext80 DivFinite(bool negative, Unpacked x, Unpacked y) noexcept {
    const unsigned shifted = x.sig >= y.sig;
    std::uint64_t rem;
    const std::uint64_t q = Divide(x.sig >> shifted, shifted ? x.sig << 63 : 0, y.sig, rem);
    // The remainder against half the divisor: above, at or below the halfway
    // point, with a sticky bit for any rest.
    const u128 twice = static_cast<u128>(rem) << 1;
    const std::uint64_t extra = twice > y.sig    ? 0xC000000000000000ull
                                : twice == y.sig ? Ext80::kIntegerBit
                                                 : static_cast<std::uint64_t>(rem != 0);
    return RoundPack(negative, x.exponent - y.exponent + Ext80::kBias - 1 + static_cast<std::int32_t>(shifted), q,
                     extra);
}

TRELVANA_EXT80_COLD constexpr Ext80 DivSpecial(Ext80 a, Ext80 b) noexcept {
    const bool sign = a.Negative() != b.Negative();
    if (!IsFinite(a) || !IsFinite(b)) {
        if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
        if (IsInf(a) && IsInf(b)) return DefaultNaN();
        return IsInf(a) ? Infinity(sign) : Ext80::FromBits(sign ? 0x8000 : 0, 0);
    }
    if (IsZero(b)) return IsZero(a) ? DefaultNaN() : Infinity(sign);
    if (IsZero(a)) return Ext80::FromBits(sign ? 0x8000 : 0, 0);
    return DivFinite(sign, Normalize(a), Normalize(b));
}

TRELVANA_EXT80_HOT constexpr Ext80 Div(Ext80 a, Ext80 b) noexcept {
    if (BothNormal(a, b)) [[likely]]
        return DivFinite(a.Negative() != b.Negative(), {a.BiasedExponent(), a.Significand()},
                         {b.BiasedExponent(), b.Significand()});
    return DivSpecial(a, b);
}

// -1 less, 0 equal, 1 greater, 2 unordered (a NaN). +0 and -0 are equal.
constexpr int Compare(Ext80 a, Ext80 b) noexcept {
    if (IsNaN(a) || IsNaN(b)) return 2;
    if (IsZero(a) && IsZero(b)) return 0;
    if (a.Negative() != b.Negative()) return a.Negative() ? -1 : 1;
    int m = 0;
    if (a.BiasedExponent() != b.BiasedExponent()) m = a.BiasedExponent() < b.BiasedExponent() ? -1 : 1;
    else if (a.Significand() != b.Significand()) m = a.Significand() < b.Significand() ? -1 : 1;
    return a.Negative() ? -m : m;
}

// Rounded to the nearest double, ties to even; gradual underflow; infinity
// beyond the double range. A NaN keeps the top of its payload.
TRELVANA_EXT80_COLD constexpr double ToDoubleSlow(Ext80 a) noexcept {
    const std::uint64_t sign = a.Negative() ? 0x8000000000000000ull : 0;
    if (IsNaN(a)) {
        return std::bit_cast<double>(sign | 0x7FF8000000000000ull | ((a.Significand() >> 11) & 0xFFFFFFFFFFFFFull));
    }
    if (IsInf(a)) return std::bit_cast<double>(sign | 0x7FF0000000000000ull);
    if (IsZero(a)) return std::bit_cast<double>(sign);
    const Unpacked x = Normalize(a);
    std::int32_t e = x.exponent - Ext80::kBias + 1023;  // the double's biased exponent
    std::uint64_t sig = x.sig;
    std::uint64_t extra;  // bits below the double's last place, at the top of a word
    if (e >= 1) {
        extra = sig << 53;
        sig >>= 11;
    } else {
        const u128 v = ShiftRightJam(Join(sig, 0), 11 + 1 - e);  // the denormal double's scale
        sig = High(v);
        extra = Low(v);
        e = 0;
    }
    sig += RoundsUp(sig, extra);
    // sig holds the hidden bit at bit 52: a carry out of it moves to the next exponent.
    if (e == 0) return std::bit_cast<double>(sign | sig);  // a carry makes the smallest normal itself
    if (sig >> 53) {
        sig >>= 1;
        ++e;
    }
    if (e >= 0x7FF) return std::bit_cast<double>(sign | 0x7FF0000000000000ull);
    return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(e) << 52) | (sig & 0xFFFFFFFFFFFFFull));
}

TRELVANA_EXT80_HOT constexpr double ToDouble(Ext80 a) noexcept {
    // Within the double's normal range: drop 11 bits, ties to even.
    const std::int32_t e = a.BiasedExponent() - Ext80::kBias + 1023;
    if (static_cast<unsigned>(e - 1) < 0x7FDu && (a.Significand() & Ext80::kIntegerBit)) [[likely]] {
        std::uint64_t sig = a.Significand() >> 11;
        sig += RoundsUp(sig, a.Significand() << 53);
        // A carry out of the significand moves into the exponent by itself.
        const std::uint64_t bits = (static_cast<std::uint64_t>(e) << 52) + (sig - (1ull << 52));
        return std::bit_cast<double>(bits | (a.Negative() ? 0x8000000000000000ull : 0));
    }
    return ToDoubleSlow(a);
}

// The nearest integer, ties to even, of a finite value of magnitude below 2^63.
constexpr std::int64_t ToInt64(Ext80 a) noexcept {
    if (IsZero(a) || a.BiasedExponent() < Ext80::kBias - 1) return 0;  // below 1/2
    const int shift = Ext80::kBias + 63 - a.BiasedExponent();          // 1 .. 64
    std::uint64_t m;
    if (shift >= 64) {
        const std::uint64_t s = a.Significand();  // [1/2, 1)
        m = RoundsUp(0, s);
    } else {
        const std::uint64_t rest = a.Significand() << (64 - shift);
        m = a.Significand() >> shift;
        m += RoundsUp(m, rest);
    }
    return a.Negative() ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m);
}

// From an IEEE binary128 value given as its two halves, rounded to nearest.
constexpr Ext80 FromBinary128(std::uint64_t high, std::uint64_t low) noexcept {
    const bool negative = (high >> 63) != 0;
    const std::int32_t e = static_cast<std::int32_t>((high >> 48) & 0x7FFF);
    const std::uint64_t fh = high & 0xFFFFFFFFFFFFull;
    if (e == 0x7FFF) {
        if ((fh | low) == 0) return Infinity(negative);
        return Ext80::FromBits(negative ? 0xFFFF : 0x7FFF,
                               Ext80::kIntegerBit | Ext80::kQuietBit | (fh << 15) | (low >> 49));
    }
    // 113-bit significand (with the hidden bit) in a 128-bit word, top-aligned.
    u128 m = (static_cast<u128>(fh) << 64) | low;
    std::int32_t exponent = e;
    if (e == 0) {
        if (m == 0) return Ext80::FromBits(negative ? 0x8000 : 0, 0);
        exponent = 1;
    } else {
        m |= static_cast<u128>(1) << 112;
    }
    const int hiZeros = CountLeadingZeros(m);
    m <<= hiZeros;
    // The same bias as the 80-bit format: only the position of the integer bit moves.
    return RoundPack(negative, exponent - (hiZeros - 15), High(m), Low(m));
}

// Exact binary128 halves {high, low} of a value.
struct Binary128 {
    std::uint64_t high, low;
};
constexpr Binary128 ToBinary128(Ext80 a) noexcept {
    const std::uint64_t sign = a.Negative() ? 0x8000000000000000ull : 0;
    if (!IsFinite(a)) {
        const std::uint64_t f = a.Significand() << 1;
        return {sign | 0x7FFF000000000000ull | (f >> 16), f << 48};
    }
    if (IsZero(a)) return {sign, 0};
    const Unpacked x = Normalize(a);
    if (x.exponent >= 1) {
        const std::uint64_t f = x.sig << 1;
        return {sign | (static_cast<std::uint64_t>(x.exponent) << 48) | (f >> 16), f << 48};
    }
    // Below the normal range: binary128 has the same exponent range and more
    // bits, so the value stays exact as a binary128 denormal.
    const u128 m = static_cast<u128>(a.Significand()) << 49;  // exponent field 0 shares exponent 1's scale
    return {sign | static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m)};
}

// The platform's long double: the same bits where it is this format, exact
// where it is binary128, rounded to double elsewhere.
inline long double ToLongDouble(Ext80 a) noexcept {
    long double r = 0;
    if constexpr (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384) {
        const std::uint64_t s = a.Significand();
        const std::uint16_t se = a.SignExponent();
        std::memcpy(&r, &s, 8);
        std::memcpy(reinterpret_cast<char*>(&r) + 8, &se, 2);
    } else if constexpr (LDBL_MANT_DIG == 113) {
        const Binary128 b = ToBinary128(a);
        const std::uint64_t half[2] = {b.low, b.high};  // little-endian
        std::memcpy(&r, half, 16);
    } else {
        r = ToDouble(a);
    }
    return r;
}

// ln x and e^t correctly rounded to the 64-bit significand, ties to even
// (core/src/ext80_math.cpp): every build's logarithm and exponential, the x87
// unit's included, so that no C library's last bit decides a printed digit.
// Special values as the x87 unit's masked responses: ln(+-0) = -inf,
// ln(x < 0) = the default NaN, ln(+inf) = +inf; e^-inf = +0, e^+inf = +inf,
// e^t beyond the range +inf or +0; a NaN comes back quiet. No flags, no
// reports: the math library (mathlib.h) decides those from the arguments.
//   Log(1) == 0                 Exp(0) == 1
//   Exp(2^-64) == 1 + 2^-63     Log(1 + 2^-63) == 2^-63 - 2^-127
Ext80 Log(Ext80 x) noexcept;
Ext80 Exp(Ext80 t) noexcept;

}  // namespace ext80

constexpr Ext80::Ext80(long double v) noexcept {
    if constexpr (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384) {
        if (!std::is_constant_evaluated()) {
            std::uint64_t s;
            std::uint16_t se;
            std::memcpy(&s, &v, 8);
            std::memcpy(&se, reinterpret_cast<const char*>(&v) + 8, 2);
            *this = FromBits(se, s);
            return;
        }
    } else if constexpr (LDBL_MANT_DIG == 113) {
        if (!std::is_constant_evaluated()) {
            std::uint64_t half[2];
            std::memcpy(half, &v, 16);
            *this = ext80::FromBinary128(half[1], half[0]);  // little-endian
            return;
        }
    }
    static_assert(LDBL_MANT_DIG >= 64, "extended constants are written as long double literals with 64 bits");
    // At compile time, from the value: find the scale that makes it a 64-bit
    // integer. Exact for every value with at most 64 significant bits.
    bool negative = v < 0 || (v == 0 && 1 / v < 0);
    long double m = negative ? -v : v;
    if (v != v) {
        *this = FromBits(0x7FFF, kIntegerBit | kQuietBit);
        return;
    }
    if (m == 0) {
        *this = FromBits(negative ? 0x8000 : 0, 0);
        return;
    }
    if (m > LDBL_MAX) {
        *this = ext80::Infinity(negative);
        return;
    }
    int e = 63;  // m * 2^(63 - e) in [2^63, 2^64)
    while (m >= 0x1p64L) {
        m *= 0x1p-32L;
        e += 32;
    }
    while (m < 0x1p31L) {
        m *= 0x1p32L;
        e -= 32;
    }
    while (m >= 0x1p64L) {
        m *= 0.5L;
        ++e;
    }
    while (m < 0x1p63L) {
        m *= 2;
        --e;
    }
    *this = ext80::RoundPack(negative, e + kBias, static_cast<std::uint64_t>(m), 0);
}

constexpr Ext80::operator double() const noexcept { return ext80::ToDouble(*this); }

// Arithmetic as the formulas read. Faults are decided from operands and
// results by the one rule in fp.h (fp::FaultOf), on this type as on the x87 unit.
TRELVANA_EXT80_HOT constexpr Ext80 operator+(Ext80 a, Ext80 b) noexcept { return ext80::Add(a, b); }
TRELVANA_EXT80_HOT constexpr Ext80 operator-(Ext80 a, Ext80 b) noexcept { return ext80::Sub(a, b); }
TRELVANA_EXT80_HOT constexpr Ext80 operator*(Ext80 a, Ext80 b) noexcept { return ext80::Mul(a, b); }
TRELVANA_EXT80_HOT constexpr Ext80 operator/(Ext80 a, Ext80 b) noexcept { return ext80::Div(a, b); }
inline constexpr Ext80 operator-(Ext80 a) noexcept { return ext80::Negate(a); }
inline constexpr Ext80& operator+=(Ext80& a, Ext80 b) noexcept { return a = a + b; }
inline constexpr Ext80& operator-=(Ext80& a, Ext80 b) noexcept { return a = a - b; }
inline constexpr Ext80& operator*=(Ext80& a, Ext80 b) noexcept { return a = a * b; }
inline constexpr Ext80& operator/=(Ext80& a, Ext80 b) noexcept { return a = a / b; }
inline constexpr bool operator==(Ext80 a, Ext80 b) noexcept { return ext80::Compare(a, b) == 0; }
inline constexpr bool operator!=(Ext80 a, Ext80 b) noexcept { return ext80::Compare(a, b) != 0; }
inline constexpr bool operator<(Ext80 a, Ext80 b) noexcept { return ext80::Compare(a, b) == -1; }
inline constexpr bool operator>(Ext80 a, Ext80 b) noexcept { return ext80::Compare(a, b) == 1; }
inline constexpr bool operator<=(Ext80 a, Ext80 b) noexcept {
    const int c = ext80::Compare(a, b);
    return c == -1 || c == 0;
}
inline constexpr bool operator>=(Ext80 a, Ext80 b) noexcept {
    const int c = ext80::Compare(a, b);
    return c == 1 || c == 0;
}

}  // namespace trelvana::fp

#undef TRELVANA_EXT80_HOT
#undef TRELVANA_EXT80_COLD
