/*
 * Looks up the unit table of a quantity and its base unit, the entry of factor 1.
 */
#include "trelvana/units.h"

#include <algorithm>

namespace trelvana {
namespace {

template <std::size_t n>
constexpr bool OneBase(const Unit (&table)[n]) {
    return std::count_if(table, table + n, [](const Unit& u) { return u.base; }) == 1;
}
static_assert(OneBase(kLengthUnits) && OneBase(kInductanceUnits), "each table has exactly one unit of factor 1");

}  // namespace

std::span<const Unit> Units(Quantity quantity) noexcept {
    if (quantity == Quantity::kLength) return kLengthUnits;
    return kInductanceUnits;
}

const Unit& BaseUnit(Quantity quantity) noexcept {
    const auto units = Units(quantity);
    // The search cannot end without a match: the static_assert above guarantees one base unit in
    // either table.
    return *std::find_if(units.begin(), units.end(), [](const Unit& u) { return u.base; });
}

}  // namespace trelvana
