#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <optional>

// One on-screen window of the desktop's window list, as far as it could be read.
struct DesktopWindow {
    std::optional<qint64> ownerPid;
    // 0 for ordinary application windows, anything else for docks, panels, menus and the like.
    std::optional<int> layer;
    std::optional<QRect> bounds;
};

// Which application is in front and which windows are on screen, and the notices after which
// that may have changed (another window activated, another desktop shown, the front window
// entering or leaving full screen, resized or gone).
class FrontWindowWatcher : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    virtual std::optional<qint64> frontApplicationPid() const = 0;
    // None when the window list cannot be read.
    virtual std::optional<QList<DesktopWindow>> onScreenWindows() const = 0;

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
    std::optional<qint64> frontApplicationPid() const override { return std::nullopt; }
    std::optional<QList<DesktopWindow>> onScreenWindows() const override { return std::nullopt; }
};
