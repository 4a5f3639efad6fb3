// What the user is told beside the texts, without a box and without
// stopping the typing: a unit text that is no unit (it still counts as
// metres or henries, units.h), a result field that keeps a result of earlier
// inputs, and the result as a screen reader hears it. The recalculation
// fills InputNotes (recalc.h); the window and the page show them, the batch
// tool writes the same warnings on standard error. Their cases:
// tests/data/notes.tsv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "trelvana/units.h"

namespace trelvana {

// The three unit selectors, in the inputs' order.
enum class UnitInput { kDiameter, kLength, kResult };
inline constexpr int kUnitInputs = 3;

// The table a selector's text is looked up in.
//   QuantityOf(UnitInput::kResult) == Quantity::kInductance
constexpr Quantity QuantityOf(UnitInput input) noexcept {
    return input == UnitInput::kResult ? Quantity::kInductance : Quantity::kLength;
}

// Appends `text` as it is; the batch tool passes one that escapes the bytes
// a terminal would act on.
using AppendText = void (*)(std::string& to, std::string_view text);
void AppendAsIs(std::string& to, std::string_view text);

// The warning for a selector's text that is no unit of its table, appended
// to `to` (nothing for a unit):
//   (kDiameter, "MM")   -> "unknown diameter unit 'MM' counted as m"
//   (kLength, "cm ")    -> "unknown length unit 'cm ' counted as m"
//   (kResult, "\u00b5H") -> "unknown result unit '\u00b5H' counted as H"
//   (kResult, "")       -> "unknown result unit '' counted as H"
//   (kLength, "cm")     -> ""
void AppendUnitWarning(std::string& to, UnitInput input, std::string_view text, AppendText append = AppendAsIs);
std::string UnitWarning(UnitInput input, std::string_view text);

// The mark of a result field whose text was not computed from the inputs it
// stands beside (a field cleared, zero, or no number since): a note for
// screen readers and a tooltip, the text itself unchanged.
inline constexpr std::string_view kKeptResultNote = "result of earlier inputs";

// The marks' colours (0xRRGGBB), each readable on the fields' white (above
// 4.5:1): a selector's text that is no unit in red, a kept result in grey.
inline constexpr std::uint32_t kWarningColour = 0xC00000;
inline constexpr std::uint32_t kKeptColour = 0x6D6D6D;

// What the front-ends show beside the inputs after a recalculation.
struct InputNotes {
    // Per UnitInput: UnitWarning of the selector's text, empty for a unit.
    std::string unitWarning[kUnitInputs];
    // The result field keeps its text (the recalculation stopped or raised):
    // it is not the result of these inputs.
    bool resultKept = false;
};

// The result as a screen reader is told it: the field's label, the number
// and the unit the number is in (the base unit for a text that is no unit),
// and kKeptResultNote after a comma when it is kept. `label` may be empty.
//   ("Induktivnost kalema", "679.445970968746", "nH", false)
//       -> "Induktivnost kalema 679.445970968746 nH"
//   ("", "6.79445970968746E-7", "\u00b5H", false) -> "6.79445970968746E-7 H"
//   ("", "0.679445970968746", "uH", true)
//       -> "0.679445970968746 uH, result of earlier inputs"
std::string SpokenResult(std::string_view label, std::string_view number, std::string_view unitText, bool kept);

}  // namespace trelvana
