// The software type's 128-bit steps on a 64-bit target whose compiler has
// them inline. Chosen by the build (core/CMakeLists.txt); included by
// trelvana/ext80.h only, which states what each step does.
#pragma once

#include <cstdint>

#include "trelvana/wide_words.h"

namespace trelvana::fp::ext80 {

[[gnu::always_inline]] constexpr u128 MulWide(std::uint64_t a, std::uint64_t b) noexcept {
    return static_cast<u128>(a) * b;
}
[[gnu::always_inline]] constexpr u128 ShiftLeft(u128 v, int n) noexcept { return v << n; }
[[gnu::always_inline]] constexpr u128 ShiftRight(u128 v, int n) noexcept { return v >> n; }
[[gnu::always_inline]] constexpr std::uint64_t Divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                                      std::uint64_t& rem) noexcept {
    return DivideWide(hi, lo, d, rem);
}

}  // namespace trelvana::fp::ext80
