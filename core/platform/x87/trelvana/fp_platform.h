// The x87 unit: the extended value is the platform's long double, and the
// guard establishes the x87 and the SSE settings. Chosen by the build
// (core/CMakeLists.txt) for x86 and x86-64 without TRELVANA_SOFT_EXTENDED;
// included by trelvana/fp.h only, which states the contract.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "trelvana/ext80.h"
#include "trelvana/fp_sse.h"

static_assert(LDBL_MANT_DIG == 64,
              "the x87 representation needs long double in the x87 80-bit format (x86 or x86-64 with GCC or "
              "Clang, no -mlong-double-64/128); configure with -DTRELVANA_SOFT_EXTENDED=ON elsewhere");

namespace trelvana::fp {

using Real = long double;

inline bool IsNaN(Real x) noexcept { return std::isnan(x); }
inline bool IsInf(Real x) noexcept { return std::isinf(x); }
// x - x is 0 exactly for a finite x: cheaper than comparing |x| with the
// largest extended value, which loads an 80-bit constant.
inline bool IsFinite(Real x) noexcept { return x - x == 0; }
inline Real Abs(Real x) noexcept { return std::fabs(x); }
inline Real Infinity(bool negative) noexcept { return negative ? -HUGE_VALL : HUGE_VALL; }
inline Real QuietNaN() noexcept { return __builtin_nanl(""); }
inline bool SignBit(Real x) noexcept { return std::signbit(x); }
inline std::uint16_t SignExponentOf(Real x) noexcept {
    std::uint16_t se;
    std::memcpy(&se, reinterpret_cast<const char*>(&x) + 8, sizeof se);
    return se;
}
inline std::uint64_t SignificandOf(Real x) noexcept {
    std::uint64_t s;
    std::memcpy(&s, &x, sizeof s);
    return s;
}
// An integral value below 2^63 as an integer: fistp under the scope's
// round-to-nearest, without the compiler's truncation-mode dance.
inline std::int64_t IntegerOf(Real x) noexcept {
    std::int64_t r;
    __asm__("fistpll %0" : "=m"(r) : "t"(x) : "st");
    return r;
}
inline double ToDouble(Real x) noexcept { return static_cast<double>(x); }
// The software type's logarithm and exponential, not the C library's logl
// and expl: those are not correctly rounded, and differ between C libraries
// (glibc, mingw-w64) in the last bit, which can decide a printed digit. The
// conversions copy the 80 bits.
inline Real Log(Real x) noexcept { return ext80::ToLongDouble(ext80::Log(Ext80(x))); }
inline Real Exp(Real x) noexcept { return ext80::ToLongDouble(ext80::Exp(Ext80(x))); }

namespace detail {

// 64-bit significand, round to nearest, all six exceptions masked.
inline constexpr unsigned short kControl = 0x037F;

struct ScopeState {
    unsigned short control;     // the caller's
    unsigned short status = 0;  // the caller's flags, when its control word differed
    SseState sse;
};

void EnterX87(ScopeState& s) noexcept;
void LeaveX87(const ScopeState& s) noexcept;

// Inline: it runs on every conversion. A nested scope finds the x87
// settings already in place and does nothing.
inline void EnterScope(ScopeState& s, bool doubles) noexcept {
    __asm__ __volatile__("fnstcw %0" : "=m"(s.control));
    if (s.control != kControl) EnterX87(s);
    s.sse.Enter(doubles);
}

inline void LeaveScope(const ScopeState& s) noexcept {
    s.sse.Leave();
    if (s.control != kControl) LeaveX87(s);
}

}  // namespace detail
}  // namespace trelvana::fp
