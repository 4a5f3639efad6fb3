// The software type on x86-64: extended values in software, but doubles are
// still compared and converted in the SSE unit, whose settings the guard
// establishes as with the x87 unit. Chosen by the build (core/CMakeLists.txt);
// included by trelvana/fp.h only, which states the contract.
#pragma once

#include "trelvana/fp_soft.h"
#include "trelvana/fp_sse.h"

namespace trelvana::fp::detail {

using ScopeState = SseState;
inline void EnterScope(ScopeState& s, bool doubles) noexcept { s.Enter(doubles); }
inline void LeaveScope(const ScopeState& s) noexcept { s.Leave(); }

}  // namespace trelvana::fp::detail
