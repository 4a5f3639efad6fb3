// Logarithm and exponential of the software extended type, correctly rounded
// to its 64-bit significand: both are evaluated with a 128-bit significand
// (error below 2^-115 of the result) and rounded once. A result within that
// error of a halfway point could still round the wrong way; no argument
// in the checked ranges has shown one.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "trelvana/fp.h"

#if TRELVANA_SOFT_EXTENDED && !TRELVANA_SOFT_PLATFORM_LOGEXP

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
    m <<= shift;
    return {negative, e - shift, static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m)};
}

// Products truncated to 128 bits: at most three units of the last place low.
inline F Mul(const F& a, const F& b) {
    if ((a.hi | b.hi) == 0 || a.hi == 0 || b.hi == 0) return {false, 0, 0, 0};
    const u128 hh = static_cast<u128>(a.hi) * b.hi;
    const u128 hl = static_cast<u128>(a.hi) * b.lo;
    const u128 lh = static_cast<u128>(a.lo) * b.hi;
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
    const u128 ym = (y.M() >> 1) >> d;
    const u128 m = x.negative == y.negative ? xm + ym : xm - ym;
    return Make(x.negative, x.e + 1, m);
}

inline F Negated(F a) {
    a.negative = !a.negative;
    return a;
}

// Fixed point for the polynomials' tails: v / 2^126 in a signed 128-bit
// integer, |v| < 2^126. No normalization: a Horner step costs four products.
__extension__ using i128 = __int128;
constexpr int kFixedBits = 126;

// a * b / 2^126, truncated (a few units of 2^-126 low), for |a| < 2^126 and
// |b| < 2^120.
inline i128 MulFixed(i128 a, i128 b) {
    const bool negative = (a < 0) != (b < 0);
    const u128 x = a < 0 ? 0 - static_cast<u128>(a) : static_cast<u128>(a);
    const u128 y = b < 0 ? 0 - static_cast<u128>(b) : static_cast<u128>(b);
    const std::uint64_t x1 = ext80::High(x), x0 = ext80::Low(x), y1 = ext80::High(y), y0 = ext80::Low(y);
    const u128 middle = static_cast<u128>(x1) * y0 + static_cast<u128>(x0) * y1 +
                        ((static_cast<u128>(x0) * y0) >> 64);  // below 2^126 + 2^121 + 2^64
    const u128 m = ((static_cast<u128>(x1) * y1) << (128 - kFixedBits)) + (middle >> (kFixedBits - 64));
    return negative ? -static_cast<i128>(m) : static_cast<i128>(m);
}

// 2^126 / d, rounded to nearest: the polynomials' coefficients, exact to
// half a unit without a table.
constexpr i128 FixedInverse(std::uint64_t d, bool negative) {
    const u128 one = static_cast<u128>(1) << kFixedBits;
    const u128 q = (one + d / 2) / d;
    return negative ? -static_cast<i128>(q) : static_cast<i128>(q);
}

// A working value from a fixed-point one.
inline F FromFixed(i128 v) {
    return v < 0 ? Make(true, 127 - kFixedBits, 0 - static_cast<u128>(v)) : Make(false, 127 - kFixedBits, static_cast<u128>(v));
}

// A working value with |a| < 2^-6 in fixed point, truncated.
inline i128 ToFixed(const F& a) {
    if (a.hi == 0) return 0;
    const int shift = 127 - kFixedBits - a.e;  // a = M 2^(e - 127); >= 7 + 1 for |a| < 2^-6
    if (shift >= 128) return 0;
    const u128 m = a.M() >> shift;
    return a.negative ? -static_cast<i128>(m) : static_cast<i128>(m);
}

// (-1)^(k+1) / k, k = 2 ... 20: ln(1 + z) = z + z^2 (c_2 + z (c_3 + ...)).
constexpr auto kLogTail = [] {
    std::array<i128, 21> c{};
    for (std::uint64_t k = 2; k <= 20; ++k) c[k] = FixedInverse(k, k % 2 == 0);
    return c;
}();
// 1 / k!, k = 2 ... 13: e^s - 1 = s + s^2 (c_2 + s (c_3 + ...)).
constexpr auto kExpTail = [] {
    std::array<i128, 14> c{};
    std::uint64_t factorial = 1;
    for (std::uint64_t k = 2; k <= 13; ++k) c[k] = FixedInverse(factorial *= k, false);
    return c;
}();

