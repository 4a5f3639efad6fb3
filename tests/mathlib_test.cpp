// The power and logarithm functions: exact squaring inside the window, e^t
// outside it, and which calls report what.
#include "trelvana/mathlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "support.h"

namespace trelvana::mathlib {
namespace {

using testing::Reports;
using testing::SameBits;

const fp::Real kInf = fp::Infinity(false);

TEST(Power, SquaresInExtendedPrecisionInsideTheWindow) {
    Reports reports;
    const double x = 0x1.0000000000001p0;  // 1 + 2^-52
    // x^2 keeps 64 bits of the exact 1 + 2^-51 + 2^-104.
    EXPECT_TRUE(SameBits(Power(x, 2), 1.0L + 0x1p-51L));
    // x^4 = (x*x)^2, each product rounded to 64 bits: 1 + 2^-50 + 2^-102 -> 1 + 2^-50.
    EXPECT_TRUE(SameBits(Power(x, 4), 1.0L + 0x1p-50L));
    // x^6 = ((x*x)*x)^2 = (1 + 3*2^-52)^2 -> 1 + 6*2^-52 after rounding.
    EXPECT_TRUE(SameBits(Power(x, 6), 1.0L + 0x6p-52L));
    // 0.1^2 in extended, not rounded to double.
    const fp::Real tenth = 0.1;
    EXPECT_TRUE(SameBits(Power(0.1, 2), tenth * tenth));
    EXPECT_TRUE(SameBits(Power(-3, 2), 9.0L));
    EXPECT_TRUE(SameBits(Power(-2, 6), 64.0L));
    EXPECT_TRUE(SameBits(Power(-2, 4), 16.0L));
    // Window edges: the lower edge is inside, the upper edge outside.
    EXPECT_TRUE(SameBits(Power(0x1p-256, 2), 0x1p-512L));
    EXPECT_TRUE(SameBits(Power(0x1p-128, 4), 0x1p-512L));
    EXPECT_TRUE(reports.texts.empty());
}

TEST(Power, UsesTheExponentialOutsideTheWindow) {
    Reports reports;
    // 2^256 squared by e^(2 ln 2^256): within a few extended ulps of 2^512.
    EXPECT_NEAR(static_cast<double>(Power(0x1p256, 2) / 0x1p512L), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(Power(-0x1p200, 4) / 0x1p800L), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(Power(0x1p-150, 6) * 0x1p900L), 1.0, 1e-15);
    EXPECT_TRUE(reports.texts.empty());
}

// Both edges of each window, exactly: the edge value inside is a square of
// squares of the extended value; the neighbour outside is e^(y ln|x|), which
// differs from the exact power in the last bits.
TEST(Power, WindowEdgesAreExact) {
    Reports reports;
    const struct {
        double low, high;  // window [low, high)
        double exponents[2];
    } windows[] = {
        {0x1p-256, 0x1p256, {2, 2}},
        {0x1p-128, 0x1p128, {4, 6}},
    };
    for (const auto& w : windows) {
        for (double y : w.exponents) {
            const double inside[] = {w.low, std::nextafter(w.high, 0.0), -w.low};
            const double outside[] = {std::nextafter(w.low, 0.0), w.high, -w.high};
            for (double x : inside) {
                const fp::Real b = x;
                const fp::Real s = b * b;
                const fp::Real want = y == 2 ? s : y == 4 ? s * s : (s * b) * (s * b);
                EXPECT_TRUE(SameBits(Power(x, y), want)) << testing::Describe(x) << " ^ " << y << " inside";
            }
            for (double x : outside) {
                const fp::Real want = fp::Exp(fp::Real(y) * fp::Log(std::fabs(x)));
                const fp::Real got = Power(x, y);
                EXPECT_TRUE(SameBits(got, want)) << testing::Describe(x) << " ^ " << y << " outside";
            }
        }
    }
    EXPECT_TRUE(reports.texts.empty());
}

TEST(Power, ReportsOverflowAndUnderflowsSilentlyAtTheExponentLimit) {
    struct Case {
        double base, exponent;
        bool overflow;  // else: zero without a report
    };
    // The limit is y * ln|x| = 709.78125, just below ln(DBL_MAX).
    const double limit2 = std::exp(709.78125 / 2);  // about 1.34e154
    const Case cases[] = {
        {1e155, 2, true},      {-1e155, 2, true},     {limit2 * (1 + 1e-12), 2, true},
        {1.17e77, 4, true},    {2.5e51, 6, true},     {7.4e-155, 2, false},
        {8.6e-78, 4, false},   {4.2e-52, 6, false},   {0.0, 2, false},
        {-0.0, 4, false},      {0x1p-1074, 6, false},  // denormal base
        {0x1p-1023, 2, false},
    };
    for (const auto& c : cases) {
        Reports reports;
        const fp::Real r = Power(c.base, c.exponent);
        if (c.overflow) {
            EXPECT_TRUE(SameBits(r, kInf)) << c.base << "^" << c.exponent;
            EXPECT_EQ(reports.texts, std::vector<std::string>{"pow: OVERFLOW error"}) << c.base;
        } else {
            EXPECT_TRUE(SameBits(r, 0.0L)) << c.base << "^" << c.exponent;
            EXPECT_TRUE(reports.texts.empty()) << c.base;
        }
    }
    Reports reports;
    EXPECT_TRUE(fp::IsFinite(Power(limit2 * (1 - 1e-12), 2)));
    EXPECT_TRUE(fp::IsFinite(Power(1.15e77, 4)));
    EXPECT_TRUE(fp::IsFinite(Power(2.3e51, 6)));
    EXPECT_GT(Power(7.5e-155, 2), 0.0L);
    EXPECT_GT(Power(8.7e-78, 4), 0.0L);
    EXPECT_GT(Power(4.3e-52, 6), 0.0L);
    EXPECT_TRUE(reports.texts.empty());
}

TEST(Ln, ReportsDomainAndSingularityWithTheirSubstitutes) {
    {
        Reports reports;
        EXPECT_TRUE(SameBits(Ln(1.0), 0.0L));
        EXPECT_NEAR(static_cast<double>(Ln(8.0)), 2.0794415416798357, 1e-16);
        EXPECT_LT(Ln(0x1p-1026), 0.0L);  // a positive denormal at the edge is computed
        EXPECT_TRUE(reports.texts.empty());
    }
    const struct {
        double x;
        const char* report;
        bool nan;  // else -inf
    } cases[] = {
        {-2.0, "log: DOMAIN error", true},      {-0x1p-1026, "log: DOMAIN error", true},
        {-1e300, "log: DOMAIN error", true},    {0.0, "log: SING error", false},
        {-0.0, "log: SING error", false},       {0x1p-1027, "log: SING error", false},
        {-0x1p-1074, "log: SING error", false},
    };
    for (const auto& c : cases) {
        Reports reports;
        const fp::Real r = Ln(c.x);
        if (c.nan) {
            EXPECT_TRUE(fp::IsNaN(r)) << c.x;
        } else {
            EXPECT_TRUE(SameBits(r, -kInf)) << c.x;
        }
        EXPECT_EQ(reports.texts, std::vector<std::string>{c.report}) << c.x;
    }
}

TEST(ReportError, DeclinesAllButUnderflowAndTotalLoss) {
    Reports reports;
    for (auto kind : {ErrorKind::Domain, ErrorKind::Sing, ErrorKind::Overflow, ErrorKind::Underflow, ErrorKind::TLoss,
                      ErrorKind::PLoss})
        ReportError(kind, "pow");
    EXPECT_EQ(reports.texts, (std::vector<std::string>{"pow: DOMAIN error", "pow: SING error", "pow: OVERFLOW error",
                                                       "pow: PLOSS error"}));
}

// The sink is held by reference: a temporary would dangle, so it must not compile.
static_assert(std::is_constructible_v<ScopedReportSink, const ReportSink&>);
static_assert(std::is_constructible_v<ScopedReportSink, ReportSink&>);
static_assert(!std::is_constructible_v<ScopedReportSink, ReportSink&&>);
static_assert(!std::is_constructible_v<ScopedReportSink, ReportSink>);
static_assert(!std::is_constructible_v<ScopedReportSink, void (*)(const std::string&)>);
static_assert(!std::is_constructible_v<ScopedReportSink, decltype([](const std::string&) {})>);

TEST(ScopedReportSink, NestsAndRestores) {
    Reports outer;
    {
        Reports inner;
        Ln(-1);
        EXPECT_EQ(inner.texts.size(), 1u);
    }
    Ln(0);
    EXPECT_EQ(outer.texts, std::vector<std::string>{"log: SING error"});
}

}  // namespace
}  // namespace trelvana::mathlib
