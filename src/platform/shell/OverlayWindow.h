#pragma once

#include <QWidget>
#include <memory>

#include "platform/shell/OverlayHost.h"
#include "platform/shell/OverlayShape.h"
#include "platform/shell/OverlayStacking.h"

// The transparent, click-through strip along one screen edge that hosts the animation view. The
// window manager never frames it; it stays above the managed windows (below menus and screen
// lockers), on every desktop, out of the task bar and pager, and never takes focus or a click.
class OverlayWindow final : public QWidget, public OverlayHost {
    Q_OBJECT
  public:
    // Takes ownership of `content`, which fills the window. `makeStacking` keeps the window above
    // the managed windows where the display server leaves that to us; without it the window is
    // only raised. `shape`, when given, is handed the native window before it first shows.
    OverlayWindow(std::unique_ptr<QWidget> content, const QRect& frame,
                  OverlayStacking::Factory makeStacking = {},
                  std::shared_ptr<OverlayShape> shape = {});
    ~OverlayWindow() override;

    void setFrame(const QRect& frame) override;
    QRect frame() const override { return geometry(); }
    void showOverlay() override;
    void hideOverlay() override;
    bool isShown() const override { return isVisible(); }

    QWidget* content() const { return m_content; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void keepAboveManagedWindows();

    QWidget* m_content = nullptr;
    OverlayStacking::Factory m_makeStacking;
    std::unique_ptr<OverlayStacking> m_stacking;
    std::shared_ptr<OverlayShape> m_shape;
    quintptr m_shapedWindow = 0;
};
