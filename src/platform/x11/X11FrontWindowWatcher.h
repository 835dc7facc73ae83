#pragma once

#include <memory>

#include "platform/desktop/FrontWindowWatcher.h"

class QSocketNotifier;
struct _XDisplay;

// EWMH over its own X connection: _NET_ACTIVE_WINDOW and _NET_CURRENT_DESKTOP changes on the
// root window are the notices, and so are the active window's _NET_WM_STATE changes, resizes
// and its going away; the front application is the owner of the active window (its _NET_WM_PID,
// and the X client whose resource ids it carries); the window list is _NET_CLIENT_LIST_STACKING,
// normal windows counting as layer 0; the docks are the clients of type
// _NET_WM_WINDOW_TYPE_DOCK, with their _NET_WM_STRUT(_PARTIAL).
class X11FrontWindowWatcher final : public FrontWindowWatcher {
    Q_OBJECT
  public:
    explicit X11FrontWindowWatcher(QObject* parent = nullptr);
    ~X11FrontWindowWatcher() override;

    // False when no X server could be reached; the watcher then reports nothing.
    bool isConnected() const { return m_display != nullptr; }

    std::optional<WindowOwner> frontApplication() const override;
    std::optional<quint64> ownClient() const override;
    std::optional<QList<DesktopWindow>> onScreenWindows() const override;
    QList<DesktopDock> docks() const override;

  private:
    void readEvents();
    // Follows the window now active for its state, size and end.
    void watchActiveWindow();
    void readQueuedEventsLater() const;
    WindowOwner ownerOf(unsigned long window) const;

    _XDisplay* m_display = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    unsigned long m_activeWindowAtom = 0;
    unsigned long m_currentDesktopAtom = 0;
    unsigned long m_wmStateAtom = 0;
    unsigned long m_watched = 0;
    int m_watchedWidth = 0;
    int m_watchedHeight = 0;
    // The bits of a resource id that name its client, and this process's client (Qt's
    // connection); 0 when unknown.
    quint64 m_clientMask = 0;
    quint64 m_ownClient = 0;
};
