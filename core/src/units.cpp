#include "trelvana/units.h"

#include <algorithm>

namespace trelvana {
namespace {

using fp::Ext;
using fp::Rounded;

template <std::size_t n>
constexpr bool OneBase(const Unit (&table)[n]) {
    return std::count_if(table, table + n, [](const Unit& u) { return u.base; }) == 1;
}
static_assert(OneBase(kLengthUnits) && OneBase(kInductanceUnits), "each table has exactly one unit of factor 1");

double Scale(double value, Quantity quantity, std::string_view text) {
    const Unit* unit = FindUnit(quantity, text);
    if (unit == nullptr || unit->base) return value;
    return Rounded(Ext(value) * unit->factor);
}

}  // namespace

std::span<const Unit> Units(Quantity quantity) noexcept {
    if (quantity == Quantity::kLength) return kLengthUnits;
    return kInductanceUnits;
}

const Unit* FindUnit(Quantity quantity, std::string_view text) noexcept {
    for (const Unit& unit : Units(quantity))
        if (unit.text == text) return &unit;
    return nullptr;
}

const Unit& BaseUnit(Quantity quantity) noexcept {
    const auto units = Units(quantity);
    return *std::find_if(units.begin(), units.end(), [](const Unit& u) { return u.base; });
}

double ToMetres(double value, std::string_view unit) { return Scale(value, Quantity::kLength, unit); }

double FromHenries(double henries, std::string_view unit) { return Scale(henries, Quantity::kInductance, unit); }

}  // namespace trelvana
