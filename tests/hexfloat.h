// Exact comparison of floating-point values, printed in hex and decimal.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "trelvana/fp.h"

namespace trelvana::testing {

// The platform's long double nearest to an extended value, for printing.
inline long double ToLongDouble(fp::Real v) {
#if TRELVANA_SOFT_EXTENDED
    return fp::ext80::ToLongDouble(v);
#else
    return v;
#endif
}

inline std::string Describe(double v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%a (%.17g)", v, v);
    return buf;
}

// Extended values as sign/exponent field and significand, and in decimal.
inline std::string Describe(fp::Real v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%04x:%016llx (%.21Lg)", fp::SignExponentOf(v),
                  static_cast<unsigned long long>(fp::SignificandOf(v)), ToLongDouble(v));
    return buf;
}

// Bit-for-bit equality (so -0 != +0 and NaN payloads count).
inline ::testing::AssertionResult SameBits(double actual, double expected) {
    if (std::memcmp(&actual, &expected, sizeof actual) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(actual) << ", want " << Describe(expected);
}

inline ::testing::AssertionResult SameBits(fp::Real actual, fp::Real expected) {
    // Only the 10 significant bytes of the 80-bit format take part.
    if (fp::SignExponentOf(actual) == fp::SignExponentOf(expected) &&
        fp::SignificandOf(actual) == fp::SignificandOf(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(actual) << ", want " << Describe(expected);
}

#if TRELVANA_SOFT_EXTENDED
// Two long doubles would otherwise compare as doubles.
::testing::AssertionResult SameBits(long double, long double) = delete;
#endif

// An 80-bit value from its sign/exponent field and 64-bit significand.
inline fp::Real FromBits(std::uint16_t signExponent, std::uint64_t significand) {
#if TRELVANA_SOFT_EXTENDED
    return fp::Ext80::FromBits(signExponent, significand);
#else
    long double v = 0;
    std::memcpy(&v, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &signExponent, 2);
    return v;
#endif
}

}  // namespace trelvana::testing
