// The floating-point layer: the one place that decides when an extended value
// is rounded to double and when a step of the arithmetic faults.
//
// The calculator computes in the x87 80-bit format (64-bit significand, round
// to nearest, ties to even), held either in the x87 unit's long double or in
// the project's software type (ext80.h), chosen when the project is configured and treats invalid operation, division
// by zero and overflow as faults that end the computation. Hardware traps would arrive as SIGFPE inside Qt or the C
// library, so the traps stay masked and every checked step looks at its operands and result instead:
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

#ifndef TRELVANA_SOFT_EXTENDED
#define TRELVANA_SOFT_EXTENDED 0
#endif

namespace trelvana::fp {

// The software type's classification, on every build (the tests hold its
// values beside the x87 unit's).
constexpr bool IsNaN(Ext80 x) noexcept { return ext80::IsNaN(x); }
constexpr bool IsInf(Ext80 x) noexcept { return ext80::IsInf(x); }
constexpr bool IsFinite(Ext80 x) noexcept { return ext80::IsFinite(x); }

}  // namespace trelvana::fp

// The platform: the representation and the guard of the unit settings, one
// header and source file per platform, chosen when the project is configured
// (core/CMakeLists.txt: core/platform/x87, soft-x86-64, soft-aarch64, soft).
// Each provides, in trelvana::fp:
//   Real                the extended value: the x87 unit's long double, or Ext80
//   IsNaN IsInf IsFinite Abs Infinity QuietNaN SignBit SignExponentOf
//   SignificandOf IntegerOf ToDouble Log Exp    on Real
//   detail::ScopeState, detail::EnterScope(state, doubles), detail::LeaveScope(state)
//                       what Scope keeps of the caller's settings, and the
//                       steps that establish and restore them
#include "trelvana/fp_platform.h"

namespace trelvana::fp {

// Establishes the calculator's floating-point settings for its lifetime: on
// the x87 unit a 64-bit significand, round to nearest, every exception
// masked; in the unit where doubles are compared and converted (SSE, the
// aarch64 FPCR) every exception masked or trap disabled, round to nearest,
// flush-to-zero and denormals-are-zero (default NaN) off. On destruction the
// caller's control settings are back as they were, also when an error object
// is leaving. Exception flags: a caller with every exception masked keeps the
// flags the arithmetic raised (sticky status, never a pending trap); a caller
// with some exception unmasked gets its own flags back exactly. Scopes nest;
// only the outermost one of a thread touches the double unit's register.
class Scope {
public:
    Scope() noexcept { detail::EnterScope(state_, true); }
    // For code that does no arithmetic on doubles (the number conversions):
    // the x87 unit only, where there is one.
    struct X87Only {};
    explicit Scope(X87Only) noexcept { detail::EnterScope(state_, false); }
    ~Scope() { detail::LeaveScope(state_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    detail::ScopeState state_;
};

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

    // Inline even where the software type's steps make them large: a call
    // per step costs the formulas more than the code size.
    [[gnu::always_inline]] friend Ext operator+(Ext a, Ext b) { return Checked(Op::kAdd, a.v_, b.v_, a.v_ + b.v_); }
    [[gnu::always_inline]] friend Ext operator-(Ext a, Ext b) { return Checked(Op::kSub, a.v_, b.v_, a.v_ - b.v_); }
    [[gnu::always_inline]] friend Ext operator*(Ext a, Ext b) { return Checked(Op::kMul, a.v_, b.v_, a.v_ * b.v_); }
    [[gnu::always_inline]] friend Ext operator/(Ext a, Ext b) { return Checked(Op::kDiv, a.v_, b.v_, a.v_ / b.v_); }

private:
    [[gnu::always_inline]] static Ext Checked(Op op, Real a, Real b, Real r) {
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
