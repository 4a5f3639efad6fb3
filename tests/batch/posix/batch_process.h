// Starting trelvana-batch on POSIX systems: through the shell, or forked with
// pipes, resource limits, non-blocking descriptors and preloads; fed and read
// with poll(2).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "batch_support.h"

namespace trelvana::batch_test {

inline std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "trelvana_" + name + "_" + std::to_string(getpid());
}

// Runs the tool through the shell; arguments are the tests' own.
inline BatchRun Batch(const std::string& args, const std::string& stdinText = "", const std::string& env = "LC_ALL=C") {
    // CTest runs tests in parallel processes: keep their files apart.
    const std::string dir = ::testing::TempDir() + "trelvana_batch_" + std::to_string(getpid()) + "_";
    const std::string in = dir + "batch_stdin", out = dir + "batch_out", err = dir + "batch_err";
    std::ofstream(in, std::ios::binary) << stdinText;
    const std::string cmd = env + " " TRELVANA_LAUNCHER " '" + TRELVANA_BATCH + "' " + args + " <'" + in + "' >'" +
                            out + "' 2>'" + err + "'";
    BatchRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

struct Spawned {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;  // our ends; -1 where not a pipe
};

struct Launch {
    std::vector<std::string> args;
    const char* stdinPath = nullptr;   // else a pipe
    const char* stdoutPath = nullptr;  // else a pipe
    bool closeStdout = false;          // the child starts with descriptor 1 closed
    bool ignoreSigpipe = false;
    std::vector<std::string> env;      // beside LC_ALL=C
    bool appendStdout = false;         // stdoutPath opened for appending
    bool nonblockingStdin = false;     // O_NONBLOCK on the child's standard input
    bool nonblockingStdout = false;    // ... and output
    rlim_t fileSizeLimit = 0;          // RLIMIT_FSIZE, with SIGXFSZ ignored; 0: none
    const char* stderrPath = nullptr;  // opened for appending; else a pipe
    bool stdoutUnread = false;         // a pipe whose reading end is closed before the child starts
};

inline void CloseIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

inline Spawned Spawn(const Launch& setup) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (setup.stdinPath == nullptr && ::pipe2(in, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
    if (setup.stdoutPath == nullptr && !setup.closeStdout && ::pipe2(out, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
    if (setup.stderrPath == nullptr && ::pipe2(err, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe";
    // Through the emulator when cross-compiled: its words first, and a preload
    // meant for the tool goes to the emulated process only.
    std::vector<std::string> words;
    std::istringstream launcher(TRELVANA_LAUNCHER);
    for (std::string w; launcher >> w;) words.push_back(w);
    std::vector<std::string> env;
    for (const auto& e : setup.env) {
        if (!words.empty() && e.rfind("LD_PRELOAD=", 0) == 0) {
            words.push_back("-E");
            words.push_back(e);
        } else {
            env.push_back(e);
        }
    }
    words.push_back(TRELVANA_BATCH);
    for (const auto& a : setup.args) words.push_back(a);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    env.push_back("LC_ALL=C");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Closed before the fork, not after: else the child may write into the
    // pipe's buffer first and see no broken pipe.
    if (setup.stdoutUnread) CloseIfOpen(out[0]);
    Spawned s;
    s.pid = ::fork();
    if (s.pid == 0) {
        ::signal(SIGPIPE, setup.ignoreSigpipe ? SIG_IGN : SIG_DFL);
        int fd0 = setup.stdinPath ? ::open(setup.stdinPath, O_RDONLY) : in[0];
        if (setup.nonblockingStdin) ::fcntl(fd0, F_SETFL, ::fcntl(fd0, F_GETFL) | O_NONBLOCK);
        ::dup2(fd0, 0);
        if (setup.closeStdout) {
            ::close(1);
        } else {
            int fd1 =
                setup.stdoutPath ? ::open(setup.stdoutPath, O_WRONLY | (setup.appendStdout ? O_APPEND : 0)) : out[1];
            if (setup.nonblockingStdout) ::fcntl(fd1, F_SETFL, ::fcntl(fd1, F_GETFL) | O_NONBLOCK);
            ::dup2(fd1, 1);
        }
        if (setup.fileSizeLimit != 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::dup2(setup.stderrPath ? ::open(setup.stderrPath, O_WRONLY | O_APPEND) : err[1], 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (in[0] >= 0) ::close(in[0]);
    if (out[1] >= 0) ::close(out[1]);
    if (err[1] >= 0) ::close(err[1]);
    s.in = in[1];
    s.out = out[0];
    s.err = err[0];
    if (s.in >= 0) ::fcntl(s.in, F_SETFL, O_NONBLOCK);
    return s;
}

inline long ProcField(pid_t pid, const char* file, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

struct Finished {
    std::string out, err;
    int status = -1;               // exit status, -1 when ended by a signal
    long peakKb = -1;              // the child's VmHWM once all input was written (see Finish)
    long reads = -1, writes = -1;  // its read(2) and write(2) calls by then
    bool timedOut = false;
};

// Feeds `input` in pieces of the given sizes (in turn), collects both outputs
// and waits; a child still running after `limit` is killed. With
// `holdUntilOutput`, standard input stays open once all of it is written until
// that many bytes of output have come: the child has then surely started and
// done its work, and is still alive for its VmHWM to be read.
inline Finished Finish(Spawned s, const std::string& input, std::vector<std::size_t> pieces = {1 << 16},
                       std::chrono::seconds limit = std::chrono::seconds(120), std::size_t holdUntilOutput = 0) {
    Finished f;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t written = 0, piece = 0;
    const auto measureAndClose = [&] {
        if (s.in < 0 || written != input.size() || f.out.size() < holdUntilOutput) return;
        f.peakKb = ProcField(s.pid, "status", "VmHWM:");
        f.reads = ProcField(s.pid, "io", "syscr:");
        f.writes = ProcField(s.pid, "io", "syscw:");
        CloseIfOpen(s.in);
    };
    if (s.in >= 0 && input.empty() && holdUntilOutput == 0) CloseIfOpen(s.in);
    while (s.in >= 0 || s.out >= 0 || s.err >= 0) {
        pollfd fds[3];
        int n = 0;
        if (s.in >= 0 && written < input.size()) fds[n++] = {s.in, POLLOUT, 0};
        if (s.out >= 0) fds[n++] = {s.out, POLLIN, 0};
        if (s.err >= 0) fds[n++] = {s.err, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            f.timedOut = true;
            ::kill(s.pid, SIGKILL);
            break;
        }
        if (::poll(fds, n, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == s.in) {
                const std::size_t size = std::min(pieces[piece++ % pieces.size()], input.size() - written);
                const ssize_t w = ::write(s.in, input.data() + written, size);
                if (w > 0) written += static_cast<std::size_t>(w);
                if (w < 0 && errno != EAGAIN) CloseIfOpen(s.in);
                measureAndClose();
            } else {
                char buf[1 << 16];
                const ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
                if (r <= 0) {
                    // A child that ended early must not leave us holding its input.
                    if (holdUntilOutput != 0 && fds[i].fd == s.out) CloseIfOpen(s.in);
                    CloseIfOpen(fds[i].fd == s.out ? s.out : s.err);
                } else {
                    (fds[i].fd == s.out ? f.out : f.err).append(buf, static_cast<std::size_t>(r));
                    measureAndClose();
                }
            }
        }
    }
    CloseIfOpen(s.in);
    CloseIfOpen(s.out);
    CloseIfOpen(s.err);
    int raw = 0;
    ::waitpid(s.pid, &raw, 0);
    f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return f;
}

inline Finished RunBatch(const Launch& setup, const std::string& input = "",
                         std::vector<std::size_t> pieces = {1 << 16}) {
    return Finish(Spawn(setup), input, std::move(pieces));
}

// Reads `fd` until `size` bytes came, it ends, or `limit` passes.
inline std::string ReadAtLeast(int fd, std::size_t size, std::chrono::seconds limit) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < size && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) != 1) continue;
        char buf[4096];
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r <= 0) break;
        got.append(buf, static_cast<std::size_t>(r));
    }
    return got;
}

inline void Kill(const Spawned& s) { ::kill(s.pid, SIGKILL); }

// The environment under which every file has the same inode number, and
// standard output's and standard error's files lie on devices of their own.
inline std::vector<std::string> SameInodeNumbers() {
    return {std::string("LD_PRELOAD=") + TRELVANA_SAME_INODE, "ASAN_OPTIONS=verify_asan_link_order=0"};
}

}  // namespace trelvana::batch_test
