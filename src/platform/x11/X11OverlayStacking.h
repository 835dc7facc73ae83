#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>

#include "platform/shell/OverlayStacking.h"

class QSocketNotifier;
struct xcb_connection_t;

// Keeps a window that bypasses the window manager above the managed windows: whenever a
// top-level window is mapped or restacked, the window goes back right above the topmost managed
// one (see OverlayStackingRule). Its own connection watches the root window's children.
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

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_window = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
