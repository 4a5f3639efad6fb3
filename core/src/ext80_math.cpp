// Logarithm and exponential of the software extended type, correctly rounded
// to its 64-bit significand: both are evaluated with a 128-bit significand
// (error below 2^-115 of the result) and rounded once. A result within that
// error of a halfway point could still round the wrong way; no argument
// in the checked ranges has shown one. Every build takes these, the x87
// unit's too (ext80.h).
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "trelvana/fp.h"

namespace trelvana::fp {
namespace {

using ext80::u128;

// A working value: m * 2^(e - 127), m with its top bit set (or zero).
struct F {
    bool negative;
    std::int32_t e;
    std::uint64_t hi, lo;
    constexpr u128 M() const { return (static_cast<u128>(hi) << 64) | lo; }
};

constexpr F Make(bool negative, std::int32_t e, u128 m) {
    if (m == 0) return {false, 0, 0, 0};
    const std::uint64_t h = static_cast<std::uint64_t>(m >> 64);
    const int shift = h ? std::countl_zero(h) : 64 + std::countl_zero(static_cast<std::uint64_t>(m));
    m = ext80::ShiftLeft(m, shift);
    return {negative, e - shift, static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m)};
}

// Products truncated to 128 bits: at most three units of the last place low.
inline F Mul(const F& a, const F& b) {
    if ((a.hi | b.hi) == 0 || a.hi == 0 || b.hi == 0) return {false, 0, 0, 0};
    const u128 hh = ext80::MulWide(a.hi, b.hi);
    const u128 hl = ext80::MulWide(a.hi, b.lo);
    const u128 lh = ext80::MulWide(a.lo, b.hi);
    u128 m = hh + (hl >> 64) + (lh >> 64);
    std::int32_t e = a.e + b.e + 1;
    if (!(m >> 127)) {
        m <<= 1;
        --e;
    }
    return {a.negative != b.negative, e, static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m)};
}

inline F Add(const F& a, const F& b) {
    if (b.hi == 0) return a;
    if (a.hi == 0) return b;
    const bool aFirst = a.e > b.e || (a.e == b.e && a.M() >= b.M());
    const F& x = aFirst ? a : b;
    const F& y = aFirst ? b : a;
    const int d = x.e - y.e;
    if (d >= 128) return x;
    // One bit of headroom for the carry.
    const u128 xm = x.M() >> 1;
    const u128 ym = ext80::ShiftRight(y.M() >> 1, d);
    const u128 m = x.negative == y.negative ? xm + ym : xm - ym;
    return Make(x.negative, x.e + 1, m);
}

inline F Negated(F a) {
    a.negative = !a.negative;
    return a;
}

// The polynomials' tails in unsigned fixed point, no normalization. With
// w = |x| both tails keep one sign throughout, so each Horner step is
// p = c_k + w p or p = c_k - w p with p staying positive:
//   ln(1 + z) = z - z^2 P, P = 1/2 - z (1/3 - z (1/4 - ...)): with z = -w
//     every term adds;
//   e^s - 1 = s + s^2 P, P = 1/2! + s (1/3! + s (1/4! + ...)): with s = -w
//     the terms alternate.
struct Tail {
    std::array<std::uint64_t, 24> coarse{};  // 1 / d_k at 2^64, for the small terms
    std::array<u128, 24> fine{};             // 1 / d_k at 2^126
};

constexpr Tail MakeTail(bool factorial, int last) {
    Tail t;
    u128 d = 1;
    for (int k = 2; k <= last; ++k) {
        d = factorial ? d * static_cast<unsigned>(k) : static_cast<unsigned>(k);
        t.fine[k] = ((static_cast<u128>(1) << 126) + d / 2) / d;
        t.coarse[k] = static_cast<std::uint64_t>((static_cast<u128>(1) << 64) / d);
    }
    return t;
}

// The logarithm's z is below 2^-14.9 (two reductions): its tail ends at the
// 9th term, z^10 / 10 being below 2^-137 |z|.
constexpr int kLogLast = 9, kExpLast = 13, kLastCoarse = 10;
constexpr Tail kLogTail = MakeTail(false, kLogLast);
constexpr Tail kExpTail = MakeTail(true, kExpLast);

