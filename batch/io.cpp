/*
 * Gathers output in memory and writes it in blocks; the reason for a failed write travels from
 * WriteAll through TryFlush up to Flush or Finish. There a failure on standard error is dropped,
 * while one on any other descriptor ends the run in WriteFailed. Diagnostics go through the same
 * Output class as the answers, so the checks for standard error keep WriteFailed from being
 * entered again by its own message. Say and SayAt write their texts as given, so callers escape
 * outside text first.
 */
#include "io.h"

#include <charconv>
#include <cstdlib>

#include "platform.h"

namespace trelvana::batch {
namespace {

// A write(2) that keeps returning 0 makes no progress: after this many in a
// row the output counts as failed rather than being retried for ever.
constexpr int kMaxStalledWrites = 100;

// What writing a whole block ran into: nullptr when all of it was written,
// else the reason.
const char* WriteAll(int fd, const char* p, std::size_t left, bool& wrote) {
    int stalled = 0;
    while (left > 0) {
        const platform::WriteResult w = platform::WriteSome(fd, p, left);
        if (w.error != nullptr) return w.error;
        if (w.written == 0) {
            // The message spells the limit out, so a changed constant must stop the build here.
            static_assert(kMaxStalledWrites == 100);
            if (++stalled == kMaxStalledWrites) return "no progress (write returned 0 100 times in a row)";
            continue;
        }
        // Only stalls in a row count: a partial write of 1000 of 65536 bytes resets this and the
        // loop goes on with 64536.
        stalled = 0;
        wrote = true;
        p += w.written;
        left -= w.written;
    }
    return nullptr;
}

}  // namespace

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
            // Byte 0xE9 gives 'e' (14) and then '9'; with a signed char the index could be
            // negative.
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
    // Cleared after a failure too, so a half-written block is not sent twice.
    buffer_.clear();
    return failed;
}

Output& Messages() {
    static Output messages(platform::kStandardError);
    return messages;
}
void Say(std::string_view text) { Messages().Text("trelvana-batch: ", text, "\n"); }
void SayAt(std::string_view file, unsigned long long lineNumber, std::string_view text) {
    char number[24];
    // to_chars adds no NUL, so the length comes from its end pointer.
    const auto end = std::to_chars(number, number + sizeof number, lineNumber).ptr;
    Messages().Text("trelvana-batch: ", file, ":", std::string_view(number, static_cast<std::size_t>(end - number)),
                    ": ", text, "\n");
}

[[noreturn]] void WriteFailed(const char* reason) {
    Say(std::string("write error: ") + reason);
    // Output has no destructor that writes, so the message must be flushed before the exit.
    Messages().TryFlush();
    std::exit(2);
}

void Output::Flush() {
    const char* const failed = TryFlush();
    if (fd_ == platform::kStandardError) return;
    if (failed != nullptr) WriteFailed(failed);
}

void Output::Finish() {
    Flush();
    if (fd_ == platform::kStandardError) return;
    if (const char* const failed = platform::CloseOutput(fd_, wrote_)) WriteFailed(failed);
}

}  // namespace trelvana::batch
