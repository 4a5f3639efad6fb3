/*
 * Builds the warning for an unrecognised unit and the spoken form of a result; both fall back to
 * the quantity's base unit.
 */
#include "trelvana/notes.h"

namespace trelvana {

void AppendAsIs(std::string& to, std::string_view text) { to.append(text); }

void AppendUnitWarning(std::string& to, UnitInput input, std::string_view text, AppendText append) {
    const Quantity quantity = QuantityOf(input);
    // A known unit adds nothing, so UnitWarning then returns an empty string.
    if (FindUnit(quantity, text) != nullptr) return;
    // Indexed by the value of UnitInput, so the order must match that enum.
    static constexpr const char* kNames[kUnitInputs] = {"diameter", "length", "result"};
    to.append("unknown ").append(kNames[static_cast<int>(input)]).append(" unit '");
    // Only the given unit text goes through `append`; the wording around it is fixed.
    append(to, text);
    to.append("' counted as ").append(BaseUnit(quantity).text);
}

std::string UnitWarning(UnitInput input, std::string_view text) {
    std::string warning;
    AppendUnitWarning(warning, input, text);
    return warning;
}

std::string SpokenResult(std::string_view label, std::string_view number, std::string_view unitText, bool kept) {
    const Unit* unit = FindUnit(Quantity::kInductance, unitText);
    std::string spoken(label);
    if (!spoken.empty()) spoken += ' ';
    spoken.append(number).append(" ").append(unit ? unit->text : BaseUnit(Quantity::kInductance).text);
    if (kept) spoken.append(", ").append(kKeptResultNote);
    return spoken;
}

}  // namespace trelvana
