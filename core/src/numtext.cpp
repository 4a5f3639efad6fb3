#include "trelvana/numtext.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "trelvana/errors.h"
#include "trelvana/fp.h"

namespace trelvana {

char DecimalMark = '.';

namespace {

using fp::Real;

// Each entry is the extended value nearest to its power of ten, written from
// its bits so that no compiler's decimal conversion decides it.
// 10^0 ... 10^31
constexpr Real kPow10Small[32] = {
    0x8.000000000000000p-3L,  // 1e0
    0xa.000000000000000p+0L,  // 1e1
    0xc.800000000000000p+3L,  // 1e2
    0xf.a00000000000000p+6L,  // 1e3
    0x9.c40000000000000p+10L,  // 1e4
    0xc.350000000000000p+13L,  // 1e5
    0xf.424000000000000p+16L,  // 1e6
    0x9.896800000000000p+20L,  // 1e7
    0xb.ebc200000000000p+23L,  // 1e8
    0xe.e6b280000000000p+26L,  // 1e9
    0x9.502f90000000000p+30L,  // 1e10
    0xb.a43b74000000000p+33L,  // 1e11
    0xe.8d4a51000000000p+36L,  // 1e12
    0x9.184e72a00000000p+40L,  // 1e13
    0xb.5e620f480000000p+43L,  // 1e14
    0xe.35fa931a0000000p+46L,  // 1e15
    0x8.e1bc9bf04000000p+50L,  // 1e16
    0xb.1a2bc2ec5000000p+53L,  // 1e17
    0xd.e0b6b3a76400000p+56L,  // 1e18
    0x8.ac7230489e80000p+60L,  // 1e19
    0xa.d78ebc5ac620000p+63L,  // 1e20
    0xd.8d726b7177a8000p+66L,  // 1e21
    0x8.78678326eac9000p+70L,  // 1e22
    0xa.968163f0a57b400p+73L,  // 1e23
    0xd.3c21bcecceda100p+76L,  // 1e24
    0x8.4595161401484a0p+80L,  // 1e25
    0xa.56fa5b99019a5c8p+83L,  // 1e26
    0xc.ecb8f27f4200f3ap+86L,  // 1e27
    0x8.13f3978f8940984p+90L,  // 1e28
    0xa.18f07d736b90be5p+93L,  // 1e29
    0xc.9f2c9cd04674edfp+96L,  // 1e30
    0xf.c6f7c4045812296p+99L,  // 1e31
};
constexpr double kPow10Exact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// 10^(32*i), i = 0 ... 15
constexpr Real kPow10Mid[16] = {
    0x8.000000000000000p-3L,  // 1e0
    0x9.dc5ada82b70b59ep+103L,  // 1e32
    0xc.2781f49ffcfa6d5p+209L,  // 1e64
    0xe.fb3ab16c59b14a3p+315L,  // 1e96
    0x9.3ba47c980e98ce0p+422L,  // 1e128
    0xb.616a12b7fe617aap+528L,  // 1e160
    0xe.070f78d3927556bp+634L,  // 1e192
    0x8.a5296ffe33cc930p+741L,  // 1e224
    0xa.a7eebfb9df9de8ep+847L,  // 1e256
    0xd.226fc195c6a2f8cp+953L,  // 1e288
    0x8.1842f29f2cce376p+1060L,  // 1e320
    0x9.fa42700db900ad2p+1166L,  // 1e352
    0xc.4c5e310aef8aa17p+1272L,  // 1e384
    0xf.28a9c07e9b09c59p+1378L,  // 1e416
    0x9.57a4ae1ebf7f3d4p+1485L,  // 1e448
    0xb.83ed8dc0795a262p+1591L,  // 1e480
};
// 10^(512*i), i = 0 ... 9
constexpr Real kPow10Big[10] = {
    0x8.000000000000000p-3L,  // 1e0
    0xe.319a0aea60e91c7p+1697L,  // 1e512
    0xc.976758681750c17p+3398L,  // 1e1024
    0xb.2b8353b3993a7e4p+5099L,  // 1e1536
    0x9.e8b3b5dc53d5de5p+6800L,  // 1e2048
    0x8.ca554c020a1f0a6p+8501L,  // 1e2560
    0xf.9895d25d88b5a8bp+10201L,  // 1e3072
    0xd.d5dc8a2bf27f3f8p+11902L,  // 1e3584
    0xc.46052028a20979bp+13603L,  // 1e4096
    0xa.e3511626ed559f0p+15304L,  // 1e4608
};

[[noreturn]] void RaiseNotANumber(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 40);
    message.append("'").append(text).append("' is not a valid floating point value");
    throw EConvertError(std::move(message));
}

std::size_t Put(char* out, std::string_view text) {
    text.copy(out, text.size());
    return text.size();
}

// Two independent chains of pair look-ups: much shorter than fifteen
// dependent divisions by ten.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* Copy(char* out, const char* from, int count) {
    std::memcpy(out, from, static_cast<std::size_t>(count));
    return out + count;
}

