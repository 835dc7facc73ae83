// Counts the frames that reach a window: every update the X server makes to its pixels (one
// put of a frame's rectangles, sent together) ends up as one damage report, since the report is
// taken back only after it arrives. Runs until SIGTERM or SIGINT, then prints the count.
// Built and run by app_figures.sh:
//   frame_counter WINDOW_ID
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int reportNonEmpty = XDamageReportNonEmpty;
volatile std::sig_atomic_t stop = 0;

void onSignal(int) {
    stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: frame_counter WINDOW_ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0;
    int errorBase = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &eventBase, &errorBase)) {
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const Damage damage = XDamageCreate(display, window, reportNonEmpty);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    XFlush(display);
    long frames = 0;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!stop) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase) {
                ++frames;
                XDamageSubtract(display, damage, None, None);
            }
        }
        XFlush(display);
        poll(&connection, 1, 100);
    }
    std::printf("%ld\n", frames);
    return 0;
}
