#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/shell/PanelHost.h"

class TrayPanelWidget;

// A frameless, always dark Qt::Popup of a fixed size that hosts the settings view. A one-pixel
// edge lighter than the panel keeps it apart from dark windows behind it; where a compositor
// blends windows, a soft shadow lies under it as well, in a click-through window of its own so
// that the panel's own window keeps the panel's size.
class TrayPanelWindow final : public PanelHost {
    Q_OBJECT
  public:
    enum class Shadow { none, soft };

    // The edge's colour, and how far the shadow reaches past the panel on each side.
    static QColor edgeColor();
    static constexpr int kShadowReach = 18;

    TrayPanelWindow(std::unique_ptr<QWidget> content, const QSize& size,
                    Shadow shadow = Shadow::none, QObject* parent = nullptr);
    ~TrayPanelWindow() override;

    bool isShown() const override;
    void showRelativeTo(const QRect& anchor) override;
    void closePanel() override;
    QWidget* content() const override { return m_content; }
    void releaseContent() override;
    void setStatusItemArea(const QRect& area) override;

    // Where a panel of `size` goes for `anchor` within `screenArea`: centred under the anchor,
    // above it when there is no room below, and kept inside the area.
    static QPoint placement(const QRect& anchor, const QSize& size, const QRect& screenArea);

    QWidget* window() const;
    // The shadow's window, while the panel casts one.
    QWidget* shadowWindow() const { return m_shadow.get(); }

  private:
    // Takes the keyboard and the pointer; false while another client still holds them.
    bool holdInput();

    std::unique_ptr<TrayPanelWidget> m_window;
    std::unique_ptr<QWidget> m_shadow;
    QTimer m_inputRetry;
    int m_inputTries = 0;
    QPointer<QWidget> m_content;
};
