// The software type's logarithm and exponential against GNU MPFR at a 64-bit
// precision (correctly rounded to nearest), bit for bit, over the arguments
// the power and logarithm functions pass them, and on arguments built to lie
// near a rounding boundary. The seed is printed; TRELVANA_MPFR_SEED repeats a
// run, TRELVANA_MPFR_ARGUMENTS sets the count per function.
#include <gmp.h>
#include <mpfr.h>

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "support.h"
#include "trelvana/fp.h"

namespace trelvana {
namespace {

using fp::Ext80;

std::uint64_t SeedOfRun() { return testing::SeedFromEnvironment("TRELVANA_MPFR_SEED"); }
long ArgumentsPerFunction() { return testing::CountFromEnvironment("TRELVANA_MPFR_ARGUMENTS", 5'500'000); }

// MPFR values and the software type, exactly, both ways.
class Oracle {
public:
    Oracle() {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
        mpfr_inits2(64, x_, y_, static_cast<mpfr_ptr>(nullptr));
        mpfr_init2(wide_, 256);
        mpz_init(z_);
    }
    ~Oracle() {
        mpfr_clears(x_, y_, wide_, static_cast<mpfr_ptr>(nullptr));
        mpz_clear(z_);
    }

    void Set(mpfr_ptr target, Ext80 a) {
        const fp::ext80::Unpacked u = fp::ext80::Normalize(a);
        mpz_set_ui(z_, static_cast<unsigned long>(u.sig));
        mpfr_set_z_2exp(target, z_, u.exponent - Ext80::kBias - 63, MPFR_RNDN);
        if (a.Negative()) mpfr_neg(target, target, MPFR_RNDN);
    }
    // A finite non-zero MPFR value of 64 bits in the normal extended range.
    Ext80 Get(mpfr_srcptr v) {
        if (mpfr_zero_p(v)) return Ext80::FromBits(mpfr_signbit(v) ? 0x8000 : 0, 0);
        const mpfr_exp_t e = mpfr_get_z_2exp(z_, v);
        const bool negative = mpz_sgn(z_) < 0;
        mpz_abs(z_, z_);
        std::uint64_t sig = mpz_get_ui(z_);
        int shift = 0;
        while (!(sig >> 63)) {
            sig <<= 1;
            ++shift;
        }
        const long exponent = e - shift + 63 + Ext80::kBias;
        return Ext80::FromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent), sig);
    }

    Ext80 Log(Ext80 a) {
        Set(x_, a);
        mpfr_log(y_, x_, MPFR_RNDN);
        return Get(y_);
    }
    Ext80 Exp(Ext80 a) {
        Set(x_, a);
        mpfr_exp(y_, x_, MPFR_RNDN);
        return Get(y_);
    }
    // The exact result's distance from the nearest halfway point between two
    // 64-bit values, in units of the last place (0 .. 0.5), from 256 bits.
    double DistanceFromHalfway(Ext80 a, bool exp) {
        Set(x_, a);
        if (exp) mpfr_exp(wide_, x_, MPFR_RNDN);
        else mpfr_log(wide_, x_, MPFR_RNDN);
        mpfr_abs(wide_, wide_, MPFR_RNDN);
        mpfr_mul_2si(wide_, wide_, 63 - mpfr_get_exp(wide_) + 1, MPFR_RNDN);  // significand in [2^63, 2^64)
        mpfr_frac(wide_, wide_, MPFR_RNDN);
        mpfr_sub_d(wide_, wide_, 0.5, MPFR_RNDN);
        return std::abs(mpfr_get_d(wide_, MPFR_RNDN));
    }
    // The 64-bit value nearest to ln or exp of a halfway point m: its
    // logarithm or exponential lies close to m.
    Ext80 NearInverseOfHalfway(Ext80 below, bool ofExp) {
        mpfr_set_prec(wide_, 65);
        Set(wide_, below);
        mpfr_nextabove(wide_);  // the 65-bit point halfway to the next 64-bit value
        if (ofExp) mpfr_log(y_, wide_, MPFR_RNDN);
        else mpfr_exp(y_, wide_, MPFR_RNDN);
        mpfr_set_prec(wide_, 256);
        return Get(y_);
    }

private:
    mpfr_t x_, y_, wide_;
    mpz_t z_;
};

bool Same(Ext80 a, Ext80 b) { return a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand(); }

struct Tally {
    long arguments = 0, mismatches = 0, hard = 0;
    double closest = 0.5;
};

void Check(Oracle& oracle, Ext80 x, bool exp, Tally& tally, bool measure) {
    const Ext80 got = exp ? fp::Exp(x) : fp::Log(x);
    const Ext80 want = exp ? oracle.Exp(x) : oracle.Log(x);
    ++tally.arguments;
    if (measure) {
        const double d = oracle.DistanceFromHalfway(x, exp);
        if (d < 1.0 / 4096) ++tally.hard;
        if (d < tally.closest) tally.closest = d;
    }
    if (!Same(got, want) && ++tally.mismatches <= 10)
        ADD_FAILURE() << (exp ? "exp " : "log ") << testing::DescribeExt80(x) << ": got " << testing::DescribeExt80(got)
                      << ", MPFR " << testing::DescribeExt80(want);
}

