// Start-up timer for scripts/bench-ui.sh: starts a program on the X display
// and measures the milliseconds until its window is mapped and until that
// window first shows painted content. A program can map an empty window long
// before it paints, so the map alone says little.
//
// It blocks on the X connection instead of polling: MapNotify on the root
// window tells when the program's window (by _NET_WM_PID) appears, and the
// DAMAGE extension tells each time its contents change; only then are the
// window's pixels read, and the first frame is the first that is not a blank
// background (a handful of colours at most, such as the root's weave).
//
// The caller starts the program itself (so it stays the program's parent)
// and starts this helper right after, passing the program's pid and the
// wall-clock time of its start:
//   usage: ovlanta_first_frame PID START_MICROSECONDS_SINCE_EPOCH
//   prints "MAP_MS PAINT_MS"; exit status 1 when the program ends first.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_set>

namespace {

using Clock = std::chrono::system_clock;

// Fewer distinct colours than this in the window means nothing is drawn yet.
constexpr std::size_t kPaintedColours = 8;
constexpr auto kTimeout = std::chrono::seconds(60);

int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;  // a window that goes away while being read is not a failure
}

long WindowPid(Display* dpy, Window w) {
    static const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// Samples a grid of the window's pixels and counts their colours.
bool Painted(Display* dpy, Window w) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy, w, &attributes) || attributes.map_state != IsViewable)
        return false;
    const auto destroy = [](XImage* i) { XDestroyImage(i); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(dpy, w, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap),
        destroy);
    if (!image) return false;
    std::unordered_set<unsigned long> colours;
    for (int y = 0; y < attributes.height; y += 3)
        for (int x = 0; x < attributes.width; x += 3) {
            colours.insert(XGetPixel(image.get(), x, y));
            if (colours.size() >= kPaintedColours) return true;
        }
    return false;
}

// Gone, or a zombie its parent has not reaped yet.
bool Running(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

// A mapped top-level window of pid that exists already, or None.
Window FindMapped(Display* dpy, long pid) {
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(dpy, children[i], &attributes) &&
            attributes.map_state == IsViewable && WindowPid(dpy, children[i]) == pid)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

long Ms(Clock::time_point from, Clock::time_point to) {
    return static_cast<long>(
               std::chrono::duration_cast<std::chrono::microseconds>(to - from).count() + 500) /
           1000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PID START_MICROSECONDS\n", argv[0]);
        return 2;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    const Clock::time_point start{std::chrono::microseconds(std::strtoll(argv[2], nullptr, 10))};
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "first_frame: cannot open the X display\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    Window window = None;
    Clock::time_point mapped{};
    auto watch = [&](Window w) {
        window = w;
        mapped = Clock::now();
        XDamageCreate(dpy, window, XDamageReportNonEmpty);
        XSync(dpy, False);
    };
    // On a loaded machine the program may have mapped before this helper listened.
    if (const Window early = FindMapped(dpy, pid); early != None) watch(early);

    const auto deadline = Clock::now() + kTimeout;
    while (Clock::now() < deadline) {
        // Also right after the map: the first paint may have beaten the damage object.
        if (window != None && Painted(dpy, window)) {
            std::printf("%ld %ld\n", Ms(start, mapped), Ms(start, Clock::now()));
            return 0;
        }
        bool changed = false;
        while (!changed) {
            if (XPending(dpy) == 0) {
                pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
                poll(&fd, 1, 100);  // wakes at least every 100 ms to notice the program ending
                if (!Running(pid)) {
                    std::fprintf(stderr, "first_frame: process %ld ended before its first frame\n",
                                 pid);
                    return 1;
                }
                if (Clock::now() >= deadline) break;
                continue;
            }
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == MapNotify && window == None &&
                WindowPid(dpy, event.xmap.window) == pid) {
                watch(event.xmap.window);
                changed = true;
            } else if (event.type == damageEvent + XDamageNotify) {
                XDamageSubtract(dpy, reinterpret_cast<XDamageNotifyEvent*>(&event)->damage, None,
                                None);
                changed = true;
            }
        }
    }
    std::fprintf(stderr, "first_frame: no painted window within %lld s\n",
                 static_cast<long long>(kTimeout.count()));
    return 1;
}
