// The coil model: its constants, its branches, its faults and reports, and a
// check of its physics against the exact Nagaoka coefficient.
#include "trelvana/coil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "support.h"
#include "trelvana/errors.h"
#include "trelvana/mathlib.h"

namespace trelvana::coil {
namespace {

using testing::Reports;
using testing::SameBits;

TEST(Constants, RestOnTheTruncatedPi) {
    const double d = 3.14159265358;
    EXPECT_TRUE(SameBits(kPi, d));
    // 1/(3d): 3d is exact in 64 bits, so one division rounds it once.
    volatile long double three = 3, one = 1;
    EXPECT_TRUE(SameBits(kOneOverThreePi, one / (three * d)));
    EXPECT_TRUE(SameBits(kOneOverThreePi, testing::FromBits(0x3FFB, 0xD94CAF3DC098E5D6ull)));
    EXPECT_EQ(kTwoOverPi, 2 / d);
    // mu0 is 4 * pi * 1e-7 to the digits given.
    EXPECT_NEAR(kMu0, 4 * d * 1e-7, 1e-21);
}

TEST(CircleArea, IsRadiusSquaredTimesPiUnrounded) {
    volatile long double r = 0.01, pi = kPi;  // 0.02 * 0.5 rounds to the double 0.01
    EXPECT_TRUE(SameBits(CircleArea(0.02), r * r * pi));
    EXPECT_TRUE(SameBits(CircleArea(-0.02), CircleArea(0.02)));
}

struct ModelCase {
    double N, D, l;
    double K;  // the coefficient, to 1e-6
    double L;  // henries, relative 1e-5
};

TEST(CoilInductance, MatchesTheWorkedCoils) {
    const ModelCase cases[] = {
        {10, 0.01, 0.01, 0.6884227, 6.79446e-7},  // D == l: the fixed K
        {100, 0.01, 0.1, 0.958807, 9.46304e-6},   // long coil, x = 0.1
        {5, 0.05, 0.01, 0.319825, 1.97284e-6},    // short coil, y = 0.2
        {20, 0.02, 0.04, 0.818136, 3.22987e-6},
    };
    for (const auto& c : cases) {
        Reports reports;
        EXPECT_NEAR(NagaokaCoefficient(c.D, c.l), c.K, 1e-6) << c.D << " " << c.l;
        EXPECT_NEAR(CoilInductance(c.N, c.D, c.l) / c.L, 1.0, 1e-5) << c.N;
        EXPECT_TRUE(SameBits(CoilInductance(-c.N, c.D, c.l), CoilInductance(c.N, c.D, c.l)));
        EXPECT_TRUE(reports.texts.empty());
    }
    EXPECT_TRUE(SameBits(NagaokaCoefficient(0.01, 0.01), 0.6884227));
}

TEST(NagaokaCoefficient, TakesABranchOneBitAwayFromEquality) {
    const double l = 0.01;
    const double below = std::nextafter(l, 0.0);
    const double above = std::nextafter(l, 1.0);
    EXPECT_NEAR(NagaokaCoefficient(below, l), 0.68842432, 5e-9);
    EXPECT_TRUE(SameBits(NagaokaCoefficient(below, l), LongCoilCoefficient(below, l)));
    EXPECT_NEAR(NagaokaCoefficient(above, l), 0.68842254, 5e-9);
    EXPECT_TRUE(SameBits(NagaokaCoefficient(above, l), ShortCoilCoefficient(above, l)));
    // Signed comparison: a negative length makes every positive D the larger.
    Reports reports;
    EXPECT_TRUE(std::isnan(NagaokaCoefficient(0.02, -0.01)));
    EXPECT_EQ(reports.texts, std::vector<std::string>{"log: DOMAIN error"});
}

// The exact coefficient of a current sheet, from complete elliptic integrals
// of modulus k = D / sqrt(D^2 + l^2).
double ExactNagaoka(double D, double l) {
    const double h = std::hypot(D, l);
    const double k = D / h, kp = l / h;
    const double K = std::comp_ellint_1(k), E = std::comp_ellint_2(k);
    return 4 / (3 * std::numbers::pi * kp) * ((kp * kp) / (k * k) * (K - E) + E - k);
}

TEST(NagaokaCoefficient, AgreesWithTheEllipticIntegralsWithin3ppm) {
    // D/l from 0.001 to 1000, 60 points a decade: both branches and the seam.
    double worst = 0, worstRatio = 0;
    for (int i = -180; i <= 180; ++i) {
        const double ratio = std::pow(10.0, i / 60.0);
        const double l = 0.05, D = l * ratio;
        const double rel = std::fabs(NagaokaCoefficient(D, l) / ExactNagaoka(D, l) - 1);
        if (rel > worst) worst = rel, worstRatio = ratio;
    }
    EXPECT_LT(worst, 3e-6) << "worst at D/l = " << worstRatio;
    std::printf("largest deviation from the exact coefficient: %.2f ppm at D/l = %g\n", worst * 1e6, worstRatio);
}

// The closed forms evaluated straight, in extended precision, in their own
// order: the model's rounding steps may move the result by a few double ulps,
// a wrong constant or a swapped term moves it by far more.
long double ReferenceInductance(long double N, long double D, long double l) {
    const long double pi = 3.14159265358L;
    long double K;
    if (D == l) {
        K = 0.6884227L;
    } else if (D < l) {
        const long double x = D / l, x2 = x * x;
        K = (1 + 0.383901L * x2 + 0.017108L * x2 * x2) / (1 + 0.258952L * x2) - 4 * x / (3 * pi);
    } else {
        const long double y = l / D, y2 = y * y;
        K = 2 / pi * y *
            ((std::log(4 * D / l) - 0.5L) * (1 + 0.383901L * y2 + 0.017108L * y2 * y2) / (1 + 0.258952L * y2) +
             0.093842L * y2 + 0.002029L * y2 * y2 - 0.000801L * y2 * y2 * y2);
    }
    return K * 4 * pi * 1e-7L * N * N * (pi * D * D / 4) / l;
}

TEST(CoilInductance, AgreesWithTheClosedFormsOnRandomCoils) {
    const unsigned seed = 20261216;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> turns(1, 2000), logSize(-4, 0);
    Reports reports;
    for (int i = 0; i < 20000; ++i) {
        const double N = std::floor(turns(rng)), D = std::pow(10.0, logSize(rng)), l = std::pow(10.0, logSize(rng));
        const long double want = ReferenceInductance(N, D, l);
        const double got = CoilInductance(N, D, l);
        ASSERT_LE(std::fabs(got / want - 1), 1e-14L) << "seed " << seed << ": N=" << N << " D=" << D << " l=" << l;
    }
    EXPECT_TRUE(reports.texts.empty());
}

TEST(CoilInductance, ReportsOverflowingPowersAndGoesOn) {
    Reports reports;
    EXPECT_TRUE(SameBits(CoilInductance(1e155, 1, 1), std::numeric_limits<double>::infinity()));
    EXPECT_EQ(reports.texts, std::vector<std::string>{"pow: OVERFLOW error"});
}

TEST(CoilInductance, ReportsTheLogarithmsDomainAndGivesNaN) {
    Reports reports;
    EXPECT_TRUE(std::isnan(CoilInductance(10, 0.05, -0.01)));
    EXPECT_EQ(reports.texts, std::vector<std::string>{"log: DOMAIN error"});
}

TEST(CoilInductance, StopsAtTheFirstFaultingStepAfterItsReports) {
    struct Case {
        const char* what;
        double N, D, l;
        std::vector<std::string> reports;  // made before the fault
        std::string fault;
    };
    const std::string pow = "pow: OVERFLOW error";
    const Case cases[] = {
        {"M beyond the double range", 1e154, 1, 1e-7, {}, "EOverflow"},
        {"the area beyond the double range", 1, 1e160, 1e200, {}, "EOverflow"},
        {"long coil with infinite x^2: inf / inf", 1, -1e100, 1e-60, {pow, pow, pow}, "EInvalidOp"},
        {"short coil with infinite y^4: inf - inf",
         1,
         1e-100,
         -1e-20,
         {"log: DOMAIN error", pow, pow, pow},
         "EInvalidOp"},
        {"short coil whose 4D/l overflows", 1, 1e-10, 1e-318, {}, "EOverflow"},
        {"zero length", 1, 1, 0, {}, "EZeroDivide"},
        {"zero diameter, negative length", 1, 0, -1, {}, "EZeroDivide"},
    };
    for (const auto& c : cases) {
        Reports reports;
        std::string fault = "none";
        try {
            CoilInductance(c.N, c.D, c.l);
        } catch (const Exception& e) {
            fault = e.ClassName();
        }
        EXPECT_EQ(fault, c.fault) << c.what;
        EXPECT_EQ(reports.texts, c.reports) << c.what;
    }
}

TEST(CoilInductance, ZeroDiameterWithPositiveLengthIsZero) {
    Reports reports;
    EXPECT_TRUE(SameBits(CoilInductance(10, 0, 1), 0.0));
    EXPECT_TRUE(reports.texts.empty());
}

}  // namespace
}  // namespace trelvana::coil
