#include "trelvana/fp_sse.h"

namespace trelvana::fp::detail {
namespace {

constexpr unsigned kMxcsrMasks = 0x1F80;  // IM DM ZM OM UM PM of the SSE unit

inline void StoreMxcsr(unsigned value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value) : "memory"); }
inline unsigned LoadMxcsr() {
    unsigned value;
    __asm__ __volatile__("stmxcsr %0" : "=m"(value));
    return value;
}

}  // namespace

void Mxcsr::Enter(Value& caller) noexcept {
    caller = LoadMxcsr();
    if (Differs(caller)) StoreMxcsr(kMxcsr | (caller & kMxcsrFlags));
}

// SSE flags never trap when loaded, but an unmasked caller gets exactly its
// own back, as with the x87 unit.
void Mxcsr::Leave(Value caller) noexcept {
    const unsigned ours = (caller & kMxcsrMasks) == kMxcsrMasks ? LoadMxcsr() & kMxcsrFlags : 0;
    StoreMxcsr(caller | ours);
}

}  // namespace trelvana::fp::detail
