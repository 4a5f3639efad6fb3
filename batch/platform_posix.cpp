// trelvana-batch's system calls on POSIX systems: write(2), read(2), poll(2)
// where a shared descriptor is non-blocking, open(2), fstat(2).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform.h"

namespace trelvana::batch::platform {
namespace {

// Waits until `fd` is ready for `events`: a descriptor set non-blocking by
// whoever shares it says EAGAIN instead of waiting itself. Returns 0, or the
// error of poll(2).
int WaitUntilReady(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR) return errno;
    return 0;
}

bool NonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

}  // namespace

std::vector<char*> Arguments(int argc, char** argv) { return std::vector<char*>(argv, argv + argc); }

void PrepareStandardStreams() {}

WriteResult WriteSome(int fd, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) return {static_cast<std::size_t>(n), nullptr};
        if (n == 0) return {};
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return {0, std::strerror(errno)};
        // On a non-blocking descriptor EAGAIN means "wait"; on a blocking
        // one poll(2) would say "ready" at once and the write fail again:
        // that is no progress, like a return of 0.
        if (!NonBlocking(fd)) return {};
        if (const int error = WaitUntilReady(fd, POLLOUT)) return {0, std::strerror(error)};
    }
}

ReadResult ReadSome(int fd, char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0) return {static_cast<std::size_t>(got), nullptr};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const int error = WaitUntilReady(fd, POLLIN);
            if (error == 0) continue;
            errno = error;
        }
        return {0, std::strerror(errno)};
    }
}

int OpenForReading(const char* path, const char*& error) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) error = std::strerror(errno);
    return fd;
}

void CloseInput(int fd) { ::close(fd); }

const char* CloseOutput(int fd, bool wroteAnything) {
    if (::close(fd) != 0 && !(errno == EBADF && !wroteAnything) && errno != EINTR) return std::strerror(errno);
    return nullptr;
}

std::optional<FileIdentity> RegularFileIdentity(int fd) {
    struct stat s {};
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) return std::nullopt;
    return FileIdentity{s.st_dev, s.st_ino};
}

}  // namespace trelvana::batch::platform
