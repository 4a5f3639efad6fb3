// Starts a program and reports how long it took until its window with the
// given title was mapped and viewable (wall-clock microseconds), the processor
// time its threads had used by then (microseconds: less disturbed by other
// load on the machine), then, after a settling time, its peak resident set
// (VmHWM) in kilobytes, and ends it:
//   startup_probe TITLE SETTLE_MS TIMEOUT_MS PROGRAM [ARGS...]  ->  "us cpu_us kB"
// Waits on X events rather than polling, so the waiting costs the measured
// program no processor time. Works with and without a window manager: a
// window manager's frame is followed through the reparenting.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

namespace {

long long NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows vanish while we look

bool IsTheWindow(Display* dpy, Window w, const char* title) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return false;
    char* name = nullptr;
    if (!XFetchName(dpy, w, &name) || name == nullptr) return false;
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same;
}

long PeakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Time on the processor of the whole process, threads that have ended included.
long long CpuUs(pid_t pid) {
    clockid_t clock{};
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: startup_probe TITLE SETTLE_MS TIMEOUT_MS PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    const char* title = argv[1];
    const long settleMs = std::atol(argv[2]);
    const long timeoutMs = std::atol(argv[3]);
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fputs("startup_probe: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const long long start = NowUs();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(dpy));
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    if (pid < 0) return 2;

    std::set<Window> clients;  // top-level windows, and the frames around them
    long long mapped = -1;
    long long cpu = -1;
    const long long deadline = start + timeoutMs * 1000LL;
    while (mapped < 0) {
        while (XPending(dpy) > 0 && mapped < 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
                clients.insert(e.xcreatewindow.window);
                XSelectInput(dpy, e.xcreatewindow.window, StructureNotifyMask | SubstructureNotifyMask);
            } else if (e.type == ReparentNotify) {
                clients.insert(e.xreparent.window);
                if (e.xreparent.parent != root) {
                    clients.insert(e.xreparent.parent);
                    XSelectInput(dpy, e.xreparent.parent, StructureNotifyMask | SubstructureNotifyMask);
                }
            }
            if (e.type == MapNotify || e.type == ReparentNotify || e.type == CreateNotify) {
                for (Window w : clients)
                    if (IsTheWindow(dpy, w, title)) {
                        mapped = NowUs();
                        cpu = CpuUs(pid);
                        break;
                    }
            }
        }
        if (mapped >= 0) break;
        const long long left = deadline - NowUs();
        int status = 0;
        if (left <= 0 || waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "startup_probe: no window '%s' from %s within %ld ms\n", title, argv[4], timeoutMs);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left / 1000 < 50 ? left / 1000 + 1 : 50));
    }
    XCloseDisplay(dpy);
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    const long peak = PeakKb(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("%lld %lld %ld\n", mapped - start, cpu, peak);
    return 0;
}
