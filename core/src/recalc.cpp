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
    if (N == 0 || D == 0 || l == 0) return std::nullopt;

    D = ToMetres(D, texts.diameterUnit);
    l = ToMetres(l, texts.lengthUnit);
    const double L = FromHenries(coil::CoilInductance(N, D, l), texts.resultUnit);
    return NumberToText(L, decimalMark);
}

}  // namespace trelvana
