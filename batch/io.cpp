#include "io.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace trelvana::batch {
namespace {

// A write(2) that keeps returning 0 makes no progress: after this many in a
// row the output counts as failed rather than being retried for ever.
constexpr int kMaxStalledWrites = 100;

// What write(2) of a whole block ran into: nullptr when all of it was
// written, else the reason.
const char* WriteAll(int fd, const char* p, std::size_t left, bool& wrote) {
    int stalled = 0;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return std::strerror(errno);
            // On a non-blocking descriptor EAGAIN means "wait"; on a blocking
            // one poll(2) would say "ready" at once and the write fail again:
            // that is no progress, like a return of 0.
            if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0 && (flags & O_NONBLOCK) != 0) {
                if (const int error = WaitUntilReady(fd, POLLOUT)) return std::strerror(error);
                continue;
            }
        }
        if (n <= 0) {
            static_assert(kMaxStalledWrites == 100);
            if (++stalled == kMaxStalledWrites) return "no progress (write returned 0 100 times in a row)";
            continue;
        }
        stalled = 0;
        wrote = true;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return nullptr;
}

}  // namespace

int WaitUntilReady(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0)
        if (errno != EINTR) return errno;
    return 0;
}

void AppendEscaped(std::string& escaped, std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '\'') {
            escaped += '\\';
            escaped += ch;
        } else if (c >= 0x20 && c < 0x7F) {
            escaped += ch;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            escaped += "\\x";
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        }
    }
}
std::string Escaped(std::string_view text) {
    std::string escaped;
    AppendEscaped(escaped, text);
    return escaped;
}
void AppendQuoted(std::string& quoted, std::string_view text) {
    quoted += '\'';
    AppendEscaped(quoted, text);
    quoted += '\'';
}
std::string Quoted(std::string_view text) {
    std::string quoted;
    AppendQuoted(quoted, text);
    return quoted;
}

const char* Output::TryFlush() {
    const char* const failed = buffer_.empty() ? nullptr : WriteAll(fd_, buffer_.data(), buffer_.size(), wrote_);
    buffer_.clear();
    return failed;
}

Output& Messages() {
    static Output messages(STDERR_FILENO);
    return messages;
}
void Say(std::string_view text) { Messages().Text("trelvana-batch: ", text, "\n"); }
void SayAt(std::string_view file, unsigned long long lineNumber, std::string_view text) {
    char number[24];
    const auto end = std::to_chars(number, number + sizeof number, lineNumber).ptr;
    Messages().Text("trelvana-batch: ", file, ":", std::string_view(number, static_cast<std::size_t>(end - number)),
                    ": ", text, "\n");
}

[[noreturn]] void WriteFailed(const char* reason) {
    Say(std::string("write error: ") + reason);
    Messages().TryFlush();
    std::exit(2);
}

void Output::Flush() {
    const char* const failed = TryFlush();
    if (fd_ == STDERR_FILENO) return;
    if (failed != nullptr) WriteFailed(failed);
}

void Output::Finish() {
    Flush();
    if (fd_ == STDERR_FILENO) return;
    if (::close(fd_) != 0 && !(errno == EBADF && !wrote_) && errno != EINTR) WriteFailed(std::strerror(errno));
}

}  // namespace trelvana::batch
