// Reading number text: the grammar and two digit accumulators.
#include <cstdint>
#include <string>

#include "pow10.h"
#include "trelvana/errors.h"
#include "trelvana/fp.h"
#include "trelvana/numtext.h"

namespace trelvana {
namespace {

using fp::Real;
using pow10::Scale;

[[noreturn]] void RaiseNotANumber(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 40);
    message.append("'").append(text).append("' is not a valid floating point value");
    throw EConvertError(std::move(message));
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

// The grammar, with the digits going to Digits. Raises EConvertError for a
// text that is no number; returns false when Digits refuses a digit.
template <class Digits>
bool Read(std::string_view text, char mark, Real& result) {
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

}  // namespace

Real NumberFromText(std::string_view text, char mark) {
    fp::Scope scope(fp::Scope::X87Only{});
    Real value;
    if (Read<ShortDigits>(text, mark, value)) return value;
    if (!Read<LongDigits>(text, mark, value)) RaiseNotANumber(text);  // the extended range overflowed
    return value;
}

}  // namespace trelvana
