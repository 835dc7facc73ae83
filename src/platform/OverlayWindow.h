#pragma once

#include <QWidget>
#include <memory>

#include "platform/OverlayHost.h"

// The transparent, click-through strip along one screen edge that hosts the animation view. It
// stays above other windows, on every desktop, out of the task bar and pager, and never takes
// focus.
class OverlayWindow final : public QWidget, public OverlayHost {
    Q_OBJECT
  public:
    // Takes ownership of `content`, which fills the window.
    explicit OverlayWindow(std::unique_ptr<QWidget> content, const QRect& frame);
    ~OverlayWindow() override;

    void setFrame(const QRect& frame) override;
    QRect frame() const override { return geometry(); }
    void orderFront() override;
    void orderOut() override;
    bool isShown() const override { return isVisible(); }

    QWidget* content() const { return m_content; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void applyDesktopState();

    QWidget* m_content = nullptr;
};
