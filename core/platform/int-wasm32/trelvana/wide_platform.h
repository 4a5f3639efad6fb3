// The software type's 128-bit steps on WebAssembly, which has no 128-bit
// arithmetic: on 64-bit words, inline (trelvana/wide_words.h). Chosen by the
// build (core/CMakeLists.txt); included by trelvana/ext80.h only, which
// states what each step does.
#pragma once

#include <cstdint>
#include <type_traits>

#include "trelvana/wide_words.h"

namespace trelvana::fp::ext80 {

[[gnu::always_inline]] constexpr u128 MulWide(std::uint64_t a, std::uint64_t b) noexcept {
    return MulWideByWords(a, b);
}
[[gnu::always_inline]] constexpr u128 ShiftLeft(u128 v, int n) noexcept { return ShiftLeftByWords(v, n); }
[[gnu::always_inline]] constexpr u128 ShiftRight(u128 v, int n) noexcept { return ShiftRightByWords(v, n); }
// The library's 128-bit division goes bit by bit.
[[gnu::always_inline]] constexpr std::uint64_t Divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                                      std::uint64_t& rem) noexcept {
    if (std::is_constant_evaluated()) return DivideWide(hi, lo, d, rem);
    return DivideByDigits(hi, lo, d, rem);
}

}  // namespace trelvana::fp::ext80
