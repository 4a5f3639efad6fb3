// Number text: reading the numbers typed into the fields and writing the
// result, both with the decimal mark the caller gives and no thousands
// separator. Texts are bytes; the decimal mark is one byte. No shared state:
// the window and the batch tool hold the locale's mark themselves.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "trelvana/fp.h"

namespace trelvana {

// Whether c can serve as the decimal mark without making a text ambiguous:
// a printable ASCII character that is not a digit, '+', '-', 'E', 'e' or a
// space (those belong to the number grammar; TAB and line ends to the batch
// format).
bool IsUnambiguousDecimalMark(char c);

// The decimal mark for a locale's separator text: that text when it is exactly
// one byte and IsUnambiguousDecimalMark, otherwise the full stop.
//   "," -> ','    "." -> '.'    "" -> '.'    "\u066B" (two bytes) -> '.'
//   "\t" -> '.'   "E" -> '.'
char DecimalMarkFor(std::string_view localeSeparator);

// The separator of the user's locale, passed through DecimalMarkFor: on POSIX
// systems as the C library knows it (LC_ALL / LC_NUMERIC / LANG), on Windows
// the regional settings' decimal symbol. Reads it afresh each time and does
// not change the process's locale.
char DecimalMarkFromUserLocale();

// Reads a field's complete text:
//   blanks (space only), optional sign with no blank after it, a mantissa of
//   digits with at most one `mark` (at least one character: "5.", ".5",
//   "." and "-." are numbers), an optional exponent "E"/"e" with optional sign
//   and digits (none needed: "1E", "1e-" are 1), blanks, end of text.
// Exponent digits are taken while the magnitude read is below 500, so
// "1E4999" is read whole and "1E5000" leaves a digit over.
// The value is the extended number that every digit accumulates to (v*10 + d,
// each step rounded to 64 bits), scaled by a power of ten with ScaleByPowerOf10.
// Underflow goes gradually to zero; "-0" gives -0.
// Raises EConvertError "'<text>' is not a valid floating point value" (the
// text exactly as given) when the grammar fails or the extended range
// overflows. Leaves the caller's floating-point state as it was.
// With mark '.':
//   "12.5" -> 12.5    "  -7.25E-2  " -> -0.0725    "1E500" -> 1e500 (extended)
//   "1,5" -> EConvertError "'1,5' is not a valid floating point value"
// With mark ',': "1,5" -> 1.5    "1.5" -> EConvertError
fp::Real NumberFromText(std::string_view text, char mark);

// A written number, held in place: the per-keystroke path allocates nothing.
class NumberText {
public:
    static constexpr std::size_t kCapacity = 32;  // "-1.23456789012345E-4951" and more

    std::string_view View() const noexcept { return {data_, size_}; }
    operator std::string_view() const noexcept { return View(); }  // NOLINT: implicit on purpose
    std::string Str() const { return std::string(View()); }
    friend bool operator==(const NumberText& a, std::string_view b) noexcept { return a.View() == b; }
    friend std::ostream& operator<<(std::ostream& os, const NumberText& t) { return os << t.View(); }

private:
    friend NumberText NumberToText(fp::Real value, char mark);
    char data_[kCapacity];
    std::size_t size_ = 0;
};

// Writes a value in the general format with 15 significant digits and `mark`
// as its decimal separator: an 18-digit decimal form rounded half up at its 16th digit (so digits 17
// and 18 never decide alone), trailing zeros dropped, fixed notation when the
// exponent E (value = 0.d1d2... * 10^E) lies in -3..15, otherwise d1.d2...E<exp>
// with a capital E and no plus sign. NaN, +inf, -inf give "NAN", "INF",
// "-INF"; zero and values below the smallest normal extended give "0".
// With mark '.':
//   12.5 -> "12.5"    1.5e20 -> "1.5E20"    1e-5 -> "1E-5"    0.0001 -> "0.0001"
//   999999999999999.9 -> "1E15"    0.6284056584830785 -> "0.628405658483079"
// With mark ',': 12.5 -> "12,5"    -1.5e-7 -> "-1,5E-7"
NumberText NumberToText(fp::Real value, char mark);

// v scaled by 10^n, 0 < |n| < 5120: by 10^(n mod 32), then 10^(32*((n div 32)
// mod 16)) when not 1, then 10^(512*(n div 512)) when not 1, each factor the
// extended value nearest that power, multiplied for n > 0 and divided for
// n < 0, each step rounded to 64 bits. n <= -5120 gives zero.
fp::Real ScaleByPowerOf10(fp::Real v, int n);

}  // namespace trelvana
