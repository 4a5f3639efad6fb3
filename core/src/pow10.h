// Powers of ten as extended values and the scaling by them: shared by the
// reading and the writing of number text. Internal to the core.
#pragma once

#include "trelvana/fp.h"

namespace trelvana::pow10 {

using fp::Real;

// Each entry is the extended value nearest to its power of ten, written from
// its bits so that no compiler's decimal conversion decides it.
// 10^0 ... 10^31
inline constexpr Real kPow10Small[32] = {
    0x8.000000000000000p-3L,  // 1e0
    0xa.000000000000000p+0L,  // 1e1
    0xc.800000000000000p+3L,  // 1e2
    0xf.a00000000000000p+6L,  // 1e3
    0x9.c40000000000000p+10L,  // 1e4
    0xc.350000000000000p+13L,  // 1e5
    0xf.424000000000000p+16L,  // 1e6
    0x9.896800000000000p+20L,  // 1e7
    0xb.ebc200000000000p+23L,  // 1e8
    0xe.e6b280000000000p+26L,  // 1e9
    0x9.502f90000000000p+30L,  // 1e10
    0xb.a43b74000000000p+33L,  // 1e11
    0xe.8d4a51000000000p+36L,  // 1e12
    0x9.184e72a00000000p+40L,  // 1e13
    0xb.5e620f480000000p+43L,  // 1e14
    0xe.35fa931a0000000p+46L,  // 1e15
    0x8.e1bc9bf04000000p+50L,  // 1e16
    0xb.1a2bc2ec5000000p+53L,  // 1e17
    0xd.e0b6b3a76400000p+56L,  // 1e18
    0x8.ac7230489e80000p+60L,  // 1e19
    0xa.d78ebc5ac620000p+63L,  // 1e20
    0xd.8d726b7177a8000p+66L,  // 1e21
    0x8.78678326eac9000p+70L,  // 1e22
    0xa.968163f0a57b400p+73L,  // 1e23
    0xd.3c21bcecceda100p+76L,  // 1e24
    0x8.4595161401484a0p+80L,  // 1e25
    0xa.56fa5b99019a5c8p+83L,  // 1e26
    0xc.ecb8f27f4200f3ap+86L,  // 1e27
    0x8.13f3978f8940984p+90L,  // 1e28
    0xa.18f07d736b90be5p+93L,  // 1e29
    0xc.9f2c9cd04674edfp+96L,  // 1e30
    0xf.c6f7c4045812296p+99L,  // 1e31
};
inline constexpr double kPow10Exact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// 10^(32*i), i = 0 ... 15
inline constexpr Real kPow10Mid[16] = {
    0x8.000000000000000p-3L,  // 1e0
    0x9.dc5ada82b70b59ep+103L,  // 1e32
    0xc.2781f49ffcfa6d5p+209L,  // 1e64
    0xe.fb3ab16c59b14a3p+315L,  // 1e96
    0x9.3ba47c980e98ce0p+422L,  // 1e128
    0xb.616a12b7fe617aap+528L,  // 1e160
    0xe.070f78d3927556bp+634L,  // 1e192
    0x8.a5296ffe33cc930p+741L,  // 1e224
    0xa.a7eebfb9df9de8ep+847L,  // 1e256
    0xd.226fc195c6a2f8cp+953L,  // 1e288
    0x8.1842f29f2cce376p+1060L,  // 1e320
    0x9.fa42700db900ad2p+1166L,  // 1e352
    0xc.4c5e310aef8aa17p+1272L,  // 1e384
    0xf.28a9c07e9b09c59p+1378L,  // 1e416
    0x9.57a4ae1ebf7f3d4p+1485L,  // 1e448
    0xb.83ed8dc0795a262p+1591L,  // 1e480
};
// 10^(512*i), i = 0 ... 9
inline constexpr Real kPow10Big[10] = {
    0x8.000000000000000p-3L,  // 1e0
    0xe.319a0aea60e91c7p+1697L,  // 1e512
    0xc.976758681750c17p+3398L,  // 1e1024
    0xb.2b8353b3993a7e4p+5099L,  // 1e1536
    0x9.e8b3b5dc53d5de5p+6800L,  // 1e2048
    0x8.ca554c020a1f0a6p+8501L,  // 1e2560
    0xf.9895d25d88b5a8bp+10201L,  // 1e3072
    0xd.d5dc8a2bf27f3f8p+11902L,  // 1e3584
    0xc.46052028a20979bp+13603L,  // 1e4096
    0xa.e3511626ed559f0p+15304L,  // 1e4608
};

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
