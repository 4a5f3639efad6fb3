// The floating-point layer: the one place that decides when an extended value
// is rounded to double and when a step of the arithmetic faults.
//
// The calculator computes in the x87 80-bit format (64-bit significand, round
// to nearest, ties to even), held either in the x87 unit's long double or in
// the project's software type (ext80.h), chosen when the project is configured and treats invalid operation, division by zero and
// overflow as faults that end the computation. Hardware traps would arrive as
// SIGFPE inside Qt or the C library, so the traps stay masked and every checked
// step looks at its operands and result instead:
//
//   invalid operation  a NaN made from operands that are not NaN
//                      (inf - inf, inf * 0, 0 / 0, inf / inf)   -> EInvalidOp
//   division by zero   a finite non-zero value divided by +-0   -> EZeroDivide
//   overflow           an infinity made from finite operands,
//                      or a finite value rounded to double that
//                      is beyond the double range               -> EOverflow
//
// Underflow, denormal operands and inexact results never fault. Arithmetic on
// a quiet NaN, or on an infinity with finite non-zero values, carries the
// special value on without a fault, as the x87 unit does with its masks.
#pragma once

#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>

#include "trelvana/ext80.h"

// The representation is chosen when the project is configured: the x87 unit's
// long double, or the software type with the same arithmetic bit for bit.
#ifndef TRELVANA_SOFT_EXTENDED
#define TRELVANA_SOFT_EXTENDED 0
#endif

#if !TRELVANA_SOFT_EXTENDED
static_assert(LDBL_MANT_DIG == 64,
              "the x87 representation needs long double in the x87 80-bit format (x86 or x86-64 with GCC or "
              "Clang, no -mlong-double-64/128); configure with -DTRELVANA_SOFT_EXTENDED=ON elsewhere");
#endif

