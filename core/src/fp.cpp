#include "trelvana/fp.h"

#include <cstdint>
#include <string>

#include "trelvana/errors.h"

namespace trelvana::fp {

#if !TRELVANA_SOFT_EXTENDED

namespace {

constexpr unsigned short kFlagBits = 0x00FF;  // IE DE ZE OE UE PE, stack fault, summary
constexpr unsigned short kMaskBits = 0x003F;  // IM DM ZM OM UM PM

// fnstenv/fldenv image in 32-bit protected mode layout.
struct X87Env {
    std::uint16_t control, pad0, status, pad1, tags, pad2;
    std::uint32_t rest[4];
};

inline void StoreControl(unsigned short cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw) : "memory"); }
inline unsigned short LoadStatus() {
    unsigned short sw;
    __asm__ __volatile__("fnstsw %0" : "=m"(sw));
    return sw;
}

}  // namespace

// Exception flags are sticky status, not settings. A caller that runs with
// every exception masked (every Linux program by default) keeps whatever the
// calculator's arithmetic raised: clearing x87 flags costs more than a whole
// conversion. A caller with any exception unmasked gets its flags back
// exactly, so that no flag of ours is left pending against its traps. Only
// control and status words are put back: the tag word must stay as it is,
// since a live result may sit in st(0).
void Scope::Enter() noexcept {
    status_ = LoadStatus();
    StoreControl(kControl);
}

void Scope::Leave() noexcept {
    if ((control_ & kMaskBits) == kMaskBits) {
        StoreControl(control_);
        return;
    }
    X87Env env;
    __asm__ __volatile__("fnstenv %0" : "=m"(env));
    env.status = static_cast<std::uint16_t>((env.status & ~kFlagBits) | (status_ & kFlagBits));
    env.control = control_;
    __asm__ __volatile__("fldenv %0" : : "m"(env) : "memory");
}

#endif

#if !TRELVANA_SOFT_EXTENDED || defined(__x86_64__)

namespace {

constexpr unsigned kMxcsrMasks = 0x1F80;  // IM DM ZM OM UM PM of the SSE unit

inline void StoreMxcsr(unsigned value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value) : "memory"); }
inline unsigned LoadMxcsr() {
    unsigned value;
    __asm__ __volatile__("stmxcsr %0" : "=m"(value));
    return value;
}

}  // namespace

void Scope::EnterSse() noexcept {
    mxcsr_ = LoadMxcsr();
    if ((mxcsr_ & ~kMxcsrFlags) != kMxcsr) StoreMxcsr(kMxcsr | (mxcsr_ & kMxcsrFlags));
}

// SSE flags never trap when loaded, but an unmasked caller gets exactly its
// own back, as with the x87 unit.
void Scope::LeaveSse() noexcept {
    const unsigned ours = (mxcsr_ & kMxcsrMasks) == kMxcsrMasks ? LoadMxcsr() & kMxcsrFlags : 0;
    StoreMxcsr(mxcsr_ | ours);
}

#endif

#if TRELVANA_SOFT_EXTENDED && defined(__aarch64__)

namespace {

inline std::uint64_t LoadFpcr() {
    std::uint64_t value;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
    return value;
}
inline void StoreFpcr(std::uint64_t value) { __asm__ __volatile__("msr fpcr, %0" : : "r"(value) : "memory"); }

}  // namespace

void Scope::Enter() noexcept {
    fpcr_ = LoadFpcr();
    if (fpcr_ != Ours(fpcr_)) StoreFpcr(Ours(fpcr_));
}

void Scope::Leave() noexcept { StoreFpcr(fpcr_); }

#endif

void RaiseInvalidOp() { throw EInvalidOp(std::string(kInvalidOpMessage)); }
void RaiseZeroDivide() { throw EZeroDivide(std::string(kZeroDivideMessage)); }
void RaiseOverflow() { throw EOverflow(std::string(kOverflowMessage)); }

void Raise(Fault fault) {
    switch (fault) {
        case Fault::kInvalidOp: RaiseInvalidOp();
        case Fault::kZeroDivide: RaiseZeroDivide();
        case Fault::kOverflow: RaiseOverflow();
        case Fault::kNone: break;
    }
    __builtin_unreachable();  // no caller raises kNone
}

}  // namespace trelvana::fp
