// Powers of ten as extended values and the scaling by them: shared by the
// reading and the writing of number text. Internal to the core.
#pragma once

#include "trelvana/fp.h"

namespace trelvana::pow10 {

using fp::Real;

#include "pow10_tables.inc"

// 10^0 ... 10^22, exact as doubles.
inline constexpr double kPow10Exact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Kept inline: passing an extended value to a call goes through memory.
inline Real Scale(Real v, int n) {
    if (n == 0) return v;
    if (n <= -5120) return fp::SignBit(v) ? -0.0 : 0.0;
    const unsigned m = static_cast<unsigned>(n < 0 ? -n : n);
    const unsigned mid = (m / 32) % 16;
    const unsigned big = m / 512;
    // 10^0 ... 10^22 are exact as doubles, which load faster than 80-bit values.
    const Real small = m % 32 <= 22 ? Real(kPow10Exact[m % 32]) : kPow10Small[m % 32];
    if (n > 0) {
        v *= small;
        if (mid != 0) v *= kPow10Mid[mid];
        if (big != 0) v *= kPow10Big[big];
    } else {
        v /= small;
        if (mid != 0) v /= kPow10Mid[mid];
        if (big != 0) v /= kPow10Big[big];
    }
    return v;
}

}  // namespace trelvana::pow10