namespace trelvana::fp {

// The software type's classification, on every build (the tests hold its
// values beside the x87 unit's).
constexpr bool IsNaN(Ext80 x) noexcept { return ext80::IsNaN(x); }
constexpr bool IsInf(Ext80 x) noexcept { return ext80::IsInf(x); }
constexpr bool IsFinite(Ext80 x) noexcept { return ext80::IsFinite(x); }

#if TRELVANA_SOFT_EXTENDED

using Real = Ext80;
inline constexpr bool kSoftExtended = true;

#if defined(__x86_64__)
// Extended values in software, but doubles are still compared and converted
// in the SSE unit: its settings are established as with the x87 unit (every
// exception masked, round to nearest, no flush-to-zero, no
// denormals-are-zero), by the outermost scope of a thread.
class Scope {
public:
    Scope() noexcept {
        if (sseDepth_++ == 0) EnterSse();
    }
    // For code that does no SSE arithmetic (the number conversions).
    struct X87Only {};
    explicit Scope(X87Only) noexcept : sse_(false) {}
    ~Scope() {
        if (sse_ && --sseDepth_ == 0 && (mxcsr_ & ~kMxcsrFlags) != kMxcsr) LeaveSse();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    static constexpr unsigned kMxcsr = 0x1F80;
    static constexpr unsigned kMxcsrFlags = 0x003F;

private:
    void EnterSse() noexcept;
    void LeaveSse() noexcept;

    static constinit inline thread_local int sseDepth_ = 0;
    bool sse_ = true;
    unsigned mxcsr_ = kMxcsr;  // the caller's, in the outermost scope
};
#elif defined(__aarch64__)
// Extended values in software, but doubles are still compared and converted
// by the floating-point unit: the outermost scope of a thread saves the
// caller's control register (FPCR) and loads round to nearest, flush-to-zero
// and default-NaN off, every trap disabled; the caller's value is back on
// leaving, also when an error object is leaving. The exception flags live in
// another register (FPSR) and are left as they are. Scopes nest.
class Scope {
public:
    Scope() noexcept {
        if (depth_++ == 0) Enter();
    }
    // For code that does no arithmetic on doubles (the number conversions).
    struct X87Only {};
    explicit Scope(X87Only) noexcept : outer_(false) {}
    ~Scope() {
        if (outer_ && --depth_ == 0 && fpcr_ != Ours(fpcr_)) Leave();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // The bits established: the rounding mode (RMode, bits 22-23), flush-to-
    // zero (FZ, 24), default NaN (DN, 25) and the trap enables (IOE DZE OFE
    // UFE IXE, bits 8-12; IDE, 15), all cleared. Other bits stay the caller's.
    static constexpr std::uint64_t kFpcrSettings = (UINT64_C(3) << 22) | (UINT64_C(1) << 24) |
                                                   (UINT64_C(1) << 25) | (UINT64_C(0x1F) << 8) |
                                                   (UINT64_C(1) << 15);
    static constexpr std::uint64_t Ours(std::uint64_t caller) noexcept { return caller & ~kFpcrSettings; }

private:
    void Enter() noexcept;
    void Leave() noexcept;

    static constinit inline thread_local int depth_ = 0;
    bool outer_ = true;
    std::uint64_t fpcr_ = 0;  // the caller's, in the outermost scope
};
#else
// Extended values in software: no unit settings to establish.
class Scope {
public:
    Scope() noexcept {}
    struct X87Only {};
    explicit Scope(X87Only) noexcept {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};
#endif

inline Real Abs(Real x) noexcept { return ext80::Abs(x); }
inline Real Infinity(bool negative) noexcept { return ext80::Infinity(negative); }
inline Real QuietNaN() noexcept { return Ext80::FromBits(0x7FFF, 0xC000000000000000ull); }
inline bool SignBit(Real x) noexcept { return x.Negative(); }
inline std::uint16_t SignExponentOf(Real x) noexcept { return x.SignExponent(); }
inline std::uint64_t SignificandOf(Real x) noexcept { return x.Significand(); }
// Nearest integer, ties to even, of an integral |x| < 2^63.
inline std::int64_t IntegerOf(Real x) noexcept { return ext80::ToInt64(x); }
inline double ToDouble(Real x) noexcept { return ext80::ToDouble(x); }
#if TRELVANA_SOFT_PLATFORM_LOGEXP
// Measuring builds only: the platform's logl and expl, so that a comparison
// with the x87 build can tell the differences that these two make.
inline Real Log(Real x) noexcept { return logl(ext80::ToLongDouble(x)); }
inline Real Exp(Real x) noexcept { return expl(ext80::ToLongDouble(x)); }
#else
// ln x and e^x, correctly rounded to 64 bits.
Real Log(Real x) noexcept;
Real Exp(Real x) noexcept;
#endif

#else

using Real = long double;
inline constexpr bool kSoftExtended = false;

// Establishes the calculator's floating-point settings for its lifetime: 64-bit
// significand, round to nearest, every x87 exception masked; in the SSE
// control register (where compares and conversions of doubles run) every
// exception masked, round to nearest, flush-to-zero and denormals-are-zero
// off. On destruction the caller's control settings are back as they were,
// also when an error object is leaving. Exception flags: a caller with every
// exception masked keeps the flags the arithmetic raised (sticky status, never
// a pending trap); a caller with some exception unmasked gets its own flags
// back exactly. Scopes nest.
class Scope {
public:
    // Inline: it runs on every conversion. A nested scope finds the x87
    // settings already in place and does nothing. Reading the SSE register
    // costs more than a whole conversion on some processors, so only the
    // outermost scope of a thread looks at it.
    Scope() noexcept {
        __asm__ __volatile__("fnstcw %0" : "=m"(control_));
        if (control_ != kControl) Enter();
        if (sseDepth_++ == 0) EnterSse();
    }
    // For code that does no SSE arithmetic (the number conversions): the x87
    // unit only.
    struct X87Only {};
    explicit Scope(X87Only) noexcept : sse_(false) {
        __asm__ __volatile__("fnstcw %0" : "=m"(control_));
        if (control_ != kControl) Enter();
    }
    ~Scope() {
        if (sse_ && --sseDepth_ == 0 && (mxcsr_ & ~kMxcsrFlags) != kMxcsr) LeaveSse();
        if (control_ != kControl) Leave();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // 64-bit significand, round to nearest, all six exceptions masked.
    static constexpr unsigned short kControl = 0x037F;
    // SSE: all six exceptions masked, round to nearest, no FTZ, no DAZ.
    static constexpr unsigned kMxcsr = 0x1F80;
    static constexpr unsigned kMxcsrFlags = 0x003F;

private:
    void Enter() noexcept;
    void Leave() noexcept;
    void EnterSse() noexcept;
    void LeaveSse() noexcept;

    static constinit inline thread_local int sseDepth_ = 0;
    unsigned short control_;  // the caller's
    unsigned short status_ = 0;
    bool sse_ = true;
    unsigned mxcsr_ = kMxcsr;  // the caller's, in the outermost scope
};

inline bool IsNaN(Real x) noexcept { return std::isnan(x); }
inline bool IsInf(Real x) noexcept { return std::isinf(x); }
// x - x is 0 exactly for a finite x: cheaper than comparing |x| with the
// largest extended value, which loads an 80-bit constant.
inline bool IsFinite(Real x) noexcept { return x - x == 0; }
inline Real Abs(Real x) noexcept { return std::fabs(x); }
inline Real Infinity(bool negative) noexcept { return negative ? -HUGE_VALL : HUGE_VALL; }
inline Real QuietNaN() noexcept { return __builtin_nanl(""); }
inline bool SignBit(Real x) noexcept { return std::signbit(x); }
inline std::uint16_t SignExponentOf(Real x) noexcept {
    std::uint16_t se;
    std::memcpy(&se, reinterpret_cast<const char*>(&x) + 8, sizeof se);
    return se;
}
inline std::uint64_t SignificandOf(Real x) noexcept {
    std::uint64_t s;
    std::memcpy(&s, &x, sizeof s);
    return s;
}
// An integral value below 2^63 as an integer: fistp under the scope's
// round-to-nearest, without the compiler's truncation-mode dance.
inline std::int64_t IntegerOf(Real x) noexcept {
    std::int64_t r;
    __asm__("fistpll %0" : "=m"(r) : "t"(x) : "st");
    return r;
}
inline double ToDouble(Real x) noexcept { return static_cast<double>(x); }
// The platform's logarithm and exponential: today's digits.
inline Real Log(Real x) noexcept { return logl(x); }
inline Real Exp(Real x) noexcept { return expl(x); }

#endif

[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseOverflow();

enum class Op { kAdd, kSub, kMul, kDiv };
enum class Fault { kNone, kInvalidOp, kZeroDivide, kOverflow };

// The one fault rule (the table at the top), for a step `a op b` that gave r,
// in either representation. Every fault leaves a result that is not finite,
// so a finite one costs a single test.
//   FaultOf(Op::kDiv, 1, 0, inf)     == Fault::kZeroDivide
//   FaultOf(Op::kSub, inf, inf, nan) == Fault::kInvalidOp
//   FaultOf(Op::kAdd, nan, 1, nan)   == Fault::kNone
template <class R>
constexpr Fault FaultOf(Op op, R a, R b, R r) noexcept {
    if (IsFinite(r)) [[likely]]
        return Fault::kNone;
    if (op == Op::kDiv && b == 0 && a != 0 && IsFinite(a)) return Fault::kZeroDivide;
    if (IsNaN(r)) return !IsNaN(a) && !IsNaN(b) ? Fault::kInvalidOp : Fault::kNone;
    return IsFinite(a) && IsFinite(b) ? Fault::kOverflow : Fault::kNone;
}
// Rounding x to the double d: a finite value beyond the double range.
template <class R>
constexpr Fault FaultOfRounding(R x, double d) noexcept {
    return std::isinf(d) && IsFinite(x) ? Fault::kOverflow : Fault::kNone;
}

// Raises the error object of a fault other than kNone.
[[noreturn]] void Raise(Fault fault);

// An extended intermediate whose every operation is rounded to the 64-bit
// significand and checked for the faults above. Doubles and long doubles
// convert to it implicitly, so `Ext(D) / l * 0.5` runs left to right in
// extended precision, exactly like the formula reads.
class Ext {
public:
    template <class T>
        requires std::convertible_to<T, Real>
    constexpr Ext(T v) noexcept : v_(Real(v)) {}  // NOLINT: implicit on purpose
    constexpr Real Value() const noexcept { return v_; }

    friend Ext operator+(Ext a, Ext b) { return Checked(Op::kAdd, a.v_, b.v_, a.v_ + b.v_); }
    friend Ext operator-(Ext a, Ext b) { return Checked(Op::kSub, a.v_, b.v_, a.v_ - b.v_); }
    friend Ext operator*(Ext a, Ext b) { return Checked(Op::kMul, a.v_, b.v_, a.v_ * b.v_); }
    friend Ext operator/(Ext a, Ext b) { return Checked(Op::kDiv, a.v_, b.v_, a.v_ / b.v_); }

private:
    static Ext Checked(Op op, Real a, Real b, Real r) {
        const Fault fault = FaultOf(op, a, b, r);
        if (fault != Fault::kNone) [[unlikely]]
            Raise(fault);
        return r;
    }
    Real v_;
};

// Rounds an extended value to the nearest double (ties to even).
// Raises EOverflow when a finite value lies beyond the double range; a value
// below it becomes a denormal or a zero without a word; infinities and NaNs
// pass unchanged.
//   Rounded(Ext(1) / 3)  == 0x1.5555555555555p-2
//   Rounded(1e400L)      raises EOverflow
//   Rounded(1e-400L)     == 0.0
inline double Rounded(Ext x) {
    const double d = ToDouble(x.Value());
    const Fault fault = FaultOfRounding(x.Value(), d);
    if (fault != Fault::kNone) [[unlikely]]
        Raise(fault);
    return d;
}

}  // namespace trelvana::fp