#include "ext80_math_tables.inc"

constexpr F kOne = {false, 0, 0x8000000000000000ull, 0};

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

// ln x = E ln 2 - ln r + ln(1 + z), z = m r - 1, where x = m 2^E with m in
// [0.75, 1.5) and r from a table of 16-bit reciprocals, so that z is exact
// and |z| < 2^-7. Near 1 the table gives r = 1 and E = 0: the result keeps
// its relative precision however close x is to 1.
Ext80 Log(Ext80 x) noexcept {
    if (ext80::IsNaN(x)) return Ext80::FromBits(x.SignExponent(), x.Significand() | Ext80::kQuietBit);
    if (ext80::IsZero(x)) return ext80::Infinity(true);
    if (x.Negative()) return ext80::DefaultNaN();
    if (ext80::IsInf(x)) return x;
    const ext80::Unpacked u = ext80::Normalize(x);
    std::int32_t E = u.exponent - Ext80::kBias;
    const unsigned j = static_cast<unsigned>(u.sig >> 56) - 128;  // 0 ... 127
    // m r - 1 in units of 2^-78 (m in [1, 1.5)) or 2^-79 (m in [0.75, 1)).
    const u128 product = static_cast<u128>(u.sig) * kLogReciprocal[j];
    int unitExponent = -78;
    if (j >= 64) {
        ++E;
        unitExponent = -79;
    }
    const u128 one = static_cast<u128>(1) << (-unitExponent);
    const bool negative = product < one;
    const u128 magnitude = negative ? one - product : product - one;  // below 2^72
    const F z = Make(negative, unitExponent + 127, magnitude);

    // ln(1 + z) = z + z^2 q(z): the tail q, near -1/2, in fixed point; z
    // itself stays exact, so the result keeps its relative precision however
    // small z is.
    const i128 zFixed = static_cast<i128>(magnitude << (kFixedBits + unitExponent)) * (negative ? -1 : 1);
    i128 q = kLogTail[20];
    for (int k = 19; k >= 2; --k) q = kLogTail[k] + MulFixed(q, zFixed);
    F r = Add(z, Mul(Mul(z, z), FromFixed(q)));
    r = Add(r, kLogOfInverse[j]);
    if (E != 0) r = Add(r, Mul(FromInt(E), kLn2));
    return Round(r);
}

// e^t = 2^(N div 64) 2^((N mod 64)/64) e^s, N the nearest integer to
// 64 t / ln 2, s = t - N ln 2 / 64 with |s| <= ln 2 / 128.
Ext80 Exp(Ext80 t) noexcept {
    if (ext80::IsNaN(t)) return Ext80::FromBits(t.SignExponent(), t.Significand() | Ext80::kQuietBit);
    if (ext80::IsInf(t)) return t.Negative() ? Ext80() : t;
    const double td = ext80::ToDouble(t);
    if (td > 11357.3) return ext80::Infinity(false);
    if (td < -11420.0) return Ext80();
    const std::int64_t N = std::llrint(td * (64 / 0.6931471805599453));
    const F s = Add(FromExt(t), Negated(Mul(FromInt(N), kLn2Over64)));

    // e^s - 1 = s + s^2 q(s): the tail q, near 1/2, in fixed point.
    const i128 sFixed = ToFixed(s);
    i128 q = kExpTail[13];
    for (int k = 12; k >= 2; --k) q = kExpTail[k] + MulFixed(q, sFixed);
    const F u = Add(s, Mul(Mul(s, s), FromFixed(q)));
    if (N == 0) return RoundOnePlus(u);
    F r = Mul(Add(kOne, u), kExp2Table[N & 63]);
    r.e += static_cast<std::int32_t>(N >> 6);  // arithmetic shift: floor division
    return Round(r);
}

}  // namespace trelvana::fp

#endif
