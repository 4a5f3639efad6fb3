// The units of the fields: one table of unit texts and their exact factors,
// for the length fields (diameter, length) and for the result. Whatever shows,
// reads, documents or checks a unit takes it from here; adding a unit is one
// row below plus the item in the window's design.
//
// A unit text is compared byte for byte: no trimming, case counts ("cm " and
// "CM" are no unit). A text that is no unit of its table counts as the base
// unit (metres, henries) and scales nothing, exactly as the window has always
// computed; FindUnit tells the caller whether the text was a unit at all.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "trelvana/fp.h"

namespace trelvana {

struct Unit {
    constexpr Unit(std::string_view t, fp::Real f) noexcept : text(t), factor(f), base(f == fp::Real(1)) {}

    std::string_view text;  // as the unit selector lists it
    // Lengths: metres per unit (value * factor is metres). Inductance: units
    // per henry (henries * factor is the value in the unit). Held with a
    // 64-bit significand, the nearest to the decimal factor.
    fp::Real factor;
    // The factor is exactly 1: the value passes unchanged, with no step at all.
    bool base;
};

// Factors to metres, the nearest values with a 64-bit significand to 0.001
// and 0.01.
inline constexpr fp::Real kMillimetre = 0x8.3126e978d4fdf3bp-13L;
inline constexpr fp::Real kCentimetre = 0xa.3d70a3d70a3d70ap-10L;

// In the order the selectors list them.
inline constexpr Unit kLengthUnits[] = {{"mm", kMillimetre}, {"cm", kCentimetre}, {"m", fp::Real(1)}};
inline constexpr Unit kInductanceUnits[] = {
    {"nH", fp::Real(1e9)}, {"uH", fp::Real(1e6)}, {"mH", fp::Real(1e3)}, {"H", fp::Real(1)}};

enum class Quantity { kLength, kInductance };

// The table of a quantity, in the selectors' order.
//   Units(Quantity::kLength)[0].text == "mm"
std::span<const Unit> Units(Quantity quantity) noexcept;

// The row whose text is `text`, or nullptr when the text is no unit of the
// quantity (it then counts as BaseUnit).
//   FindUnit(Quantity::kLength, "cm")->factor == kCentimetre
//   FindUnit(Quantity::kLength, "cm ")       == nullptr   (counts as metres)
//   FindUnit(Quantity::kInductance, "uh")    == nullptr   (counts as henries)
//   FindUnit(Quantity::kInductance, "")      == nullptr
inline const Unit* FindUnit(Quantity quantity, std::string_view text) noexcept;

// Whether `text` is a unit of the quantity: FindUnit(...) != nullptr, with
// one predictable branch instead of one per row while every unit text has at
// most two bytes. The batch tool asks this of every line, whose units vary
// from line to line so that a branch per row is often mispredicted.
//   IsUnit(Quantity::kLength, "mm") == true     IsUnit(Quantity::kLength, "mm ") == false
inline bool IsUnit(Quantity quantity, std::string_view text) noexcept;

// The row with factor 1: "m" and "H".
const Unit& BaseUnit(Quantity quantity) noexcept;

// A length in `unit` to metres: value * factor in extended precision,
// rounded to double (fp::Rounded; EOverflow beyond the double range). The
// base unit and any text that is no unit leave the value as it is.
//   ToMetres(1, "cm")    == 0.01      ToMetres(12.5, "mm") == 0.0125
//   ToMetres(3, "m")     == 3         ToMetres(3, "km")    == 3  (no unit: metres)
inline double ToMetres(double value, std::string_view unit);

// An inductance in henries to `unit`: henries * factor in extended precision,
// rounded to double. The base unit and any text that is no unit leave it as
// it is.
//   FromHenries(0.5, "uH") == 500000    FromHenries(2e-9, "nH") == 2
//   FromHenries(2e-9, "UH") == 2e-9  (no unit: henries)
//   FromHenries(1.7e308, "nH") raises EOverflow; FromHenries(1.7e308, "H") does not
inline double FromHenries(double henries, std::string_view unit);

// Inline: the recalculation and the batch tool look units up for every line,
// and the compiler then compares against the table's texts as constants.
namespace units_detail {
template <std::size_t n>
constexpr const Unit* Find(const Unit (&table)[n], std::string_view text) noexcept {
    for (const Unit& unit : table)
        if (unit.text == text) return &unit;
    return nullptr;
}
template <std::size_t n>
constexpr std::size_t LongestText(const Unit (&table)[n]) noexcept {
    std::size_t longest = 0;
    for (const Unit& unit : table) longest = unit.text.size() > longest ? unit.text.size() : longest;
    return longest;
}
// A text of one or two bytes as one number: its length, first and last byte.
constexpr std::uint32_t ShortKey(std::string_view text) noexcept {
    return static_cast<std::uint32_t>(text.size()) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text.front())) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text.back())) << 16;
}
template <const auto& table>
inline bool IsIn(std::string_view text) noexcept {
    if constexpr (LongestText(table) <= 2) {
        if (text.size() - 1 > 1) return false;  // empty, or longer than any unit
        const std::uint32_t key = ShortKey(text);
        bool found = false;
        for (const Unit& unit : table) found |= key == ShortKey(unit.text);
        return found;
    } else {
        return Find(table, text) != nullptr;
    }
}
inline double Scale(double value, const Unit* unit) {
    if (unit == nullptr || unit->base) return value;
    return fp::Rounded(fp::Ext(value) * unit->factor);
}
}  // namespace units_detail

inline bool IsUnit(Quantity quantity, std::string_view text) noexcept {
    return quantity == Quantity::kLength ? units_detail::IsIn<kLengthUnits>(text)
                                         : units_detail::IsIn<kInductanceUnits>(text);
}

inline const Unit* FindUnit(Quantity quantity, std::string_view text) noexcept {
    return quantity == Quantity::kLength ? units_detail::Find(kLengthUnits, text)
                                         : units_detail::Find(kInductanceUnits, text);
}

inline double ToMetres(double value, std::string_view unit) {
    return units_detail::Scale(value, units_detail::Find(kLengthUnits, unit));
}

inline double FromHenries(double henries, std::string_view unit) {
    return units_detail::Scale(henries, units_detail::Find(kInductanceUnits, unit));
}

}  // namespace trelvana