// a b / 2^126, truncated, for a < 2^127 and b < 2^120.
inline u128 MulFixed(u128 a, u128 b) {
    const std::uint64_t a1 = ext80::High(a), a0 = ext80::Low(a), b1 = ext80::High(b), b0 = ext80::Low(b);
    const u128 middle = ext80::MulWide(a1, b0) + ext80::MulWide(a0, b1) + (ext80::MulWide(a0, b0) >> 64);
    return (ext80::MulWide(a1, b1) << 2) + (middle >> 62);
}

// a b / 2^64, truncated, for a < 2^127 and b a fraction at 2^64.
inline u128 MulFixed64(u128 a, std::uint64_t b) {
    return ext80::MulWide(ext80::High(a), b) + (ext80::MulWide(ext80::Low(a), b) >> 64);
}

// The exponential's P = c_2 +- w c_3 + w^2 c_4 +- ... c_last at 2^126;
// `subtract` chooses the sign of the odd powers of w. w < 2^-6, given at
// 2^126. The terms from the 10th on reach P multiplied by w^8 or less (below
// 2^-56): 64 bits are enough for them, one chain; the first eight as two
// chains in w^2, the even and the odd terms, side by side: half the dependent
// products of one chain through all of them.
inline u128 Horner(const Tail& tail, int last, u128 w, bool subtract) {
    const std::uint64_t w64 = static_cast<std::uint64_t>(w >> 62);
    std::uint64_t coarse = tail.coarse[last];
    for (int k = last - 1; k >= kLastCoarse; --k) {
        const std::uint64_t product = ext80::High(ext80::MulWide(coarse, w64));
        coarse = subtract ? tail.coarse[k] - product : tail.coarse[k] + product;
    }
    static_assert(kLastCoarse == 10, "the two chains below hold the terms 2 to 9");
    const u128 v = MulFixed(w, w);
    u128 even = tail.fine[8], odd = tail.fine[9];
    for (int k = 6; k >= 2; k -= 2) {
        even = tail.fine[k] + MulFixed(even, v);
        odd = tail.fine[k + 1] + MulFixed(odd, v);
    }
    const u128 v2 = MulFixed(v, v);
    even += MulFixed(static_cast<u128>(coarse) << 62, MulFixed(v2, v2));  // w^8 times the terms from the 10th
    const u128 wOdd = MulFixed(odd, w);
    return subtract ? even - wOdd : even + wOdd;
}

// The logarithm's P = 1/2 -+ w/3 + ... + w^7/9 at 2^126, for w < 2^-14.9 at
// 2^126. An error e in P moves ln(1 + z) by z^2 e, so e below 2^-105 keeps
// the result within 2^-119 of itself: each step carries what its power of w
// needs. The terms from the 5th on reach P times w^3 (below 2^-44) and are
// summed in 64 bits; the 4th's step takes the 64-bit sum, the last two full
// products.
inline u128 LogTail(u128 w, bool subtract) {
    const std::uint64_t w64 = static_cast<std::uint64_t>(w >> 62);
    std::uint64_t q = kLogTail.coarse[kLogLast];
    for (int k = kLogLast - 1; k >= 5; --k) {
        const std::uint64_t product = ext80::High(ext80::MulWide(q, w64));
        q = subtract ? kLogTail.coarse[k] - product : kLogTail.coarse[k] + product;
    }
    u128 p = MulFixed64(w, q);
    p = subtract ? kLogTail.fine[4] - p : kLogTail.fine[4] + p;
    for (int k = 3; k >= 2; --k) {
        const u128 product = MulFixed(p, w);
        p = subtract ? kLogTail.fine[k] - product : kLogTail.fine[k] + product;
    }
    return p;
}

// A working value from a fixed-point one at 2^126.
inline F FromFixed(bool negative, u128 v) { return Make(negative, 1, v); }

// |a| at 2^126, truncated, for |a| < 2^-6.
inline u128 MagnitudeFixed(const F& a) {
    if (a.hi == 0) return 0;
    const int shift = 1 - a.e;  // a = M 2^(e - 127)
    return shift >= 128 ? 0 : ext80::ShiftRight(a.M(), shift);
}

#include "ext80_math_tables.inc"

constexpr F kOne = {false, 0, 0x8000000000000000ull, 0};

