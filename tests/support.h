// What the core's tests share: exact comparison of floating-point values,
// printed in hex and decimal; seeds and counts from the environment; the math
// library's reports and a recalculation's outcome, captured.
#pragma once

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "trelvana/errors.h"
#include "trelvana/fp.h"
#include "trelvana/mathlib.h"
#include "trelvana/numtext.h"
#include "trelvana/recalc.h"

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

// The software type's bits on any build, and its value in decimal.
inline std::string DescribeExt80(fp::Ext80 v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%04x:%016" PRIx64 " (%.21Lg)", v.SignExponent(), v.Significand(),
                  fp::ext80::ToLongDouble(v));
    return buf;
}

// A run's seed: the variable's value when set (so that a failure repeats),
// else a fresh one. The caller prints it.
inline std::uint64_t SeedFromEnvironment(const char* variable) {
    if (const char* s = std::getenv(variable)) return std::strtoull(s, nullptr, 0);
    return std::random_device{}() * 0x100000000ull + std::random_device{}();
}

inline long CountFromEnvironment(const char* variable, long fallback) {
    if (const char* s = std::getenv(variable)) return std::strtol(s, nullptr, 0);
    return fallback;
}

// The math library's reports made while it lives, in order.
class Reports {
public:
    Reports() : sink_([this](const std::string& t) { texts.push_back(t); }), scope_(sink_) {}
    std::vector<std::string> texts;

private:
    mathlib::ReportSink sink_;
    mathlib::ScopedReportSink scope_;
};

// What one recalculation did: reports in order, then one outcome.
struct Outcome {
    std::vector<std::string> reports;
    std::string result;  // "UNCHANGED", "RESULT <text>" or "<class>: <message>"

    mathlib::ReportSink Sink() {
        return [this](const std::string& t) { reports.push_back(t); };
    }
    void Set(const std::optional<NumberText>& r) { result = r ? "RESULT " + r->Str() : "UNCHANGED"; }
    void Set(const Exception& e) { result = std::string(e.ClassName()) + ": " + e.Message(); }
};

inline Outcome Recalc(const CoilTexts& texts, char mark = '.') {
    Outcome o;
    const mathlib::ReportSink sink = o.Sink();
    try {
        o.Set(RecalculateTexts(texts, mark, sink));
    } catch (const Exception& e) {
        o.Set(e);
    }
    return o;
}

}  // namespace trelvana::testing
