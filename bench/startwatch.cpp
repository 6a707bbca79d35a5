// Starts a program and prints, in milliseconds, how long it takes until a top-level window
// of the given title is mapped on the X display; then ends the program. Used by
// bench/startup-ratio to compare dor4's start with a bare Qt window's.
//   startwatch TITLE PROGRAM [ARGS...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string titleOf(Display* d, Window w) {
    static const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        out.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!out.empty()) return out;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        out = name;
        XFree(name);
    }
    return out;
}

// The window or one of its descendants (a window manager's frame holds the client) has the title.
bool holds(Display* d, Window w, const std::string& title, int depth) {
    if (titleOf(d, w) == title) return true;
    if (depth == 0) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
    bool found = false;
    for (unsigned int i = 0; i < n && !found; ++i) found = holds(d, children[i], title, depth - 1);
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startwatch TITLE PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string title = argv[1];
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "startwatch: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("startwatch: exec");
        _exit(127);
    }
    if (child < 0) return 1;

    const int fd = ConnectionNumber(d);
    double ms = -1;
    while (ms < 0) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            // The time the map arrived: finding the title takes round trips to the server,
            // which wait behind whatever the program is drawing meanwhile.
            const auto seen = std::chrono::steady_clock::now();
            if (e.type == MapNotify && holds(d, e.xmap.window, title, 3)) {
                ms = std::chrono::duration<double, std::milli>(seen - start).count();
                break;
            }
        }
        if (ms >= 0) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "startwatch: %s ended before its window showed\n", argv[2]);
            return 1;
        }
        fd_set in;
        FD_ZERO(&in);
        FD_SET(fd, &in);
        timeval tv{0, 100000};
        select(fd + 1, &in, nullptr, nullptr, &tv);
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
            std::fprintf(stderr, "startwatch: no window \"%s\" within 30 s\n", title.c_str());
            kill(child, SIGKILL);
            return 1;
        }
    }
    std::printf("%.1f\n", ms);
    std::fflush(stdout);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(d);
    return 0;
}
