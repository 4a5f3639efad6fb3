// trelvana-batch's system calls on Windows: the C run time's descriptors in
// binary mode, the command line and file names in UTF-16, a file's identity
// from its handle.
#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform.h"

namespace trelvana::batch::platform {
namespace {

// The C run time reads and writes at most INT_MAX bytes at once.
unsigned int Clamped(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size); }

std::string Utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();  // the NUL
    return bytes;
}

}  // namespace

std::vector<char*> Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<char*>(argv, argv + argc);
    // Held for the life of the process, as argv is.
    static std::vector<std::string> held;
    held.clear();
    for (int i = 0; i < count; ++i) held.push_back(Utf8(wide[i]));
    ::LocalFree(wide);
    std::vector<char*> arguments;
    for (auto& a : held) arguments.push_back(a.data());
    return arguments;
}

void PrepareStandardStreams() {
    // Text mode would turn LF into CR LF on output and end input at a byte
    // 0x1A.
    for (const int fd : {kStandardInput, kStandardOutput, kStandardError}) ::_setmode(fd, _O_BINARY);
}

WriteResult WriteSome(int fd, const char* data, std::size_t size) {
    const int n = ::_write(fd, data, Clamped(size));
    if (n > 0) return {static_cast<std::size_t>(n), nullptr};
    if (n == 0) return {};
    // A pipe whose reader has gone says ERROR_NO_DATA, which the C run time
    // reports as EINVAL ("Invalid argument"): name it as POSIX does.
    if (const DWORD error = ::GetLastError(); error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE)
        return {0, std::strerror(EPIPE)};
    return {0, std::strerror(errno)};
}

ReadResult ReadSome(int fd, char* data, std::size_t size) {
    const int got = ::_read(fd, data, Clamped(size));
    if (got >= 0) return {static_cast<std::size_t>(got), nullptr};
    return {0, std::strerror(errno)};
}

int OpenForReading(const char* path, const char*& error) {
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    int fd = -1;
    if (size > 0) {
        std::wstring wide(static_cast<std::size_t>(size), L'\0');
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), size);
        fd = ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    } else {
        errno = ENOENT;  // no Windows file name is that text
    }
    if (fd < 0) error = std::strerror(errno);
    return fd;
}

void CloseInput(int fd) { ::_close(fd); }

const char* CloseOutput(int fd, bool wroteAnything) {
    if (::_close(fd) != 0 && !(errno == EBADF && !wroteAnything)) return std::strerror(errno);
    return nullptr;
}

std::optional<FileIdentity> RegularFileIdentity(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace trelvana::batch::platform