// A value below 1/2 in signed fixed point at 2^126 (two's complement),
// rounded to nearest.
constexpr u128 ToFixed(const F& a) {
    if (a.hi == 0) return 0;
    const int shift = 1 - a.e;  // >= 2 below 1/2
    const u128 v = ((a.M() >> (shift - 1)) + 1) >> 1;
    return a.negative ? 0 - v : v;
}

template <std::size_t n>
constexpr std::array<u128, n> ToFixed(const F (&table)[n]) {
    std::array<u128, n> fixed{};
    for (std::size_t i = 0; i < n; ++i) fixed[i] = ToFixed(table[i]);
    return fixed;
}

constexpr auto kLogOfInverseFixed = ToFixed(kLogOfInverse);
constexpr auto kLogOfSecondInverseFixed = ToFixed(kLogOfSecondInverse);

inline F FromExt(Ext80 x) {
    const ext80::Unpacked u = ext80::Normalize(x);
    return {x.Negative(), u.exponent - Ext80::kBias, u.sig, 0};
}

inline Ext80 Round(const F& a) {
    if (a.hi == 0) return Ext80();
    return ext80::RoundPack(a.negative, a.e + Ext80::kBias, a.hi, a.lo);
}

inline F FromInt(std::int64_t n) {
    const bool negative = n < 0;
    const std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return Make(negative, 127, m);
}

// 1 + u rounded once, |u| < 2^-7, from the exact sum in 256 bits: when e^t
// lies near 1 the bits of u far below the 128th decide the rounding.
inline Ext80 RoundOnePlus(const F& u) {
    u128 hi = static_cast<u128>(1) << 126, lo = 0;  // 1 in units of 2^-254
    if (u.hi != 0) {
        u128 uh = 0, ul = 0;
        const int s = u.e + 127;  // u = m 2^(s - 254)
        const u128 m = u.M();
        if (s >= 0) {
            uh = s ? m >> (128 - s) : 0;
            ul = m << s;
        } else {
            ul = -s >= 128 ? 1 : (m >> -s) | ((m & ((static_cast<u128>(1) << -s) - 1)) != 0 ? 1 : 0);
        }
        if (u.negative) {
            hi -= uh + (lo < ul ? 1 : 0);
            lo -= ul;
        } else {
            lo += ul;
            hi += uh + (lo < ul ? 1 : 0);
        }
    }
    const std::uint64_t top = static_cast<std::uint64_t>(hi >> 64);
    const int k = top ? std::countl_zero(top) : 64 + std::countl_zero(static_cast<std::uint64_t>(hi));
    hi = (hi << k) | (k ? lo >> (128 - k) : 0);
    lo <<= k;
    const std::uint64_t sticky = lo != 0 ? 1 : 0;
    return ext80::RoundPack(false, Ext80::kBias + 1 - k, static_cast<std::uint64_t>(hi >> 64),
                            static_cast<std::uint64_t>(hi) | sticky);
}

}  // namespace

