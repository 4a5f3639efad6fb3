// Preloaded into trelvana-batch by its tests: the first
// TRELVANA_WRITE_STALLS writes to standard output (every one when it says
// "always") write nothing and return 0, as a device that makes no progress.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    static long left = [] {
        const char* stalls = std::getenv("TRELVANA_WRITE_STALLS");
        if (stalls == nullptr) return 0L;
        return std::strcmp(stalls, "always") == 0 ? -1L : std::strtol(stalls, nullptr, 10);
    }();
    if (fd == STDOUT_FILENO && size > 0 && left != 0) {
        if (left > 0) --left;
        return 0;
    }
    return real(fd, buffer, size);
}
