#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

// A horizontal slider over a closed range that moves in fixed steps. Pressing anywhere on it
// starts a drag at that place. It reports the start and the end of every drag, so that the panel
// can save then and not on every step in between. With the focus, the arrow keys move it a step
// (Page Up and Page Down a tenth of the range, Home and End to the ends); a key held down is one
// edit from its press to its release, like a drag.
class PanelSlider : public QWidget {
    Q_OBJECT

  public:
    PanelSlider(double minimum, double maximum, double step, QWidget* parent = nullptr);

    double value() const { return m_value; }
    // Sets the value as given (a stored value may lie off the steps or outside the range).
    void setValue(double value);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double step() const { return m_step; }

    // The tint of the filled part, asked again whenever the value moves.
    void setTint(std::function<QColor(double)> tint);
    QColor currentTint() const;

    // The stepped value under a horizontal position.
    double valueAt(double x) const;
    // The horizontal position of a value.
    double positionOf(double value) const;

    QSize sizeHint() const override { return {160, 20}; }
    QSize minimumSizeHint() const override { return {40, 20}; }
    bool isHovered() const { return m_hovered; }
    // The stepped value `steps` steps away from the current one, within the range.
    double stepped(double steps) const;

  signals:
    // A drag moved the value; not sent by setValue().
    void valueEdited(double value);
    // True when a drag starts, false when it ends.
    void editingChanged(bool editing);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void editTo(double x);
    void editToValue(double value);
    void endKeyEdit();

    double m_minimum;
    double m_maximum;
    double m_step;
    double m_value;
    bool m_dragging = false;
    bool m_keyEditing = false;
    bool m_hovered = false;
    std::function<QColor(double)> m_tint;
};
