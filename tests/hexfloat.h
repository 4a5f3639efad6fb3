// Exact comparison of floating-point values, printed in hex and decimal.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace trelvana::testing {

inline std::string Describe(double v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%a (%.17g)", v, v);
    return buf;
}

inline std::string Describe(long double v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%La (%.21Lg)", v, v);
    return buf;
}

// Bit-for-bit equality (so -0 != +0 and NaN payloads count).
inline ::testing::AssertionResult SameBits(double actual, double expected) {
    if (std::memcmp(&actual, &expected, sizeof actual) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(actual) << ", want " << Describe(expected);
}

inline ::testing::AssertionResult SameBits(long double actual, long double expected) {
    // Only the 10 significant bytes of the 80-bit format take part.
    if (std::memcmp(&actual, &expected, 10) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(actual) << ", want " << Describe(expected);
}

// An 80-bit value from its sign/exponent field and 64-bit significand.
inline long double FromBits(std::uint16_t signExponent, std::uint64_t significand) {
    long double v = 0;
    std::memcpy(&v, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &signExponent, 2);
    return v;
}

}  // namespace trelvana::testing
