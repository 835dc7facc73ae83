#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/shell/PanelHost.h"

class TrayPanelWidget;

// A frameless, always dark Qt::Popup of a fixed size that hosts the settings view.
class TrayPanelWindow final : public PanelHost {
    Q_OBJECT
  public:
    TrayPanelWindow(std::unique_ptr<QWidget> content, const QSize& size, QObject* parent = nullptr);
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

  private:
    // Takes the keyboard and the pointer; false while another client still holds them.
    bool holdInput();

    std::unique_ptr<TrayPanelWidget> m_window;
    QTimer m_inputRetry;
    int m_inputTries = 0;
    QPointer<QWidget> m_content;
};
