// The SSE unit's guard, where compares and conversions of doubles run on
// x86-64 (with the x87 unit or with the software type): the outermost scope
// of a thread establishes every exception masked, round to nearest, no
// flush-to-zero, no denormals-are-zero, and gives the caller's register back.
// Reading the register costs more than a whole conversion on some
// processors, so only the outermost scope looks at it. Part of a platform's
// guard (trelvana/fp_platform.h); core/src/fp_sse.cpp holds the rest.
#pragma once

namespace trelvana::fp::detail {

inline constexpr unsigned kMxcsr = 0x1F80;       // all six exceptions masked, round to nearest, no FTZ, no DAZ
inline constexpr unsigned kMxcsrFlags = 0x003F;  // the exception flags

struct SseState {
    bool active = true;       // false for code that does no arithmetic on doubles
    unsigned mxcsr = kMxcsr;  // the caller's, in the outermost scope
};

inline constinit thread_local int sseDepth = 0;

void EnterSse(SseState& s) noexcept;
void LeaveSse(const SseState& s) noexcept;

inline void EnterSseScope(SseState& s, bool doubles) noexcept {
    s.active = doubles;
    if (doubles && sseDepth++ == 0) EnterSse(s);
}

inline void LeaveSseScope(const SseState& s) noexcept {
    if (s.active && --sseDepth == 0 && (s.mxcsr & ~kMxcsrFlags) != kMxcsr) LeaveSse(s);
}

}  // namespace trelvana::fp::detail
