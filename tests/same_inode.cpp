// Preloaded into trelvana-batch by its tests: every file has inode number 1,
// and standard output's and standard error's files are on a device of their
// own, as two files on different devices whose inode numbers happen to be
// equal.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int fstat(int fd, struct stat* st) {
    using Fstat = int (*)(int, struct stat*);
    static const Fstat real = reinterpret_cast<Fstat>(dlsym(RTLD_NEXT, "fstat"));
    const int result = real(fd, st);
    if (result == 0) {
        st->st_ino = 1;
        if (fd == STDOUT_FILENO || fd == STDERR_FILENO) st->st_dev ^= 0x5a5a;
    }
    return result;
}