void Report(const char* what, const Tally& t, bool measured = false) {
    std::printf("  %s: %ld arguments, %ld mismatches", what, t.arguments, t.mismatches);
    if (measured) std::printf("; %ld within 2^-12 ulp of a halfway point, closest %.3g ulp", t.hard, t.closest);
    std::printf("\n");
}

TEST(Ext80Math, LogarithmIsCorrectlyRounded) {
    const std::uint64_t seed = SeedOfRun();
    const long n = ArgumentsPerFunction();
    std::printf("log vs MPFR: seed 0x%016" PRIx64 " (TRELVANA_MPFR_SEED)\n", seed);
    std::mt19937_64 rng(seed);
    Oracle oracle;
    Tally random, nearOne, wide, hard;
    for (long i = 0; i < n; ++i) {
        switch (i % 8) {
            case 0:
            case 1:
            case 2: {  // every positive double, denormals included
                const double d = std::bit_cast<double>(rng() >> 1);
                if (!std::isfinite(d) || d == 0) break;
                Check(oracle, Ext80(d), false, random, false);
                break;
            }
            case 3: {  // doubles near 1, where the result is small
                const int k = static_cast<int>(rng() % 50);
                const double d = 1.0 + std::ldexp(static_cast<double>(static_cast<std::int64_t>(rng()) >> 11), -52 - k);
                if (d > 0) Check(oracle, Ext80(d), false, nearOne, false);
                break;
            }
            case 4: {  // 64-bit values anywhere
                const std::uint16_t e = static_cast<std::uint16_t>(1 + rng() % 0x7FFE);
                Check(oracle, Ext80::FromBits(e, rng() | Ext80::kIntegerBit), false, wide, false);
                break;
            }
            default: {  // near a halfway point of the result
                const std::uint16_t e = static_cast<std::uint16_t>(0x3FFF - 40 + rng() % 54);  // |ln x| to 2^13
                const Ext80 m = Ext80::FromBits(static_cast<std::uint16_t>(e | ((rng() & 1) ? 0x8000 : 0)),
                                                rng() | Ext80::kIntegerBit);
                if (static_cast<double>(m) > 11355 || static_cast<double>(m) < -11355) break;
                Check(oracle, oracle.NearInverseOfHalfway(m, false), false, hard, true);
                break;
            }
        }
    }
    // Every 2^-17 step of the significand and its neighbours: the ends of
    // both reductions' intervals, and of the range around 1 whose sum is
    // taken in floating point, on both sides of 1 and far from it.
    Tally steps;
    for (std::uint64_t step = 0; step < (1u << 17); ++step) {
        const std::uint64_t sig = Ext80::kIntegerBit | (step << 46);
        const std::uint16_t far = static_cast<std::uint16_t>(0x3FFF + 1 + rng() % 0x3FFE);
        for (const std::uint64_t s : {sig - 1, sig, sig + 1}) {
            if (!(s & Ext80::kIntegerBit)) continue;
            for (const std::uint16_t e : {std::uint16_t{0x3FFE}, std::uint16_t{0x3FFF}, far})
                Check(oracle, Ext80::FromBits(e, s), false, steps, false);
        }
    }
    Report("random doubles", random);
    Report("doubles near 1", nearOne);
    Report("64-bit values", wide);
    Report("near halfway", hard, true);
    Report("steps of 2^-17", steps);
    EXPECT_GT(hard.hard, 0);  // the construction does reach the boundaries
}

TEST(Ext80Math, ExponentialIsCorrectlyRounded) {
    const std::uint64_t seed = SeedOfRun() ^ 0x9e3779b97f4a7c15ull;
    const long n = ArgumentsPerFunction();
    std::printf("exp vs MPFR: seed 0x%016" PRIx64 "\n", seed);
    std::mt19937_64 rng(seed);
    Oracle oracle;
    Tally range, small, hard;
    std::uniform_real_distribution<double> uniform(-709.78125, 709.78125);
    for (long i = 0; i < n; ++i) {
        switch (i % 4) {
            case 0:
            case 1: {  // what the power function passes: y ln|x| with |t| < 709.78125
                const Ext80 t = Ext80(uniform(rng)) * Ext80(1.0 + std::ldexp(static_cast<double>(rng() >> 11), -64));
                Check(oracle, t, true, range, false);
                break;
            }
            case 2: {  // small magnitudes, where e^t is near 1
                const std::uint16_t e = static_cast<std::uint16_t>(0x3FFF - 70 + rng() % 70);
                Check(oracle,
                      Ext80::FromBits(static_cast<std::uint16_t>(e | ((rng() & 1) ? 0x8000 : 0)),
                                      rng() | Ext80::kIntegerBit),
                      true, small, false);
                break;
            }
            default: {  // near a halfway point: t the logarithm of one, rounded
                const bool above = rng() & 1;
                const std::uint64_t sig = (rng() >> (14 + rng() % 30)) | (above ? Ext80::kIntegerBit : ~0ull << 20);
                const Ext80 y = Ext80::FromBits(above ? 0x3FFF : 0x3FFE, sig | Ext80::kIntegerBit);
                const Ext80 t = oracle.NearInverseOfHalfway(y, true);
                if (fp::ext80::IsZero(t)) break;
                Check(oracle, t, true, hard, true);
                break;
            }
        }
    }
    Report("|t| < 709.78125", range);
    Report("small |t|", small);
    Report("near halfway", hard, true);
    EXPECT_GT(hard.hard, 0);
}

}  // namespace
}  // namespace trelvana
