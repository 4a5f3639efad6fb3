// The SSE unit's guard, where compares and conversions of doubles run on
// x86-64 (with the x87 unit or with the software type): the outermost scope
// of a thread establishes every exception masked, round to nearest, no
// flush-to-zero, no denormals-are-zero, and gives the caller's register back
// (trelvana/fp_outermost.h). Part of a platform's guard
// (trelvana/fp_platform.h); core/src/fp_sse.cpp holds the rest.
#pragma once

#include "trelvana/fp_outermost.h"

namespace trelvana::fp::detail {

inline constexpr unsigned kMxcsr = 0x1F80;       // all six exceptions masked, round to nearest, no FTZ, no DAZ
inline constexpr unsigned kMxcsrFlags = 0x003F;  // the exception flags

struct Mxcsr {
    using Value = unsigned;
    static constexpr Value kOurs = kMxcsr;
    static constexpr bool Differs(Value caller) noexcept { return (caller & ~kMxcsrFlags) != kMxcsr; }
    static void Enter(Value& caller) noexcept;
    static void Leave(Value caller) noexcept;
};

using SseState = OutermostScope<Mxcsr>;

}  // namespace trelvana::fp::detail