// ln x = E ln 2 - ln r - ln s + ln(1 + z), where x = m 2^E with m in
// [0.75, 1.5), r from a table of 16-bit reciprocals so that m r - 1 is exact
// and below 2^-7, and s a 25-bit reciprocal of 1 + that value's first 14
// bits, so that z = m r s - 1 is exact too and below 2^-14.9. ln m - ln(1 + z)
// comes from the tables. Within 2^-7 of 1 the first table gives r = 1 and E
// is 0: there the sum is taken in floating point, elsewhere in fixed point.
Ext80 ext80::Log(Ext80 x) noexcept {
    if (ext80::IsNaN(x)) return Ext80::FromBits(x.SignExponent(), x.Significand() | Ext80::kQuietBit);
    if (ext80::IsZero(x)) return ext80::Infinity(true);
    if (x.Negative()) return ext80::DefaultNaN();
    if (ext80::IsInf(x)) return x;
    const ext80::Unpacked u = ext80::Normalize(x);
    std::int32_t E = u.exponent - Ext80::kBias;
    const unsigned j = static_cast<unsigned>(u.sig >> 56) - 128;  // 0 ... 127
    // m r in units of 2^-78 (m in [1, 1.5)) or 2^-79 (m in [0.75, 1)).
    const u128 first = ext80::MulWide(u.sig, kLogReciprocal[j]);
    int unitExponent = -78;
    if (j >= 64) {
        ++E;
        unitExponent = -79;
    }
    // k: m r - 1 at 2^14, rounded half away from zero.
    const u128 one = static_cast<u128>(1) << (-unitExponent);
    const bool below = first < one;
    const int toK = -unitExponent - kLogSecondIndexBits;
    const u128 halfK = static_cast<u128>(1) << (toK - 1);
    const int k = static_cast<int>(ext80::ShiftRight((below ? one - first : first - one) + halfK, toK));
    const unsigned i = static_cast<unsigned>((below ? -k : k) - kLogSecondFirst);
    // m r s in units of 2^(unitExponent - 24): below 2^106.
    static_assert(kLogSecondBits <= 47, "m r < 2^80 times s < 2^(bits + 1) must stay below 2^128");
    const std::uint32_t s = kLogSecondReciprocal[i];
    const u128 product = ext80::MulWide(ext80::Low(first), s) + (static_cast<u128>(ext80::High(first) * s) << 64);
    unitExponent -= kLogSecondBits;
    const u128 scaledOne = static_cast<u128>(1) << (-unitExponent);
    const bool negative = product < scaledOne;
    const u128 magnitude = negative ? scaledOne - product : product - scaledOne;  // below 2^89

    // ln(1 + z) = z - z^2 P(z), the tail in fixed point.
    const u128 w = magnitude << (126 + unitExponent);  // |z| at 2^126
    const u128 P = LogTail(w, !negative);
    if (E == 0 && (j == 0 || j == 127)) {
        // x within 2^-7 of 1, ln x = ln(1 + z) - ln s and as small as x - 1:
        // z kept exact, the sum in floating point, so that the result keeps
        // its relative precision however close x is to 1.
        const F z = Make(negative, unitExponent + 127, magnitude);
        return Round(Add(Add(z, Mul(Mul(z, z), FromFixed(true, P))), kLogOfSecondInverse[i]));
    }
    // Elsewhere |ln m| >= 2^-8, and ln x = ln m + E ln 2 is not smaller: ln m
    // in fixed point is enough, its error at most 3 units of 2^-126 (the
    // tables' roundings, z^2 and z^2 P truncated), below 2^-116 of it.
    const u128 lnOnePlusZ = (negative ? 0 - w : w) - MulFixed(P, MulFixed(w, w));
    const u128 lnM = kLogOfInverseFixed[j] + kLogOfSecondInverseFixed[i] + lnOnePlusZ;
    const bool below1 = lnM >> 127;
    F r = FromFixed(below1, below1 ? 0 - lnM : lnM);
    if (E != 0) r = Add(r, Mul(FromInt(E), kLn2));
    return Round(r);
}

// e^t = 2^(N div 64) 2^((N mod 64)/64) e^s, N the nearest integer to
// 64 t / ln 2, s = t - N ln 2 / 64 with |s| <= ln 2 / 128.
Ext80 ext80::Exp(Ext80 t) noexcept {
    if (ext80::IsNaN(t)) return Ext80::FromBits(t.SignExponent(), t.Significand() | Ext80::kQuietBit);
    if (ext80::IsInf(t)) return t.Negative() ? Ext80() : t;
    if (ext80::IsZero(t)) return Ext80::FromBits(0x3FFF, 0x8000000000000000ull);  // exactly 1; no significand to normalise
    const double td = ext80::ToDouble(t);
    if (td > 11357.3) return ext80::Infinity(false);
    if (td < -11420.0) return Ext80();
    const std::int64_t N = std::llrint(td * (64 / 0.6931471805599453));
    const F s = Add(FromExt(t), Negated(Mul(FromInt(N), kLn2Over64)));

    // e^s - 1 = s + s^2 P(s): the tail in fixed point.
    const u128 P = Horner(kExpTail, kExpLast, MagnitudeFixed(s), s.negative);
    const F u = Add(s, Mul(Mul(s, s), FromFixed(false, P)));
    if (N == 0) return RoundOnePlus(u);
    F r = Mul(Add(kOne, u), kExp2Table[N & 63]);
    r.e += static_cast<std::int32_t>(N >> 6);  // arithmetic shift: floor division
    return Round(r);
}

}  // namespace trelvana::fp
