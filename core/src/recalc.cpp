/*
 * Computes a coil's inductance from field texts: parse, convert to metres, calculate, convert to
 * the result unit, write as text. The overload with notes wraps the plain one, recording unit
 * warnings and whether a new result came.
 */
#include "trelvana/recalc.h"

#include "trelvana/coil.h"
#include "trelvana/fp.h"
#include "trelvana/numtext.h"
#include "trelvana/units.h"

namespace trelvana {
namespace {

using fp::Rounded;

double ReadField(std::string_view text, char mark) { return text.empty() ? 0.0 : Rounded(NumberFromText(text, mark)); }

}  // namespace

std::optional<NumberText> RecalculateTexts(const CoilTexts& texts, char decimalMark,
                                           const mathlib::ReportSink& report) {
    fp::Scope scope;
    mathlib::ScopedReportSink sink(report);

    const double N = ReadField(texts.turns, decimalMark);
    double D = ReadField(texts.diameter, decimalMark);
    double l = ReadField(texts.length, decimalMark);
    // All three are read first, so a malformed length raises even when turns is empty; an empty
    // field counts as 0.
    if (N == 0 || D == 0 || l == 0) return std::nullopt;

    D = ToMetres(D, texts.diameterUnit);
    l = ToMetres(l, texts.lengthUnit);
    const double L = FromHenries(coil::CoilInductance(N, D, l), texts.resultUnit);
    return NumberToText(L, decimalMark);
}

std::optional<NumberText> RecalculateTexts(const CoilTexts& texts, char decimalMark, const mathlib::ReportSink& report,
                                           InputNotes& notes) {
    const std::string_view units[kUnitInputs] = {texts.diameterUnit, texts.lengthUnit, texts.resultUnit};
    for (int i = 0; i < kUnitInputs; ++i) {
        notes.unitWarning[i].clear();
        AppendUnitWarning(notes.unitWarning[i], static_cast<UnitInput>(i), units[i]);
    }
    // Set first so it stays true if the call throws; only a returned text clears it.
    notes.resultKept = true;
    auto result = RecalculateTexts(texts, decimalMark, report);
    notes.resultKept = !result;
    return result;
}

}  // namespace trelvana
