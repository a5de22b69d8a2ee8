// Start-up timer for scripts/bench-ui.sh: measures the milliseconds from a
// program's start until its window is mapped and until its first complete
// frame, and the CPU time the program had used by then. With --key it times
// a window the program opens on a key instead (scripts/bench-journal.sh): from
// the key, sent to the program's window as a user's would be, to the new
// window's first complete frame.
//
// The first complete frame is the moment the program's own drawing has
// covered every pixel of its window at least once. DAMAGE reports each
// rectangle drawn into the window; the rectangles are added up from the map
// on, and the frame is stamped as the event that completes the cover arrives.
// Nothing is read back from the window, so the timer never competes with the
// paint it times, and what lies beneath the window cannot pass for a paint.
// The damage object is made when the window is created, before it can be
// mapped, so no drawing is missed. This relies on the window having no
// background the server paints itself at the map; Qt's windows have none.
//
// The caller starts the program itself (so it stays the program's parent)
// and starts this helper right after, passing the program's pid and the
// wall-clock time of its start:
//   usage: ovlanta_first_frame PID START_MICROSECONDS_SINCE_EPOCH
//          ovlanta_first_frame --key KEYS PID
//   KEYS as "ctrl+j": the keys held down in turn, then let go in reverse,
//   through XTest (the server takes them as from the keyboard), after the
//   program's mapped window has been given the input focus.
//   prints "MAP_MS FRAME_MS CPU_MS" (with --key, counted from the key);
//   exit status 1 when the program ends first or shows no complete frame
//   within a minute.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::system_clock;

constexpr auto kTimeout = std::chrono::seconds(60);

int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;  // a window that goes away while being watched is not a failure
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

// Gone, or a zombie its parent has not reaped yet.
bool Running(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

// CPU time of every thread of pid so far, in nanoseconds (the scheduler's
// own count, finer than the clock ticks of /proc/PID/stat).
long long CpuNs(long pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long long total = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            long long ns = 0;
            if (schedstat >> ns) total += ns;
        }
        closedir(dir);
    }
    return total;
}

long Ms(Clock::time_point from, Clock::time_point to) {
    return static_cast<long>(
               std::chrono::duration_cast<std::chrono::microseconds>(to - from).count() + 500) /
           1000;
}

// Which pixels of a window have been drawn since its map.
class Cover {
  public:
    void Reset(int width, int height) {
        width_ = width;
        height_ = height;
        drawn_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        left_ = drawn_.size();
    }
    void Add(int x, int y, int w, int h) {
        const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
        for (int row = std::max(y, 0); row < y1; ++row)
            for (int col = std::max(x, 0); col < x1; ++col) {
                auto& pixel = drawn_[static_cast<std::size_t>(row) * width_ + col];
                left_ -= pixel == 0;
                pixel = 1;
            }
    }
    bool SizeIs(int width, int height) const { return width == width_ && height == height_; }
    bool Complete() const { return width_ > 0 && left_ == 0; }

  private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> drawn_;
    std::size_t left_ = 0;
};

}  // namespace

// Presses the keys of "ctrl+j" in turn and lets them go in reverse; false
// when a name is no key of this keyboard or the server has no XTest.
bool SendKeys(Display* dpy, const std::string& keys) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) return false;
    std::vector<KeyCode> codes;
    std::stringstream names(keys);
    for (std::string name; std::getline(names, name, '+');) {
        if (name == "ctrl") name = "Control_L";
        if (name == "shift") name = "Shift_L";
        if (name == "alt") name = "Alt_L";
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
        if (code == 0) return false;
        codes.push_back(code);
    }
    for (const KeyCode code : codes) XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(dpy, *code, False, CurrentTime);
    XFlush(dpy);
    return true;
}

