#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <optional>

// Who made a window: its process where the window names it (many games and players do not),
// and the display client, the connection it was made on, which every window has.
struct WindowOwner {
    std::optional<qint64> pid;
    std::optional<quint64> client;

    // The same application: the same process where both name one, else the same client.
    bool sameAs(const WindowOwner& other) const {
        if (pid && other.pid) {
            return *pid == *other.pid;
        }
        return client && other.client && *client == *other.client;
    }
};

// One on-screen window of the desktop's window list, as far as it could be read.
struct DesktopWindow {
    WindowOwner owner;
    // 0 for ordinary application windows, anything else for docks, panels, menus and the like.
    std::optional<int> layer;
    std::optional<QRect> bounds;
};

// A panel of the desktop (a dock window): where it is, and whether it keeps the other windows
// off its part of the screen (a strut).
struct DesktopDock {
    QRect bounds;
    bool reservesEdge = false;

    bool operator==(const DesktopDock&) const = default;
};

// Which application is in front and which windows are on screen, and the notices after which
// that may have changed (another window activated, another desktop shown, the front window
// entering or leaving full screen, resized or gone).
class FrontWindowWatcher : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // The owner of the active window; none when no window is active.
    virtual std::optional<WindowOwner> frontApplication() const = 0;
    // The display client this process draws its windows through, where there is one.
    virtual std::optional<quint64> ownClient() const = 0;
    // None when the window list cannot be read.
    virtual std::optional<QList<DesktopWindow>> onScreenWindows() const = 0;
    // The desktop's panels that are windows of their own, where the window list tells them.
    virtual QList<DesktopDock> docks() const { return {}; }

  signals:
    void activeWindowChanged();
    void currentDesktopChanged();
    void frontWindowChanged();
};

// Never anything in front; for sessions without X11.
class NullFrontWindowWatcher final : public FrontWindowWatcher {
    Q_OBJECT
  public:
    using FrontWindowWatcher::FrontWindowWatcher;
    std::optional<WindowOwner> frontApplication() const override { return std::nullopt; }
    std::optional<quint64> ownClient() const override { return std::nullopt; }
    std::optional<QList<DesktopWindow>> onScreenWindows() const override { return std::nullopt; }
};
