// Writing number text: 15 significant digits in the general format.
#include <cstdint>
#include <cstring>

#include "pow10.h"
#include "trelvana/fp.h"
#include "trelvana/numtext.h"

namespace trelvana {
namespace {

using fp::Real;
using pow10::Scale;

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

// The nearest integer, ties to even, of 0 <= x < 2^63: adding 2^63 leaves
// no fraction bits in a 64-bit significand. Cheaper than frndint.
inline Real NearestInteger(Real x) { return (x + 0x1p63) - 0x1p63; }

std::size_t WriteNumber(Real value, char mark, char* out) {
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
    fp::Scope scope(fp::Scope::X87Only{});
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
                *p++ = mark;
                p = Copy(p, d + E, k - E);
            }
        } else {
            *p++ = '0';
            *p++ = mark;
            p = Copy(p, "000", -E);
            p = Copy(p, d, k);
        }
    } else {
        *p++ = d[0];
        if (k > 1) {
            *p++ = mark;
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

NumberText NumberToText(Real value, char mark) {
    NumberText text;
    text.size_ = WriteNumber(value, mark, text.data_);
    return text;
}

}  // namespace trelvana
