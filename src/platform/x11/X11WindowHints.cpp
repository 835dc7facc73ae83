#include "platform/x11/X11WindowHints.h"

#include <QGuiApplication>
#include <array>
#include <cstdlib>

#include <xcb/xcb.h>

namespace {

// The Motif window-manager hints, as their header defines them.
constexpr quint32 kFunctionsFlag = 1U << 0;
constexpr quint32 kDecorationsFlag = 1U << 1;
constexpr quint32 kFunctionMove = 1U << 2;
constexpr quint32 kFunctionClose = 1U << 5;
constexpr quint32 kDecorBorder = 1U << 1;
constexpr quint32 kDecorTitle = 1U << 3;
constexpr quint32 kDecorMenu = 1U << 4;

}  // namespace

bool X11WindowHints::allowMoveAndCloseOnly(quint32 window) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || window == 0) {
        return false;
    }
    static constexpr char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
    if (atom == nullptr) {
        return false;
    }
    // flags, functions, decorations, input mode, status
    const std::array<quint32, 5> hints = {kFunctionsFlag | kDecorationsFlag,
                                          kFunctionMove | kFunctionClose,
                                          kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, atom->atom, 32,
                        hints.size(), hints.data());
    xcb_flush(connection);
    std::free(atom);
    return true;
}
