// The software type's 128-bit steps on x86-64: the compiler's product and
// shifts, and the processor's own 128-by-64-bit division (the compiler would
// call a library routine). Chosen by the build (core/CMakeLists.txt);
// included by trelvana/ext80.h only, which states what each step does.
#pragma once

#include <cstdint>
#include <type_traits>

#include "trelvana/wide_compiler.h"

namespace trelvana::fp::ext80 {

[[gnu::always_inline]] constexpr std::uint64_t Divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                                      std::uint64_t& rem) noexcept {
    if (std::is_constant_evaluated()) return DivideWide(hi, lo, d, rem);
    std::uint64_t q;
    __asm__("divq %4" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), "rm"(d) : "cc");
    return q;
}

}  // namespace trelvana::fp::ext80
