// The software type's 128-bit steps on a 64-bit target whose compiler has
// them inline, the division included. Chosen by the build
// (core/CMakeLists.txt); included by trelvana/ext80.h only, which states what
// each step does.
#pragma once

#include <cstdint>

#include "trelvana/wide_compiler.h"

namespace trelvana::fp::ext80 {

[[gnu::always_inline]] constexpr std::uint64_t Divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                                      std::uint64_t& rem) noexcept {
    return DivideWide(hi, lo, d, rem);
}

}  // namespace trelvana::fp::ext80
