/*
 * Computes a coil's inductance as kMu0 N^2 A / l times a shape coefficient chosen by comparing D
 * with l. Values stay extended except where Rounded cuts them to double; moving or merging those
 * cuts can change the last digits. Each function doing arithmetic opens its own fp::Scope.
 */
#include "trelvana/coil.h"

#include "trelvana/fp.h"
#include "trelvana/mathlib.h"

namespace trelvana::coil {

using fp::Ext;
using fp::Rounded;
using mathlib::Ln;
using mathlib::Power;

// Only the radius is rounded here; CoilInductance rounds the area.
fp::Real CircleArea(double d) {
    fp::Scope scope;
    const double r = Rounded(Ext(d) * 0.5);
    return (Ext(r) * r * kPi).Value();
}

double CoilInductance(double N, double D, double l) {
    fp::Scope scope;
    const double A = Rounded(CircleArea(D));
    const double M = Rounded(Ext(Power(N, 2.0)) * A / l * kMu0);
    const double K = NagaokaCoefficient(D, l);
    return Rounded(Ext(K) * M);
}

// For positive sizes each formula gets a ratio of at most 1: D / l or l / D.
double NagaokaCoefficient(double D, double l) {
    if (D == l) return kEqualCoefficient;
    if (D < l) return LongCoilCoefficient(D, l);
    return ShortCoilCoefficient(D, l);
}

// D = 1, l = 2: x = 0.5, b is about 1.0970, c about 1.0647, the result about 0.818.
double LongCoilCoefficient(double D, double l) {
    fp::Scope scope;
    const double x = Rounded(Ext(D) / l);
    const Ext a = Ext(Power(x, 2.0)) * 0.383901 + 1.0;
    const double b = Rounded(Ext(Power(x, 4.0)) * 0.017108 + a);
    const double c = Rounded(Ext(Power(x, 2.0)) * 0.258952 + 1.0);
    return Rounded(Ext(b) / c - Ext(4.0) * x * kOneOverThreePi);
}

// With D > l > 0, u is at least 4, so g stays positive.
double ShortCoilCoefficient(double D, double l) {
    fp::Scope scope;
    const double y = Rounded(Ext(l) / D);
    const double y2 = Rounded(Power(y, 2.0));
    const double u = Rounded(Ext(4.0) * D / l);
    const Ext g = Ext(Ln(u)) - 0.5;
    const double p = Rounded((Ext(Power(y, 4.0)) * 0.017108 + (Ext(0.383901) * y2 + 1.0)) * g);
    const Ext q = Ext(Power(y, 4.0)) * 0.002029 + Ext(0.093842) * y2;
    const double r = Rounded(q - Ext(Power(y, 6.0)) * 0.000801);
    const double s = Rounded(Ext(0.258952) * y2 + 1.0);
    const double t = Rounded(Ext(p) / s + r);
    return Rounded(Ext(kTwoOverPi) * y * t);
}

}  // namespace trelvana::coil
