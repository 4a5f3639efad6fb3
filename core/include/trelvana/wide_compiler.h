// The software type's 128-bit product and shifts by the compiler's own
// 128-bit operations, for the platforms that have them inline (included by
// their trelvana/wide_platform.h; trelvana/ext80.h states what each does).
#pragma once

#include <cstdint>

#include "trelvana/wide_words.h"

namespace trelvana::fp::ext80 {

[[gnu::always_inline]] constexpr u128 MulWide(std::uint64_t a, std::uint64_t b) noexcept {
    return static_cast<u128>(a) * b;
}
[[gnu::always_inline]] constexpr u128 ShiftLeft(u128 v, int n) noexcept { return v << n; }
[[gnu::always_inline]] constexpr u128 ShiftRight(u128 v, int n) noexcept { return v >> n; }

}  // namespace trelvana::fp::ext80
