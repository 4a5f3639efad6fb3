// The recalculation of the window, without the window: six field texts in,
// the result text (or nothing) out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "trelvana/fp.h"
#include "trelvana/mathlib.h"
#include "trelvana/notes.h"
#include "trelvana/numtext.h"

namespace trelvana {

// The texts of the six inputs, as the fields show them.
struct CoilTexts {
    std::string_view turns;         // N
    std::string_view diameter;      // D, in diameterUnit
    std::string_view diameterUnit;  // a length unit of units.h; any other text is metres
    std::string_view length;        // l, in lengthUnit
    std::string_view lengthUnit;    // a length unit of units.h; any other text is metres
    std::string_view resultUnit;    // an inductance unit of units.h; any other text is henries
};

// Reads turns, diameter and length in that order with NumberFromText and
// `decimalMark` (the caller's, for instance the locale's: no shared state is
// read), each
// rounded to double (an empty text is 0). When any of them is zero, returns
// std::nullopt: the result field keeps its text. Otherwise converts D and l
// to metres with ToMetres (units.h: unit texts compared byte for byte, no
// trimming, case counts), computes coil::CoilInductance, scales it to the
// result unit with FromHenries (a product rounded to double) and returns NumberToText of it with the same mark.
// Raises EConvertError for the first field that is no number (later fields
// are not read), EOverflow for a number beyond the double range, and the
// model's EInvalidOp / EZeroDivide / EOverflow. Declined math-library
// reports go to `report` as they happen, before any error object is raised.
//   {"10","1","cm","1","cm","uH"}, '.'  -> "0.679445970968746"
//   {"10","1","cm","1","cm","uH"}, ','  -> "0,679445970968746"
//   {"10","","cm","1","cm","uH"}, '.'   -> std::nullopt
//   {"abc",...}, '.'                    -> EConvertError "'abc' is not a valid floating point value"
//   {"10","1.5",...}, ','               -> EConvertError "'1.5' is not a valid floating point value"
std::optional<NumberText> RecalculateTexts(const CoilTexts& texts, char decimalMark, const mathlib::ReportSink& report);

// The same, and what the user is told beside the inputs, in `notes`, right
// even when an error is raised: each selector's unit warning (notes.h), and
// whether the result field keeps its text (everything but a returned text).
//   {"10","1","MM","1","cm","uH"}  -> a text; unitWarning[0] "unknown diameter unit 'MM' counted as m",
//                                     resultKept false
//   {"","1","cm","1","cm","uH"}    -> std::nullopt; resultKept true
//   {"abc",...}                    -> EConvertError; resultKept true
std::optional<NumberText> RecalculateTexts(const CoilTexts& texts, char decimalMark, const mathlib::ReportSink& report,
                                           InputNotes& notes);

}  // namespace trelvana
