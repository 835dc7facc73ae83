// Not a test: another X client for the end-to-end scripts, standing in for what a user runs
// beside the application. It prints one line per thing that happened and obeys lines on stdin.
//
//   desktop_fixture grab-keyboard         holds the keyboard (as a screen locker or a password
//                                         prompt does) until stdin closes; prints "grabbed"
//   desktop_fixture window X Y W H [fullscreen] [nopid]
//                                         a plain window there (nopid: without _NET_WM_PID,
//                                         as some games and players); prints "mapped" and then
//                                         "press X Y" for each button press it receives; the
//                                         lines "enter-fullscreen" and "leave-fullscreen" ask
//                                         the window manager to start or end full screen;
//                                         stdin closing closes the window
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    xcb_atom_t value = XCB_ATOM_NONE;
    if (reply) {
        value = reply->atom;
    }
    free(reply);
    return value;
}

// Reads a line from stdin when one is there; false once stdin has closed.
bool readCommand(std::string& line) {
    char buffer[256];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer - 1);
    if (count <= 0) {
        return false;
    }
    line.assign(buffer, static_cast<size_t>(count));
    return true;
}

int grabKeyboard(xcb_connection_t* connection, xcb_window_t root) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        xcb_grab_keyboard_reply_t* reply =
            xcb_grab_keyboard_reply(connection,
                                    xcb_grab_keyboard(connection, 1, root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        const bool held = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        free(reply);
        if (held) {
            std::puts("grabbed");
            std::fflush(stdout);
            std::string line;
            while (readCommand(line)) {
            }
            return 0;
        }
        usleep(100'000);
    }
    std::fputs("desktop_fixture: the keyboard stayed grabbed by another client\n", stderr);
    return 1;
}

int window(xcb_connection_t* connection, xcb_screen_t* screen, int x, int y, int width, int height,
           bool fullscreen, bool namesPid) {
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                      static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // WM_NORMAL_HINTS with a user-given position and size, so the window manager keeps both.
    uint32_t hints[18] = {};
    hints[0] = 1 | 2;  // USPosition | USSize
    hints[1] = static_cast<uint32_t>(x);
    hints[2] = static_cast<uint32_t>(y);
    hints[3] = static_cast<uint32_t>(width);
    hints[4] = static_cast<uint32_t>(height);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const char title[] = "desktop fixture";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof title - 1, title);
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t fullscreenAtom = atom(connection, "_NET_WM_STATE_FULLSCREEN");
    if (fullscreen) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, 1,
                            &fullscreenAtom);
    }
    if (namesPid) {
        const uint32_t pid = static_cast<uint32_t>(getpid());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                            atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    xcb_map_window(connection, window);
    xcb_flush(connection);
    std::puts("mapped");
    std::fflush(stdout);

    pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
                const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
                std::printf("press %d %d\n", press->root_x, press->root_y);
                std::fflush(stdout);
            }
            free(event);
        }
        if (xcb_connection_has_error(connection)) {
            return 1;
        }
        if (poll(fds, 2, -1) < 0) {
            return 1;
        }
        if (fds[1].revents != 0) {
            std::string line;
            if (!readCommand(line)) {
                return 0;
            }
            const bool enter = line.rfind("enter-fullscreen", 0) == 0;
            if (enter || line.rfind("leave-fullscreen", 0) == 0) {
                xcb_client_message_event_t message = {};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = window;
                message.type = state;
                message.data.data32[0] = enter ? 1 : 0;  // add or remove
                message.data.data32[1] = fullscreenAtom;
                message.data.data32[3] = 1;  // from an application
                xcb_send_event(
                    connection, 0, screen->root,
                    XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                    reinterpret_cast<const char*>(&message));
                xcb_flush(connection);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: desktop_fixture grab-keyboard | window X Y W H [fullscreen] [nopid]\n",
                   stderr);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("desktop_fixture: no X server\n", stderr);
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    int status = 2;
    if (std::strcmp(argv[1], "grab-keyboard") == 0) {
        status = grabKeyboard(connection, screen->root);
    } else if (std::strcmp(argv[1], "window") == 0 && argc >= 6) {
        bool fullscreen = false;
        bool namesPid = true;
        for (int i = 6; i < argc; ++i) {
            fullscreen = fullscreen || std::strcmp(argv[i], "fullscreen") == 0;
            namesPid = namesPid && std::strcmp(argv[i], "nopid") != 0;
        }
        status = window(connection, screen, std::atoi(argv[2]), std::atoi(argv[3]),
                        std::atoi(argv[4]), std::atoi(argv[5]), fullscreen, namesPid);
    }
    xcb_disconnect(connection);
    return status;
}
