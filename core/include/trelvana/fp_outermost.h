// The guard of a control register that reading costs more than a whole
// conversion (SSE's MXCSR, aarch64's FPCR): only the outermost scope of a
// thread reads it, establishes the calculator's settings and, on leaving,
// writes the caller's value back where it differed. Part of a platform's
// guard (trelvana/fp_platform.h).
//
// Register provides:
//   Value                        the register's type
//   kOurs                        a value with the calculator's settings
//   Enter(Value& caller)         saves the caller's value, loads ours
//   Leave(Value caller)          gives the caller its value back
//   Differs(Value caller)        whether the caller's settings differ from ours
#pragma once

namespace trelvana::fp::detail {

template <class Register>
struct OutermostScope {
    using Value = typename Register::Value;
    bool active = true;              // false for code that does no arithmetic on doubles
    Value caller = Register::kOurs;  // the caller's, in the outermost scope
    static constinit inline thread_local int depth = 0;

    void Enter(bool doubles) noexcept {
        active = doubles;
        if (doubles && depth++ == 0) Register::Enter(caller);
    }
    void Leave() const noexcept {
        if (active && --depth == 0 && Register::Differs(caller)) Register::Leave(caller);
    }
};

}  // namespace trelvana::fp::detail
