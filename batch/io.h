// trelvana-batch's output layer: blocks written through the system's write
// (platform.h), a limit on writes that make no progress, and the diagnostics
// on standard error with the texts from outside they name made safe to show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trelvana::batch {

inline constexpr std::size_t kChunk = 1 << 16;

// A text as read (a unit text, a file name), safe on a terminal and in the
// one-line message formats: printable ASCII as it is (backslash and quote
// escaped), every other byte as \xHH.
//   Escaped("c\x1b[2Jm") == "c\\x1b[2Jm"    Escaped("it's") == "it\\'s"
void AppendEscaped(std::string& escaped, std::string_view text);
std::string Escaped(std::string_view text);
// The same in single quotes, as unit texts and arguments are named.
void AppendQuoted(std::string& quoted, std::string_view text);
std::string Quoted(std::string_view text);

// A descriptor written through platform::WriteSome in blocks of kChunk. A
// write without progress (a return of 0, or EAGAIN on a blocking descriptor)
// counts towards the 100 in a row that make the output fail. Line is inline: it runs for every
// input line.
class Output {
public:
    explicit Output(int fd) : fd_(fd) { buffer_.reserve(2 * kChunk); }
    [[gnu::always_inline]] void Line(std::string_view tag) {
        buffer_.append(tag).append("\n");
        MaybeFlush();
    }
    [[gnu::always_inline]] void Line(std::string_view tag, std::string_view a) {
        buffer_.append(tag).append("\t").append(a).append("\n");
        MaybeFlush();
    }
    [[gnu::always_inline]] void Line(std::string_view tag, std::string_view a, std::string_view b) {
        buffer_.append(tag).append("\t").append(a).append("\t").append(b).append("\n");
        MaybeFlush();
    }
    template <class... Texts>
    void Text(const Texts&... texts) {
        (buffer_.append(std::string_view(texts)), ...);
        MaybeFlush();
    }
    // Writes what is held; nullptr, or why it could not (what was held is
    // dropped either way).
    const char* TryFlush();
    // The same; a failure of standard output ends the run (WriteFailed), one
    // of standard error has nowhere to be told.
    void Flush();
    // The last flush, then the close, whose error (a delayed write failure on
    // some file systems) counts like any other. A standard output closed from
    // the start is no failure when nothing was to be written to it.
    void Finish();

private:
    void MaybeFlush() {
        if (buffer_.size() >= kChunk) Flush();
    }
    const int fd_;
    std::string buffer_;
    bool wrote_ = false;
};

// Standard error: the diagnostics, in blocks, so that a flood of them costs
// about what the lines cost. A failure to write them has nowhere to be told.
Output& Messages();
// "trelvana-batch: text"
void Say(std::string_view text);
// A diagnostic about one line: "trelvana-batch: name:12: text".
void SayAt(std::string_view file, unsigned long long lineNumber, std::string_view text);

// Every failure of standard output ends the run with status 2, before any
// more input is read: the diagnostics so far, then the reason.
[[noreturn]] void WriteFailed(const char* reason);

}  // namespace trelvana::batch
