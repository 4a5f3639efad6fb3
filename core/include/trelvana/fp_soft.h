// The software 80-bit type as the calculator's extended value: part of the
// platform header (trelvana/fp_platform.h) of every build without the x87
// unit. The arithmetic is bit for bit the x87 unit's (ext80.h).
#pragma once

#include <cstdint>

#include "trelvana/ext80.h"

namespace trelvana::fp {

using Real = Ext80;

// IsNaN, IsInf and IsFinite of Ext80 are in fp.h, for every build.
inline Real Abs(Real x) noexcept { return ext80::Abs(x); }
inline Real Infinity(bool negative) noexcept { return ext80::Infinity(negative); }
inline Real QuietNaN() noexcept { return Ext80::FromBits(0x7FFF, 0xC000000000000000ull); }
inline bool SignBit(Real x) noexcept { return x.Negative(); }
inline std::uint16_t SignExponentOf(Real x) noexcept { return x.SignExponent(); }
inline std::uint64_t SignificandOf(Real x) noexcept { return x.Significand(); }
// Nearest integer, ties to even, of an integral |x| < 2^63.
inline std::int64_t IntegerOf(Real x) noexcept { return ext80::ToInt64(x); }
inline double ToDouble(Real x) noexcept { return ext80::ToDouble(x); }
// ln x and e^x, correctly rounded to 64 bits (ext80.h).
inline Real Log(Real x) noexcept { return ext80::Log(x); }
inline Real Exp(Real x) noexcept { return ext80::Exp(x); }

}  // namespace trelvana::fp
