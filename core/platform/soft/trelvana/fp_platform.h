// The software type on any other processor: no unit settings to establish.
// Chosen by the build (core/CMakeLists.txt); included by trelvana/fp.h only,
// which states the contract.
#pragma once

#include "trelvana/fp_soft.h"

namespace trelvana::fp::detail {

struct ScopeState {};
inline void EnterScope(ScopeState&, bool) noexcept {}
inline void LeaveScope(const ScopeState&) noexcept {}

}  // namespace trelvana::fp::detail
