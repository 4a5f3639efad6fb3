// Inductance of a single-layer air-core coil (a solenoid):
//   L = K(D, l) * mu0 * N^2 * (pi D^2 / 4) / l
// with K, the Nagaoka coefficient, from Lundin's closed-form approximation.
//
// pi is the truncated 3.14159265358 everywhere, the factors derived from it
// included. Arithmetic runs in x87 extended precision; the steps that the
// model rounds to double are rounded with fp::Rounded and nowhere else, so the
// 15th printed digit matches the reference computation. No function checks
// signs or ranges: negative values go through, and faults end the computation
// as EInvalidOp, EZeroDivide or EOverflow (see fp.h). Powers and logarithms
// come from mathlib, whose failing calls report and return substitutes.
#pragma once

#include "trelvana/fp.h"

namespace trelvana::coil {

inline constexpr double kPi = 3.14159265358;
inline constexpr double kMu0 = 1.256637061432e-6;         // 4 * kPi * 1e-7, H/m
inline constexpr double kTwoOverPi = 0.6366197723695659;  // 2 / kPi
// 1 / (3 * kPi) held with a 64-bit significand (0.1061032953949276426...).
inline constexpr fp::Real kOneOverThreePi = 0xd.94caf3dc098e5d6p-7L;
inline constexpr double kEqualCoefficient = 0.6884227;  // K when D == l

// pi * (d/2)^2, as r = d * 0.5 rounded, then r * r * pi in extended
// precision; the result is not rounded. CircleArea(0.02) == 3.14159265358e-4
// to within one extended ulp.
fp::Real CircleArea(double d);

// Inductance in henries of N turns, diameter D and length l in metres.
// A = CircleArea(D) rounded; M = ((N^2 * A) / l) * mu0 rounded;
// returns K * M rounded. Raises EOverflow when M or the result exceeds the
// double range, EZeroDivide for l == 0.
// Example: CoilInductance(10, 0.01, 0.01) == 6.79445970968746e-7 (15 digits).
double CoilInductance(double N, double D, double l);

// K: 0.6884227 for D == l, the long-coil branch for D < l, the short-coil
// branch for D > l (signed comparison).
double NagaokaCoefficient(double D, double l);

// (1 + 0.383901 x^2 + 0.017108 x^4) / (1 + 0.258952 x^2) - 4x / (3 pi),
// x = D / l. CoilInductance's K for D < l: LongCoilCoefficient(0.01, 0.1)
// is about 0.958807. An infinite x^2 ends in EInvalidOp (inf / inf).
double LongCoilCoefficient(double D, double l);

// (2/pi) y [ (ln(4D/l) - 1/2)(1 + 0.383901 y^2 + 0.017108 y^4)/(1 + 0.258952 y^2)
//           + 0.093842 y^2 + 0.002029 y^4 - 0.000801 y^6 ],  y = l / D.
// CoilInductance's K for D > l: ShortCoilCoefficient(0.05, 0.01) is about
// 0.319825. A negative 4D/l reports "log: DOMAIN error" and gives NaN; an
// infinite y^4 ends in EInvalidOp (inf - inf).
double ShortCoilCoefficient(double D, double l);

}  // namespace trelvana::coil
