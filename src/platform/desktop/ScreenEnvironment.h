#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <optional>

// One connected screen as the overlay logic sees it. `id` tells screens apart; geometry is in
// the desktop's coordinates, top-left origin.
struct DesktopScreen {
    quintptr id = 0;
    QRect frame;
    // The frame less the panels and docks; its top inset is what a top overlay reaches through.
    QRect visibleFrame;

    friend bool operator==(const DesktopScreen& a, const DesktopScreen& b) { return a.id == b.id; }
};

// Screens, the pointer and the screen-configuration notice.
class ScreenEnvironment : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    virtual QList<DesktopScreen> screens() const = 0;
    // The primary screen; none while no screen is connected.
    virtual std::optional<DesktopScreen> mainScreen() const = 0;
    virtual QPoint pointer() const = 0;

  signals:
    // Screens were added or removed, or one changed its geometry or its panels.
    void screenParametersChanged();
};

// The real screens through QGuiApplication.
class QtScreenEnvironment final : public ScreenEnvironment {
    Q_OBJECT
  public:
    explicit QtScreenEnvironment(QObject* parent = nullptr);
    QList<DesktopScreen> screens() const override;
    std::optional<DesktopScreen> mainScreen() const override;
    QPoint pointer() const override;

  private:
    void watch(class QScreen* screen);
};
