// Starting trelvana-batch on Windows: CreateProcessW with pipes or files as
// its standard handles, fed and read by threads. What only POSIX has (a
// file size limit, non-blocking descriptors, SIGPIPE, preloads) is refused
// here; the tests that need it are skipped by name (win32/skipped.tsv).
#pragma once

#include <windows.h>
// After windows.h:
#include <psapi.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "batch_support.h"

namespace trelvana::batch_test {

using rlim_t = unsigned long long;

struct Spawned {
    HANDLE process = nullptr;
    HANDLE in = nullptr, out = nullptr, err = nullptr;  // our ends; nullptr where not a pipe
    DWORD pid = 0;
};

// The fields of the POSIX fixture, in its order, so that every test's
// launch settings compile on both systems.
struct Launch {
    std::vector<std::string> args;
    const char* stdinPath = nullptr;   // else a pipe
    const char* stdoutPath = nullptr;  // else a pipe
    bool closeStdout = false;          // the child starts without a standard output
    bool ignoreSigpipe = false;        // (POSIX only)
    std::vector<std::string> env;      // beside LC_ALL=C
    bool appendStdout = false;         // stdoutPath opened for appending
    bool nonblockingStdin = false;     // (POSIX only)
    bool nonblockingStdout = false;    // (POSIX only)
    rlim_t fileSizeLimit = 0;          // (POSIX only; the time limit stands in)
    const char* stderrPath = nullptr;  // opened for appending; else a pipe
    bool stdoutUnread = false;         // a pipe whose reading end is closed before the child starts
};

inline std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// One argument as CommandLineToArgvW and the C run time read it back.
inline void AppendQuotedArgument(std::wstring& line, const std::wstring& arg) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// With forward slashes, which Windows takes as well: the tool's messages show
// a backslash escaped (as "\\"), and the tests compare messages whole.
inline std::string TempPath(const std::string& name) {
    std::string path = ::testing::TempDir() + "trelvana_" + name + "_" + std::to_string(::GetCurrentProcessId());
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

inline void CloseIfOpen(HANDLE& h) {
    if (h != nullptr) ::CloseHandle(h);
    h = nullptr;
}

inline HANDLE OpenForChild(const char* path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A pipe whose child end is inherited and ours is not.
inline void ChildPipe(HANDLE& childEnd, HANDLE& ourEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 1 << 16)) ADD_FAILURE() << "CreatePipe: " << ::GetLastError();
    childEnd = childReads ? read : write;
    ourEnd = childReads ? write : read;
    ::SetHandleInformation(ourEnd, HANDLE_FLAG_INHERIT, 0);
}

inline Spawned Spawn(const Launch& setup) {
    // No file size limit here: Finish's time limit ends a child that runs away.
    if (setup.ignoreSigpipe || setup.nonblockingStdin || setup.nonblockingStdout)
        ADD_FAILURE() << "a POSIX-only launch setting: this test belongs in win32/skipped.tsv";
    Spawned s;
    HANDLE childIn = nullptr, childOut = nullptr, childErr = nullptr;
    if (setup.stdinPath != nullptr) {
        childIn = OpenForChild(setup.stdinPath, GENERIC_READ, OPEN_EXISTING);
    } else {
        ChildPipe(childIn, s.in, true);
    }
    if (setup.closeStdout) {
        childOut = nullptr;
    } else if (setup.stdoutPath != nullptr) {
        childOut = OpenForChild(setup.stdoutPath, setup.appendStdout ? FILE_APPEND_DATA : GENERIC_WRITE, OPEN_EXISTING);
    } else {
        ChildPipe(childOut, s.out, false);
        if (setup.stdoutUnread) CloseIfOpen(s.out);  // before the child starts: it must meet a broken pipe
    }
    if (setup.stderrPath != nullptr) {
        childErr = OpenForChild(setup.stderrPath, FILE_APPEND_DATA, OPEN_EXISTING);
    } else {
        ChildPipe(childErr, s.err, false);
    }

    std::wstring line;
    AppendQuotedArgument(line, Wide(TRELVANA_BATCH));
    for (const auto& a : setup.args) {
        line += L' ';
        AppendQuotedArgument(line, Wide(a));
    }
    // The environment: ours, with LC_ALL=C and the launch's own settings over it.
    std::vector<std::string> settings = {"LC_ALL=C"};
    settings.insert(settings.end(), setup.env.begin(), setup.env.end());
    std::wstring block;
    wchar_t* ours = ::GetEnvironmentStringsW();
    for (const wchar_t* e = ours; *e != L'\0'; e += std::wcslen(e) + 1) {
        const std::wstring entry = e;
        const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& set) {
            const std::wstring name = Wide(set.substr(0, set.find('=') + 1));
            return _wcsnicmp(entry.c_str(), name.c_str(), name.size()) == 0;
        });
        if (!replaced) block.append(entry).push_back(L'\0');
    }
    ::FreeEnvironmentStringsW(ours);
    for (const auto& set : settings) block.append(Wide(set)).push_back(L'\0');
    block.push_back(L'\0');

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = childIn;
    start.hStdOutput = childOut;
    start.hStdError = childErr;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                          block.data(), nullptr, &start, &info)) {
        ADD_FAILURE() << "CreateProcessW: " << ::GetLastError();
    } else {
        ::CloseHandle(info.hThread);
        s.process = info.hProcess;
        s.pid = info.dwProcessId;
    }
    CloseIfOpen(childIn);
    CloseIfOpen(childOut);
    CloseIfOpen(childErr);
    return s;
}