inline void WriteEightDigits(std::uint32_t v, char* out) {
    const std::uint32_t high = v / 10000, low = v % 10000;
    std::memcpy(out, kDigitPairs + 2 * (high / 100), 2);
    std::memcpy(out + 2, kDigitPairs + 2 * (high % 100), 2);
    std::memcpy(out + 4, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(out + 6, kDigitPairs + 2 * (low % 100), 2);
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits of a mantissa of up to 19 digits: below 10^19 < 2^64 every v*10 + d
// is an integer that the extended format holds exactly, so integer steps give
// the extended steps' value, with no x87 work on the common path. Refuses the
// 20th digit: the text is then read again with LongDigits.
struct ShortDigits {
    std::uint64_t v = 0;
    int count = 0;
    bool Add(char digit) {
        if (count == 19) return false;
        v = v * 10 + static_cast<unsigned>(digit - '0');
        ++count;
        return true;
    }
    Real Value() const { return Real(v); }
};

// Any number of digits: integers while exact, then v*10 + d in extended
// steps, each rounded. Refuses a digit that overflows the extended range.
struct LongDigits {
    ShortDigits exact;
    Real big = 0;
    bool inBig = false;
    bool Add(char digit) {
        if (!inBig) {
            if (exact.Add(digit)) return true;
            big = exact.Value();
            inBig = true;
        }
        big = big * 10;
        big = big + static_cast<unsigned>(digit - '0');
        return !fp::IsInf(big);
    }
    Real Value() const { return inBig ? big : exact.Value(); }
};

inline Real Scale(Real v, int n);

// The grammar, with the digits going to Digits. Raises EConvertError for a
// text that is no number; returns false when Digits refuses a digit.
template <class Digits>
bool Read(std::string_view text, Real& result) {
    const char mark = DecimalMark;
    const std::size_t n = text.size();
    std::size_t i = 0;

    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    Digits digits;
    long long fractionDigits = 0;
    const std::size_t mantissaStart = i;
    for (; i < n && IsDigit(text[i]); ++i)
        if (!digits.Add(text[i])) return false;
    if (i < n && text[i] == mark) {
        for (++i; i < n && IsDigit(text[i]); ++i) {
            if (!digits.Add(text[i])) return false;
            ++fractionDigits;
        }
    }
    if (i == mantissaStart) RaiseNotANumber(text);

    int exponent = 0;
    bool exponentNegative = false;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
        for (; i < n && IsDigit(text[i]) && exponent < 500; ++i) exponent = exponent * 10 + (text[i] - '0');
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) RaiseNotANumber(text);

    long long scale = (exponentNegative ? -exponent : exponent) - fractionDigits;
    if (scale < -5120) scale = -5120;
    const Real value = Scale(digits.Value(), static_cast<int>(scale));
    if (scale > 0 && fp::IsInf(value)) RaiseNotANumber(text);
    result = negative ? -value : value;
    return true;
}

std::size_t WriteNumber(Real value, char* out);

// Kept inline: passing an extended value to a call goes through memory.
inline Real Scale(Real v, int n) {
    if (n == 0) return v;
    if (n <= -5120) return fp::SignBit(v) ? -0.0 : 0.0;
    const unsigned m = static_cast<unsigned>(n < 0 ? -n : n);
    const unsigned mid = (m / 32) % 16;
    const unsigned big = m / 512;
    // 10^0 ... 10^22 are exact as doubles, which load faster than 80-bit values.
    const Real small = m % 32 <= 22 ? Real(kPow10Exact[m % 32]) : kPow10Small[m % 32];
    if (n > 0) {
        v *= small;
        if (mid != 0) v *= kPow10Mid[mid];
        if (big != 0) v *= kPow10Big[big];
    } else {
        v /= small;
        if (mid != 0) v /= kPow10Mid[mid];
        if (big != 0) v /= kPow10Big[big];
    }
    return v;
}

// The nearest integer, ties to even, of 0 <= x < 2^63: adding 2^63 leaves
// no fraction bits in a 64-bit significand. Cheaper than frndint.
inline Real NearestInteger(Real x) { return (x + 0x1p63) - 0x1p63; }

}  // namespace

