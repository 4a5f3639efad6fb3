// Prints the bits of the build's logarithm and exponential (fp::Log,
// fp::Exp) on arguments drawn as the calculator draws them: every positive
// double's logarithm (random bit patterns, values near 1, realistic sizes)
// and the exponential of y * log(x) for the powers outside the multiplied
// window. Two builds that print the same lines compute the same digits
// wherever the calculator uses these functions; the Windows build's test
// compares its lines with the Linux x87 build's.
//   logexp_bits COUNT SEED
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "trelvana/fp.h"

namespace {

void Print(char what, double argument, trelvana::fp::Real value) {
    std::printf("%c %016" PRIx64 " %04x%016" PRIx64 "\n", what, std::bit_cast<std::uint64_t>(argument),
                trelvana::fp::SignExponentOf(value), trelvana::fp::SignificandOf(value));
}

}  // namespace

int main(int argc, char** argv) {
    using trelvana::fp::Real;
    const long count = argc > 1 ? std::atol(argv[1]) : 100000;
    std::mt19937_64 rng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261218);
    const auto uniform = [&] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
    trelvana::fp::Scope scope;
    for (long i = 0; i < count; ++i) {
        // Any positive normal or subnormal double.
        const double any = std::bit_cast<double>(rng() & 0x7FEF'FFFF'FFFF'FFFFull);
        // Near 1, where the logarithm is hardest.
        const double near1 = 1 + (uniform() - 0.5) * std::ldexp(1.0, -static_cast<int>(rng() % 52));
        // Sizes people type, in metres: 1e-4 .. 1e2 (one exact constant and
        // one rounding: the same argument on every system).
        static constexpr double kDecades[] = {1e-4, 1e-3, 1e-2, 1e-1, 1, 10};
        const double typed = (1 + 9 * uniform()) * kDecades[rng() % 6];
        for (const double x : {any, near1, typed}) Print('l', x, trelvana::fp::Log(x));
        // The power's exponential: y * log|x| for |x| outside 2^-128 .. 2^128.
        const int y = 2 * static_cast<int>(1 + rng() % 3);
        const int e = 128 + static_cast<int>(rng() % 896);
        const double x = std::ldexp(1 + uniform(), (rng() & 1) ? e : -e - 1);
        const Real t = Real(y) * trelvana::fp::Log(x);
        if (std::fabs(static_cast<double>(t)) < 11356) Print('e', x * y, trelvana::fp::Exp(t));
    }
    return 0;
}
