#pragma once

#include <memory>

#include "platform/FrontWindowWatcher.h"

class QSocketNotifier;
struct _XDisplay;

// EWMH over its own X connection: _NET_ACTIVE_WINDOW and _NET_CURRENT_DESKTOP changes on the
// root window are the notices; the front application is _NET_WM_PID of the active window; the
// window list is _NET_CLIENT_LIST_STACKING, normal windows counting as layer 0.
class X11FrontWindowWatcher final : public FrontWindowWatcher {
    Q_OBJECT
  public:
    explicit X11FrontWindowWatcher(QObject* parent = nullptr);
    ~X11FrontWindowWatcher() override;

    // False when no X server could be reached; the watcher then reports nothing.
    bool isConnected() const { return m_display != nullptr; }

    std::optional<qint64> frontApplicationPid() const override;
    std::optional<QList<DesktopWindow>> onScreenWindows() const override;

  private:
    void readEvents();

    _XDisplay* m_display = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    unsigned long m_activeWindowAtom = 0;
    unsigned long m_currentDesktopAtom = 0;
};
