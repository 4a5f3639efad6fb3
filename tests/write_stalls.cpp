// Preloaded into trelvana-batch by its tests: writes to standard output that
// move nothing, as a device that makes no progress. TRELVANA_WRITE_STALLS is
// "always" (every write stalls), or counts in turn: writes that stall, then
// bytes that go through one at a time, then writes that stall, ... after
// which writes go through: "99" stalls 99 times, "99 1 1" stalls 99 times,
// moves one byte, stalls once more. A stall returns 0, or -1 with EAGAIN when
// TRELVANA_WRITE_STALL_ERROR says EAGAIN (the descriptor stays blocking).
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Plan {
    bool always = false;
    bool eagain = false;
    std::vector<long> counts;  // stalls, bytes, stalls, ...
    std::size_t step = 0;
};

Plan& ThePlan() {
    static Plan plan = [] {
        Plan p;
        const char* error = std::getenv("TRELVANA_WRITE_STALL_ERROR");
        p.eagain = error != nullptr && std::strcmp(error, "EAGAIN") == 0;
        const char* stalls = std::getenv("TRELVANA_WRITE_STALLS");
        if (stalls == nullptr) return p;
        if (std::strcmp(stalls, "always") == 0) {
            p.always = true;
            return p;
        }
        for (char* end = nullptr;; stalls = end) {
            const long n = std::strtol(stalls, &end, 10);
            if (end == stalls) break;
            p.counts.push_back(n);
        }
        return p;
    }();
    return plan;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    Plan& plan = ThePlan();
    if (fd != STDOUT_FILENO || size == 0) return real(fd, buffer, size);
    while (!plan.always && plan.step < plan.counts.size() && plan.counts[plan.step] == 0) ++plan.step;
    const bool stall = plan.always || (plan.step < plan.counts.size() && plan.step % 2 == 0);
    if (stall) {
        if (!plan.always) --plan.counts[plan.step];
        if (plan.eagain) {
            errno = EAGAIN;
            return -1;
        }
        return 0;
    }
    if (plan.step < plan.counts.size()) {  // a byte at a time
        const ssize_t n = real(fd, buffer, 1);
        if (n == 1) --plan.counts[plan.step];
        return n;
    }
    return real(fd, buffer, size);
}
