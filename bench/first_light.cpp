// Key to first light: presses a key through the XTest extension and times how long the overlay
// window takes to show it, by reading the window's pixels until its side of the strip lights
// up. Presses alternate between a key on the left and one on the right, so the light of the
// last press is not taken for the new one. Built and run by app_figures.sh:
//   first_light WINDOW_ID PRESSES [LEVELS [GAP_MIN_MS GAP_MAX_MS]]
// LEVELS (default 20) is how much brighter the band must get to count as lit; presses come a
// random 350...650 ms apart unless a gap is given.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The brightest channel in the band, 0...255 (premultiplied pixels: dark where transparent).
int brightest(Display* display, Window window, int x, int width, int height) {
    XImage* image =
        XGetImage(display, window, x, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return -1;
    }
    int best = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            best = std::max(
                {best, int(pixel & 0xff), int((pixel >> 8) & 0xff), int((pixel >> 16) & 0xff)});
        }
    }
    XDestroyImage(image);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_light WINDOW_ID PRESSES\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int presses = std::atoi(argv[2]);
    const int levels = argc > 3 ? std::atoi(argv[3]) : 20;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    const int width = attributes.width;
    const int height = attributes.height;
    const KeyCode keys[2] = {XKeysymToKeycode(display, XK_q), XKeysymToKeycode(display, XK_p)};
    // Band of each key: q sits in the left third, p in the right one.
    const int bandX[2] = {0, width * 2 / 3};
    const int bandWidth = width / 3;

    std::mt19937 random(7);
    std::uniform_int_distribution<int> gap(argc > 5 ? std::atoi(argv[4]) : 350,
                                           argc > 5 ? std::atoi(argv[5]) : 650);
    std::vector<double> latencies;
    for (int i = 0; i < presses; ++i) {
        const int side = i % 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
        const int before = brightest(display, window, bandX[side], bandWidth, height);
        const Clock::time_point start = Clock::now();
        XTestFakeKeyEvent(display, keys[side], True, 0);
        XFlush(display);
        double latency = -1;
        while (Clock::now() - start < std::chrono::milliseconds(300)) {
            if (brightest(display, window, bandX[side], bandWidth, height) > before + levels) {
                latency = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
        }
        XTestFakeKeyEvent(display, keys[side], False, 0);
        XFlush(display);
        if (latency >= 0) {
            latencies.push_back(latency);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        std::printf("key to first light: nothing seen\n");
        return 1;
    }
    std::printf("key to first light over %zu presses: median %.1f ms, p90 %.1f ms (%d unseen)\n",
                latencies.size(), latencies[latencies.size() / 2],
                latencies[latencies.size() * 9 / 10], presses - int(latencies.size()));
    XCloseDisplay(display);
    return 0;
}