struct Finished {
    std::string out, err;
    int status = -1;               // exit status, -1 when the test ended it
    long peakKb = -1;              // the child's peak working set once all input was written (see Finish)
    long reads = -1, writes = -1;  // its read and write operations by then
    bool timedOut = false;
};

// Feeds `input` in pieces of the given sizes (in turn), collects both outputs
// and waits; a child still running after `limit` is ended. With
// `holdUntilOutput`, standard input stays open once all of it is written until
// that many bytes of output have come.
inline Finished Finish(Spawned s, const std::string& input, std::vector<std::size_t> pieces = {1 << 16},
                       std::chrono::seconds limit = std::chrono::seconds(120), std::size_t holdUntilOutput = 0) {
    Finished f;
    std::mutex m;
    std::condition_variable changed;
    bool outEnded = false;
    const auto reader = [&](HANDLE h, std::string& into, bool isOut) {
        char buf[1 << 16];
        DWORD got = 0;
        while (h != nullptr && ::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) {
            const std::lock_guard<std::mutex> lock(m);
            into.append(buf, got);
            changed.notify_all();
        }
        const std::lock_guard<std::mutex> lock(m);
        if (isOut) outEnded = true;
        changed.notify_all();
    };
    std::thread outReader(reader, s.out, std::ref(f.out), true), errReader(reader, s.err, std::ref(f.err), false);
    std::thread writer([&] {
        if (s.in == nullptr) return;
        std::size_t written = 0, piece = 0;
        while (written < input.size()) {
            const DWORD size = static_cast<DWORD>(std::min(pieces[piece++ % pieces.size()], input.size() - written));
            DWORD w = 0;
            if (!::WriteFile(s.in, input.data() + written, size, &w, nullptr)) break;
            written += w;
        }
        std::unique_lock<std::mutex> lock(m);
        // A child that ended early must not leave us holding its input.
        changed.wait(lock, [&] { return outEnded || f.out.size() >= holdUntilOutput; });
        if (written == input.size()) {
            PROCESS_MEMORY_COUNTERS memory{};
            if (::GetProcessMemoryInfo(s.process, &memory, sizeof memory) && memory.PeakWorkingSetSize > 0)
                f.peakKb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
            IO_COUNTERS io{};
            if (::GetProcessIoCounters(s.process, &io) && io.ReadOperationCount > 0) {
                f.reads = static_cast<long>(io.ReadOperationCount);
                f.writes = static_cast<long>(io.WriteOperationCount);
            }
        }
        CloseIfOpen(s.in);
    });
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    if (::WaitForSingleObject(s.process, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) {
        f.timedOut = true;
        ::TerminateProcess(s.process, 0xDEAD);
        ::WaitForSingleObject(s.process, INFINITE);
    }
    writer.join();
    outReader.join();
    errReader.join();
    CloseIfOpen(s.in);
    CloseIfOpen(s.out);
    CloseIfOpen(s.err);
    DWORD code = 0;
    if (!f.timedOut && ::GetExitCodeProcess(s.process, &code)) f.status = static_cast<int>(code);
    CloseIfOpen(s.process);
    return f;
}

inline Finished RunBatch(const Launch& setup, const std::string& input = "",
                         std::vector<std::size_t> pieces = {1 << 16}) {
    return Finish(Spawn(setup), input, std::move(pieces));
}

// The tool with arguments written as for a POSIX shell (words, 'quoted'
// ones), standard input from `stdinText`, and `env` settings.
inline BatchRun Batch(const std::string& args, const std::string& stdinText = "", const std::string& env = "LC_ALL=C") {
    Launch setup;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char c : args) {
        if (c == '\'') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) setup.args.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) setup.args.push_back(word);
    setup.env = {env};
    const Finished f = RunBatch(setup, stdinText);
    return {f.out, f.err, f.status};
}

inline void Kill(const Spawned& s) { ::TerminateProcess(s.process, 0xDEAD); }

// Every file's inode number is 0 here, whatever the environment.
inline std::vector<std::string> SameInodeNumbers() { return {}; }

// No /proc: nothing to read.
inline long ProcField(DWORD, const char*, const char*) { return -1; }

}  // namespace trelvana::batch_test