int main(int argc, char** argv) {
    const bool byKey = argc == 4 && std::string(argv[1]) == "--key";
    if (argc != 3 && !byKey) {
        std::fprintf(stderr, "usage: %s PID START_MICROSECONDS\n       %s --key KEYS PID\n",
                     argv[0], argv[0]);
        return 2;
    }
    const long pid = std::strtol(argv[byKey ? 3 : 1], nullptr, 10);
    Clock::time_point start{
        std::chrono::microseconds(byKey ? 0 : std::strtoll(argv[2], nullptr, 10))};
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
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    // A damage object on every top-level window, made as the window is created.
    std::map<Window, Damage> damages;
    const auto track = [&](Window w) {
        if (!damages.count(w)) damages[w] = XDamageCreate(dpy, w, XDamageReportRawRectangles);
    };
    // With --key: the program's windows mapped before the key, which the
    // timer does not wait for; the first of them takes the key.
    std::set<Window> shownBefore;
    Window window = None;
    Clock::time_point mapped{};
    Cover cover;
    const auto watch = [&](Window w) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(dpy, w, &attributes)) return;
        window = w;
        mapped = Clock::now();
        cover.Reset(attributes.width, attributes.height);
    };
    {
        // On a loaded machine the program may have made, or even mapped, its
        // window before this helper listened; a window mapped already has its
        // first paint in doubt, so the run is refused rather than guessed.
        Window parent = None, *children = nullptr;
        unsigned count = 0;
        Window r = None;
        if (XQueryTree(dpy, root, &r, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                if (WindowPid(dpy, children[i]) != pid) continue;
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(dpy, children[i], &attributes) &&
                    attributes.map_state != IsUnmapped) {
                    if (!byKey) {
                        std::fprintf(stderr,
                                     "first_frame: the window was mapped before the timer\n");
                        return 1;
                    }
                    shownBefore.insert(children[i]);
                }
                track(children[i]);
            }
            if (children) XFree(children);
        }
        XSync(dpy, False);
    }
    long long cpuBefore = 0;
    if (byKey) {
        if (shownBefore.empty()) {
            std::fprintf(stderr, "first_frame: process %ld shows no window to take the key\n", pid);
            return 1;
        }
        XSetInputFocus(dpy, *shownBefore.begin(), RevertToParent, CurrentTime);
        XSync(dpy, False);
        cpuBefore = CpuNs(pid);
        start = Clock::now();
        if (!SendKeys(dpy, argv[2])) {
            std::fprintf(stderr, "first_frame: cannot send the keys %s\n", argv[2]);
            return 2;
        }
    }

    // OVLANTA_FIRST_FRAME_TRACE=1 lists the rectangles, to see how a program paints.
    const bool trace = std::getenv("OVLANTA_FIRST_FRAME_TRACE") != nullptr;
    const auto deadline = Clock::now() + kTimeout;
    while (Clock::now() < deadline) {
        if (XPending(dpy) == 0) {
            pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
            poll(&fd, 1, 100);  // wakes at least every 100 ms to notice the program ending
            if (!Running(pid)) {
                std::fprintf(stderr, "first_frame: process %ld ended before its first frame\n",
                             pid);
                return 1;
            }
            continue;
        }
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            track(event.xcreatewindow.window);
            XSync(dpy, False);
        } else if (event.type == MapNotify && window == None &&
                   !shownBefore.count(event.xmap.window) &&
                   WindowPid(dpy, event.xmap.window) == pid) {
            if (!damages.count(event.xmap.window)) {
                std::fprintf(stderr, "first_frame: the window was made before the timer\n");
                return 1;
            }
            watch(event.xmap.window);
        } else if (event.type == ConfigureNotify && event.xconfigure.window == window &&
                   !cover.SizeIs(event.xconfigure.width, event.xconfigure.height)) {
            // A resize after the map: the frame must cover the new size.
            cover.Reset(event.xconfigure.width, event.xconfigure.height);
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& damage = *reinterpret_cast<XDamageNotifyEvent*>(&event);
            if (damage.drawable != window) continue;
            cover.Add(damage.area.x, damage.area.y, damage.area.width, damage.area.height);
            if (trace)
                std::fprintf(stderr, "first_frame: +%ld ms damage %dx%d at %d,%d\n",
                             Ms(mapped, Clock::now()), damage.area.width, damage.area.height,
                             damage.area.x, damage.area.y);
            if (cover.Complete()) {
                const auto frame = Clock::now();
                const long long cpu = CpuNs(pid) - cpuBefore;
                std::printf("%ld %ld %lld\n", Ms(start, mapped), Ms(start, frame),
                            (cpu + 500000) / 1000000);
                return 0;
            }
        }
    }
    std::fprintf(stderr, "first_frame: no complete frame within %lld s\n",
                 static_cast<long long>(kTimeout.count()));
    return 1;
}
