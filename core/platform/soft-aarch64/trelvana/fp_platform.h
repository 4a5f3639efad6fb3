// The software type on aarch64: extended values in software, but doubles are
// still compared and converted by the floating-point unit. The outermost
// scope of a thread saves the caller's control register (FPCR) and loads
// round to nearest, flush-to-zero and default-NaN off, every trap disabled;
// the caller's value is back on leaving, also when an error object is
// leaving. The exception flags live in another register (FPSR) and are left
// as they are. Chosen by the build (core/CMakeLists.txt); included by
// trelvana/fp.h only, which states the contract.
#pragma once

#include <cstdint>

#include "trelvana/fp_outermost.h"
#include "trelvana/fp_soft.h"

namespace trelvana::fp::detail {

// The bits established: the rounding mode (RMode, bits 22-23), flush-to-
// zero (FZ, 24), default NaN (DN, 25) and the trap enables (IOE DZE OFE
// UFE IXE, bits 8-12; IDE, 15), all cleared. Other bits stay the caller's.
inline constexpr std::uint64_t kFpcrSettings =
    (UINT64_C(3) << 22) | (UINT64_C(1) << 24) | (UINT64_C(1) << 25) | (UINT64_C(0x1F) << 8) | (UINT64_C(1) << 15);

// The outermost scope's register (trelvana/fp_outermost.h).
struct Fpcr {
    using Value = std::uint64_t;
    static constexpr Value kOurs = 0;
    static constexpr Value Ours(Value caller) noexcept { return caller & ~kFpcrSettings; }
    static constexpr bool Differs(Value caller) noexcept { return caller != Ours(caller); }
    static void Enter(Value& caller) noexcept;
    static void Leave(Value caller) noexcept;
};

using ScopeState = OutermostScope<Fpcr>;
inline void EnterScope(ScopeState& s, bool doubles) noexcept { s.Enter(doubles); }
inline void LeaveScope(const ScopeState& s) noexcept { s.Leave(); }

}  // namespace trelvana::fp::detail
