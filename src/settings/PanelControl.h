#pragma once

#include <QAbstractButton>

// What every clickable thing of the panel shares: it takes the keyboard focus by Tab or by a
// click, Space, Return and Enter press it, and it knows whether the pointer is over it so that
// it can draw its hover look. Escape and the other keys go on to the panel.
class PanelControl : public QAbstractButton {
    Q_OBJECT

  public:
    explicit PanelControl(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void setHovered(bool hovered);

    bool m_hovered = false;
};
