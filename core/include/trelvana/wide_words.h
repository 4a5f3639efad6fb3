// 128-bit unsigned integers for the software 80-bit type (ext80.h), and the
// steps on them written with 64-bit words only, for a target without 128-bit
// arithmetic of its own (WebAssembly): the compiler would call library
// routines there, each result passed back through memory. Compiled and
// checked on every target against the compiler's own 128-bit operations;
// which ones a build uses is its platform's choice (trelvana/wide_platform.h).
#pragma once

#include <bit>
#include <cstdint>

namespace trelvana::fp::ext80 {

__extension__ using u128 = unsigned __int128;  // GCC and Clang on every 64-bit target

constexpr u128 Join(std::uint64_t high, std::uint64_t low) noexcept { return (static_cast<u128>(high) << 64) | low; }
constexpr std::uint64_t High(u128 v) noexcept { return static_cast<std::uint64_t>(v >> 64); }
constexpr std::uint64_t Low(u128 v) noexcept { return static_cast<std::uint64_t>(v); }

// The full product of two 64-bit words, from four 32-bit products.
//   MulWideByWords(2^64 - 1, 2^64 - 1) == Join(2^64 - 2, 1)
constexpr u128 MulWideByWords(std::uint64_t a, std::uint64_t b) noexcept {
    const std::uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);  // below 3 * 2^32
    return Join(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFF));
}

// v << n and v >> n, 0 <= n < 128, on the two halves.
constexpr u128 ShiftLeftByWords(u128 v, int n) noexcept {
    if (n == 0) return v;
    if (n >= 64) return Join(Low(v) << (n - 64), 0);
    return Join((High(v) << n) | (Low(v) >> (64 - n)), Low(v) << n);
}
constexpr u128 ShiftRightByWords(u128 v, int n) noexcept {
    if (n == 0) return v;
    if (n >= 64) return High(v) >> (n - 64);
    return Join(High(v) >> n, (Low(v) >> n) | (High(v) << (64 - n)));
}

// q = (hi:lo) / d and the remainder, for hi < d, with two 64-bit divisions of
// 32-bit digits (Knuth's algorithm D, as in Hacker's Delight's divlu).
constexpr std::uint64_t DivideByDigits(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                       std::uint64_t& rem) noexcept {
    constexpr std::uint64_t b = std::uint64_t{1} << 32;
    const int s = std::countl_zero(d);
    d <<= s;
    const std::uint64_t dh = d >> 32, dl = d & 0xFFFFFFFF;
    const std::uint64_t n32 = (hi << s) | (s == 0 ? 0 : lo >> (64 - s));
    const std::uint64_t n10 = lo << s;
    const std::uint64_t n1 = n10 >> 32, n0 = n10 & 0xFFFFFFFF;
    std::uint64_t q1 = n32 / dh, r = n32 - q1 * dh;
    while (q1 >= b || q1 * dl > b * r + n1) {
        --q1;
        r += dh;
        if (r >= b) break;
    }
    const std::uint64_t n21 = n32 * b + n1 - q1 * d;
    std::uint64_t q0 = n21 / dh;
    r = n21 - q0 * dh;
    while (q0 >= b || q0 * dl > b * r + n0) {
        --q0;
        r += dh;
        if (r >= b) break;
    }
    rem = (n21 * b + n0 - q0 * d) >> s;
    return q1 * b + q0;
}

// The same division by the compiler's 128-bit operations.
constexpr std::uint64_t DivideWide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t& rem) noexcept {
    const u128 n = Join(hi, lo);
    const std::uint64_t q = static_cast<std::uint64_t>(n / d);
    rem = static_cast<std::uint64_t>(n - static_cast<u128>(q) * d);
    return q;
}

}  // namespace trelvana::fp::ext80
