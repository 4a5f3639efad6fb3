#include "trelvana/recalc.h"

#include "trelvana/coil.h"
#include "trelvana/fp.h"
#include "trelvana/numtext.h"

namespace trelvana {
namespace {

using fp::Ext;
using fp::Rounded;

double ReadField(std::string_view text, char mark) {
    return text.empty() ? 0.0 : Rounded(NumberFromText(text, mark));
}

double ToMetres(double value, std::string_view unit) {
    if (unit == "mm") value = Rounded(Ext(value) * kMillimetre);
    if (unit == "cm") value = Rounded(Ext(value) * kCentimetre);
    return value;
}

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
    double L = coil::CoilInductance(N, D, l);
    if (texts.resultUnit == "nH") L = Rounded(Ext(L) * 1e9);
    if (texts.resultUnit == "uH") L = Rounded(Ext(L) * 1e6);
    if (texts.resultUnit == "mH") L = Rounded(Ext(L) * 1e3);
    return NumberToText(L, decimalMark);
}

}  // namespace trelvana
