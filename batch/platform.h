// What trelvana-batch asks of the operating system, one file per system
// (platform_posix.cpp, platform_win32.cpp); the rules built on it (blocks,
// the limit on writes without progress, line cutting, which file may not be
// read) are shared and live in io.cpp, lines.cpp and main.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace trelvana::batch::platform {

inline constexpr int kStandardInput = 0, kStandardOutput = 1, kStandardError = 2;

// The command line as the tool reads it: each argument as bytes (on Windows
// the UTF-16 command line in UTF-8, so a file name of any characters
// survives). The pointers live as long as the process.
std::vector<char*> Arguments(int argc, char** argv);

// Puts the standard streams in the state the line format needs: on Windows
// binary (no CR LF added, a byte 0x1A is data); nothing on POSIX.
void PrepareStandardStreams();

// One write of up to `size` bytes. A descriptor another program made
// non-blocking is waited for; an interrupted write is tried again.
//   written > 0: progress.   written == 0, error == nullptr: no progress (a
//   write returned 0, or EAGAIN on a blocking descriptor).   error: why it failed.
struct WriteResult {
    std::size_t written = 0;
    const char* error = nullptr;
};
WriteResult WriteSome(int fd, const char* data, std::size_t size);

// One read of up to `size` bytes, waiting on a non-blocking descriptor:
//   got > 0: bytes.   got == 0, error == nullptr: the end.   error: why not.
struct ReadResult {
    std::size_t got = 0;
    const char* error = nullptr;
};
ReadResult ReadSome(int fd, char* data, std::size_t size);

// Opens a file named by its bytes for reading, not inherited by children:
// the descriptor, or -1 with `error` set.
int OpenForReading(const char* path, const char*& error);
void CloseInput(int fd);
// Closes an output descriptor: nullptr, or the error that counts as a failed
// write (a delayed write failure). A descriptor closed from the start is no
// error when nothing was written to it.
const char* CloseOutput(int fd, bool wroteAnything);

// A regular file's identity, to refuse reading the file the tool writes:
// device and inode on POSIX, volume serial number and file index on Windows
// (whose inode numbers are 0). None for a pipe, a terminal or a device.
struct FileIdentity {
    unsigned long long volume = 0, file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> RegularFileIdentity(int fd);

}  // namespace trelvana::batch::platform
