#include "trelvana/fp.h"

#include <cstdint>
#include <string>

#include "trelvana/errors.h"

namespace trelvana::fp {
namespace {

// x87 control word: 64-bit significand, round to nearest, all exceptions masked.
constexpr unsigned short kControl = 0x037F;
constexpr unsigned short kFlagBits = 0x00FF;  // IE DE ZE OE UE PE, stack fault, summary

thread_local int depth = 0;

// fnstenv/fldenv image in 32-bit protected mode layout.
struct X87Env {
    std::uint16_t control, pad0, status, pad1, tags, pad2;
    std::uint32_t rest[4];
};

inline unsigned short LoadControl() {
    unsigned short cw;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    return cw;
}
inline void StoreControl(unsigned short cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw) : "memory"); }
inline unsigned short LoadStatus() {
    unsigned short sw;
    __asm__ __volatile__("fnstsw %0" : "=m"(sw));
    return sw;
}

}  // namespace

// The usual case is cheap: flags clear on entry, so fnclex restores them. Only
// a caller that arrives with flags already raised pays for an environment
// image, and then only its control and status words are put back: the tag word
// must stay as it is, since a live result may sit in st(0).
Scope::Scope() noexcept {
    if (depth++ != 0) return;
    outermost_ = true;
    control_ = LoadControl();
    status_ = LoadStatus();
    if (control_ != kControl) StoreControl(kControl);
}

Scope::~Scope() {
    --depth;
    if (!outermost_) return;
    if ((status_ & kFlagBits) == 0) {
        __asm__ __volatile__("fnclex" ::: "memory");
    } else {
        X87Env env;
        __asm__ __volatile__("fnstenv %0" : "=m"(env));
        env.status = static_cast<std::uint16_t>((env.status & ~kFlagBits) | (status_ & kFlagBits));
        env.control = control_;
        __asm__ __volatile__("fldenv %0" : : "m"(env) : "memory");
        return;
    }
    if (control_ != kControl) StoreControl(control_);
}

void RaiseInvalidOp() { throw EInvalidOp(std::string(kInvalidOpMessage)); }
void RaiseZeroDivide() { throw EZeroDivide(std::string(kZeroDivideMessage)); }
void RaiseOverflow() { throw EOverflow(std::string(kOverflowMessage)); }

}  // namespace trelvana::fp