char DecimalMarkFor(std::string_view localeSeparator) {
    return localeSeparator.size() == 1 ? localeSeparator[0] : '.';
}

char DecimalMarkFromUserLocale() {
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return '.';
    const char* separator = nl_langinfo_l(RADIXCHAR, loc);
    const char mark = DecimalMarkFor(separator != nullptr ? separator : "");
    freelocale(loc);
    return mark;
}

Real ScaleByPowerOf10(Real v, int n) { return Scale(v, n); }

Real NumberFromText(std::string_view text) {
    fp::Scope scope;
    Real value;
    if (Read<ShortDigits>(text, value)) return value;
    if (!Read<LongDigits>(text, value)) RaiseNotANumber(text);  // the extended range overflowed
    return value;
}

NumberText NumberToText(Real value) {
    NumberText text;
    text.size_ = WriteNumber(value, text.data_);
    return text;
}

namespace {

std::size_t WriteNumber(Real value, char* out) {
    // Classified from its bits: no 80-bit constants to load and compare.
    const std::uint64_t significand = fp::SignificandOf(value);
    const std::uint16_t signExponent = fp::SignExponentOf(value);
    const int biased = signExponent & 0x7FFF;
    const bool negative = (signExponent & 0x8000) != 0;
    if (biased == 0x7FFF) {  // the integer bit alone is an infinity, anything more a NaN
        if ((significand << 1) != 0) return Put(out, "NAN");
        return negative ? Put(out, "-INF") : Put(out, "INF");
    }
    if (biased == 0) return Put(out, "0");  // zero, or below the smallest normal

    char* p = out;
    const Real magnitude = fp::Abs(value);
    fp::Scope scope;
    // e = biased - 16383 with 2^e <= magnitude < 2^(e+1); 19728 / 65536 lies
    // just below log10(2); >> floors negative products too.
    int E = (((biased - 16383) * 19728) >> 16) + 1;
    Real scaled = NearestInteger(Scale(magnitude, 18 - E));
    if (scaled < 1e17) {
        --E;
        scaled = NearestInteger(Scale(magnitude, 18 - E));
    }
    if (scaled >= 1e18) {
        scaled = NearestInteger(scaled / 10);
        ++E;
    }
    const std::uint64_t digits18 = static_cast<std::uint64_t>(fp::IntegerOf(scaled));

    // Half up at the 16th digit of the 18-digit form.
    std::uint64_t digits15 = digits18 / 1000;
    if ((digits18 / 100) % 10 >= 5) ++digits15;
    if (digits15 == 1'000'000'000'000'000) {
        digits15 = 100'000'000'000'000;
        ++E;
    }
    char digits[16];  // digits[0] is a spare '0'
    WriteEightDigits(static_cast<std::uint32_t>(digits15 / 100'000'000), digits);
    WriteEightDigits(static_cast<std::uint32_t>(digits15 % 100'000'000), digits + 8);
    const char* d = digits + 1;
    int k = 15;
    while (d[k - 1] == '0') --k;

    if (negative) *p++ = '-';
    if (E >= -3 && E <= 15) {
        if (E >= 1) {
            // Positions beyond the k-th digit already hold the trailing zeros.
            p = Copy(p, d, E);
            if (k > E) {
                *p++ = DecimalMark;
                p = Copy(p, d + E, k - E);
            }
        } else {
            *p++ = '0';
            *p++ = DecimalMark;
            p = Copy(p, "000", -E);
            p = Copy(p, d, k);
        }
    } else {
        *p++ = d[0];
        if (k > 1) {
            *p++ = DecimalMark;
            p = Copy(p, d + 1, k - 1);
        }
        *p++ = 'E';
        int x = E - 1;
        if (x < 0) {
            *p++ = '-';
            x = -x;
        }
        char exp[8];
        int len = 0;
        do {
            exp[len++] = static_cast<char>('0' + x % 10);
            x /= 10;
        } while (x != 0);
        while (len > 0) *p++ = exp[--len];
    }
    return static_cast<std::size_t>(p - out);
}

}  // namespace

}  // namespace trelvana
