// The x87 unit's part of the guard (the SSE part: core/src/fp_sse.cpp).
#include <cstdint>

#include "trelvana/fp.h"

namespace trelvana::fp::detail {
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
void EnterX87(ScopeState& s) noexcept {
    s.status = LoadStatus();
    StoreControl(kControl);
}

void LeaveX87(const ScopeState& s) noexcept {
    if ((s.control & kMaskBits) == kMaskBits) {
        StoreControl(s.control);
        return;
    }
    X87Env env;
    __asm__ __volatile__("fnstenv %0" : "=m"(env));
    env.status = static_cast<std::uint16_t>((env.status & ~kFlagBits) | (s.status & kFlagBits));
    env.control = s.control;
    __asm__ __volatile__("fldenv %0" : : "m"(env) : "memory");
}

}  // namespace trelvana::fp::detail
