#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

// A horizontal slider over a closed range that moves in fixed steps. Pressing anywhere on it
// starts a drag at that place. It reports the start and the end of every drag, so that the panel
// can save then and not on every step in between.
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

  private:
    void editTo(double x);

    double m_minimum;
    double m_maximum;
    double m_step;
    double m_value;
    bool m_dragging = false;
    std::function<QColor(double)> m_tint;
};
