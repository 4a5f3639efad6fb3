// Preloaded into trelvana-batch by its tests: closing standard output fails
// with EIO after the descriptor is closed, as on a file system that reports a
// delayed write error only at the close.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

extern "C" int close(int fd) {
    using Close = int (*)(int);
    static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    const int result = real(fd);
    if (fd == STDOUT_FILENO && result == 0) {
        errno = EIO;
        return -1;
    }
    return result;
}
