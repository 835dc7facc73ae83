#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>

#include "platform/shell/OverlayStacking.h"

class QSocketNotifier;
struct xcb_connection_t;

// Keeps a window that bypasses the window manager above the managed windows: whenever a
// top-level window is mapped or restacked, the window goes back right above the topmost managed
// one (see OverlayStackingRule), or above the window manager's own task bar, a window of the
// manager's client as wide or as tall as the screen. The manager is the client of the root's
// _NET_SUPPORTING_WM_CHECK window, read again whenever another manager takes over. Its own
// connection watches the root window's children and properties.
class X11OverlayStacking final : public QObject, public OverlayStacking {
    Q_OBJECT
  public:
    // `displayName` empty means $DISPLAY. Does nothing when no X server answers.
    explicit X11OverlayStacking(quint32 window, QByteArray displayName = {},
                                QObject* parent = nullptr);
    ~X11OverlayStacking() override;

    bool isConnected() const { return m_connection != nullptr; }
    bool restack() override;

  private:
    void readEvents();
    // The client of the window manager now running, from its check window.
    void readWindowManager();

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_window = 0;
    quint32 m_wmCheckAtom = 0;
    quint32 m_clientMask = 0;
    quint32 m_windowManager = 0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
