// The floating-point layer: the one place that decides when an extended value
// is rounded to double and when a step of the arithmetic faults.
//
// The calculator computes in the x87 80-bit format (64-bit significand, round
// to nearest, ties to even) and treats invalid operation, division by zero and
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

static_assert(LDBL_MANT_DIG == 64,
              "Trelvana computes in the x87 80-bit extended format: long double must have a "
              "64-bit significand (x86 or x86-64 with GCC or Clang, no -mlong-double-64/128)");

namespace trelvana::fp {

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

[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseZeroDivide();
[[noreturn]] void RaiseOverflow();

// An extended intermediate whose every operation is rounded to the 64-bit
// significand and checked for the faults above. Doubles and long doubles
// convert to it implicitly, so `Ext(D) / l * 0.5` runs left to right in
// extended precision, exactly like the formula reads.
class Ext {
public:
    constexpr Ext(long double v) noexcept : v_(v) {}  // NOLINT: implicit on purpose
    constexpr long double Value() const noexcept { return v_; }

    friend Ext operator+(Ext a, Ext b) { return Checked(a.v_ + b.v_, a.v_, b.v_); }
    friend Ext operator-(Ext a, Ext b) { return Checked(a.v_ - b.v_, a.v_, b.v_); }
    friend Ext operator*(Ext a, Ext b) { return Checked(a.v_ * b.v_, a.v_, b.v_); }
    friend Ext operator/(Ext a, Ext b) {
        if (b.v_ == 0 && a.v_ != 0 && std::isfinite(a.v_)) [[unlikely]]
            RaiseZeroDivide();
        return Checked(a.v_ / b.v_, a.v_, b.v_);
    }

private:
    static Ext Checked(long double r, long double a, long double b) {
        // r - r is 0 exactly for a finite r: a cheaper test than comparing
        // |r| with the largest extended value, which loads an 80-bit constant.
        if (!(r - r == 0)) [[unlikely]] {
            if (std::isnan(r)) {
                if (!std::isnan(a) && !std::isnan(b)) RaiseInvalidOp();
            } else if (std::isfinite(a) && std::isfinite(b)) {
                RaiseOverflow();
            }
        }
        return r;
    }
    long double v_;
};

// Rounds an extended value to the nearest double (ties to even).
// Raises EOverflow when a finite value lies beyond the double range; a value
// below it becomes a denormal or a zero without a word; infinities and NaNs
// pass unchanged.
//   Rounded(Ext(1) / 3)  == 0x1.5555555555555p-2
//   Rounded(1e400L)      raises EOverflow
//   Rounded(1e-400L)     == 0.0
inline double Rounded(Ext x) {
    const double d = static_cast<double>(x.Value());
    if (std::isinf(d) && std::isfinite(x.Value())) [[unlikely]]
        RaiseOverflow();
    return d;
}

}  // namespace trelvana::fp
