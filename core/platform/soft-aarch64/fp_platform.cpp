// The aarch64 guard's register accesses.
#include <cstdint>

#include "trelvana/fp.h"

namespace trelvana::fp::detail {
namespace {

inline std::uint64_t LoadFpcr() {
    std::uint64_t value;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value));
    return value;
}
// The memory clobber keeps the compiler from moving memory accesses across the change of settings.
inline void StoreFpcr(std::uint64_t value) { __asm__ __volatile__("msr fpcr, %0" : : "r"(value) : "memory"); }

}  // namespace

// `caller` keeps the whole register for Leave; the write is skipped when the settings already
// match.
void Fpcr::Enter(Value& caller) noexcept {
    caller = LoadFpcr();
    if (Differs(caller)) StoreFpcr(Ours(caller));
}

void Fpcr::Leave(Value caller) noexcept { StoreFpcr(caller); }

}  // namespace trelvana::fp::detail
